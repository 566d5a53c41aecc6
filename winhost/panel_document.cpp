// A panel configuration in the preview window: the Windows side of the
// shared window session (panel/session/window_session.h), which decides
// everything the window does with the panel. Here only what Windows gives:
// the file read by its full path, and the session's picture handed to the
// window as the words of a top-down DIB.
#include <new>

#include "panel/basics/memory.h"
#include "winhost/runtime.h"
#include "winhost/window_document.h"

using panel::Text;

namespace {

class PanelDocument final : public WindowDocument {
public:
    explicit PanelDocument(WindowLog& log) : log_(log) { host_.sendLinesTo(&log_); }

    bool open(const char* path, const char* gaugesFolder) {
        char full[MAX_PATH] = {}, gauges[MAX_PATH] = {};
        fullPath(path, full, sizeof full);
        if (gaugesFolder) fullPath(gaugesFolder, gauges, sizeof gauges);
        Text why;
        size_t length = 0;
        char* text = readPanelFile(full, length, why);
        if (!text) {
            log_.line(Text().str("error: ").str(why.c_str()));
            failure_.str(why.c_str());
            return false;
        }
        const bool opened = session_.open(full, gaugesFolder ? gauges : nullptr, text, length);
        rt::release(text);
        return opened;
    }

    const uint32_t* picture(int32_t& width, int32_t& height) override {
        const panel::Canvas& c = session_.picture();
        width = c.width;
        height = c.height;
        return session_.shown() ? c.pixels : nullptr;
    }
    bool redraw() override {
        session_.redraw();
        return true;
    }
    bool pointer(int32_t x, int32_t y, uint32_t bits) override {
        session_.pointer(x, y, bits);
        return true;
    }
    int variables(uint32_t* tokens, int capacity) override { return session_.variables(tokens, capacity); }
    int32_t variable(uint32_t token) override { return session_.variable(token); }
    bool setVariable(uint32_t token, int32_t value) override {
        session_.setVariable(token, value);
        return true;
    }
    const char* caption() override {
        caption_.clear();
        session_.caption(caption_);
        return caption_.c_str();
    }
    const char* failure() const override { return failure_.size() ? failure_.c_str() : session_.failure(); }
    PanelSession* panel() override { return &session_; }

private:
    WindowLog& log_;  // where the runner, the editor and the save write, and the session
    NativePanelHost host_;
    PanelSession session_{host_, log_};
    Text caption_;
};

}  // namespace

WindowDocument* openPanelDocument(const char* path, const char* gaugesFolder, WindowLog& log, Text& why) {
    why.clear();
    void* memory = panel::allocateOrNull(sizeof(PanelDocument));
    if (!memory) {
        why.str(path).str(": there is no memory to open it in");
        log.line(Text().str("error: ").str(why.c_str()));
        return nullptr;
    }
    auto* d = ::new (memory) PanelDocument(log);
    if (d->open(path, gaugesFolder)) return d;
    why.str(d->failure());
    // A first window that cannot be shown still leaves the others a menu away.
    if (d->panel()->windowCount() > 0) return d;
    delete d;
    return nullptr;
}
