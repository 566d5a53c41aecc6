// gaugehost's host of a whole panel: what the shared panel runner asks of a
// host, through Windows itself: folders listed with FindFirstFile, the
// background loaded by GDI from its BMP file, the picture written as a BMP.
// Each gauge of the panel is a NativeHost, all loaded into this one process.
#pragma once

#include <windows.h>

#include "panel/run/panel_command.h"
#include "winhost/native_files.h"
#include "winhost/native_host.h"
#include "winhost/runtime.h"

// Where a panel's lines go when a window shows it; standard output otherwise.
class LineSink {
public:
    virtual void line(const panel::Text& t) = 0;

protected:
    ~LineSink() = default;
};

class NativePanelHost : public NativeFiles {
public:
    NativePanelHost() = default;
    ~NativePanelHost();
    NativePanelHost(const NativePanelHost&) = delete;
    NativePanelHost& operator=(const NativePanelHost&) = delete;

    NativeHost* newGauge() { return panel::make<NativeHost>(); }  // null when there is no memory
    void deleteGauge(NativeHost* g) { panel::unmake(g); }       // frees its library, watched

    bool gaugeNames(const char* path, panel::GaugeNames& names);

    bool loadBackground(const char* path, int32_t& width, int32_t& height, panel::Text& why);
    const uint32_t* background() const { return background_; }
    uint32_t* canvas(int32_t width, int32_t height);
    bool savePicture(const panel::Canvas& c, int zoom, const char* path, panel::Text& why);
    void line(const panel::Text& t) { sink_ ? sink_->line(t) : rt::out(t); }
    void sendLinesTo(LineSink* sink) { sink_ = sink; }

private:
    uint32_t* background_ = nullptr;
    uint32_t* canvas_ = nullptr;
    LineSink* sink_ = nullptr;
};

using NativePanelRunner = panel::PanelRunner<NativePanelHost, NativeHost>;

// The absolute form of a path, as the panel runner takes it (the path itself
// when Windows cannot make one).
void fullPath(const char* path, char* out, size_t capacity);

// Reads a panel configuration of at most 1 MiB; null, with the sentence, when it cannot.
char* readPanelFile(const char* path, size_t& length, panel::Text& why);
