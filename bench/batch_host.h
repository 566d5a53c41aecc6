// The emulated host behind batch cases: the panel host of the bench, offered
// to the shared case runner in the same terms as the Windows host offers itself.
#pragma once

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/gauge_host.h"
#include "panel/run/batch_runner.h"

namespace bench {

class BatchHost {
public:
    // Pictures of render cases are written as NAME.png into `outDir` (none when empty).
    explicit BatchHost(std::string outDir) : outDir_(std::move(outDir)) {}

    bool load(const panel::Case& c);
    const char* error() const { return error_.c_str(); }
    const char* moduleName() const { return host_->file().exportModuleName.c_str(); }
    uint32_t base() const { return host_->module().base; }
    uint32_t preferredBase() const { return host_->file().imageBase; }

    size_t exportCount() const { return host_->file().exports.size(); }
    panel::ExportFacts exportAt(size_t i) const;
    bool bitmaps(panel::PictureFacts* out, size_t capacity, size_t& count);
    bool version(panel::VersionFacts& v);
    bool records(panel::HeaderFacts& h, panel::ElementFacts* out, size_t capacity, size_t& count);

    void resetSimulation() { host_->simulation() = Simulation{}; }
    void setVariable(uint32_t token, int32_t value) { host_->simulation().set(token, value); }
    int32_t variable(uint32_t token) const { return host_->simulation().get(token); }
    void bind() { host_->bind(); }
    void setSendEventResult(uint32_t r) { host_->sendEventResult = r; }

    bool dllMain(uint32_t reason);
    bool moduleHook(bool load);
    bool run(panel::Routine r, uint32_t argument);
    size_t areaCount() const { return host_->mouseTable().size(); }
    panel::AreaFacts areaAt(size_t i) const;
    bool callHandler(size_t index, int32_t x, int32_t y, uint32_t flags, uint16_t cw, int32_t& result);
    bool callCallback(int32_t value, uint16_t cw, double& result);
    bool draw(panel::PictureFacts& p, const char* saveAs);

    size_t callCount() const { return host_->calls.size(); }
    panel::CallFacts callAt(size_t i) const;
    size_t commandCount() const { return host_->commands.size(); }
    panel::CommandFacts commandAt(size_t i) const;
    size_t hostObjectCount() const { return 3; }
    panel::HostObject hostObjectAt(size_t i) const;

    void line(const panel::Text& t) {
        if (capture)
            *capture += std::string(t.c_str()) + "\n";
        else
            std::cout << t.c_str() << "\n";
    }
    std::string* capture = nullptr;  // when set, lines go here instead of standard output

    // A panel case: the panel command's answer, in these lines.
    bool panel(const panel::Case& c);

    // ---- As a gauge of a panel ----------------------------------------------
    bool faulted() const { return faulted_; }
    void useSimulation(Simulation* shared) { host_->useSimulation(shared); }
    // What Windows' loader does at load: the entry point, attaching.
    bool attach() { return dllMain(1); }
    // The last drawing, 0x00RRGGBB, top row first.
    const uint32_t* pixels(int32_t& width, int32_t& height) const {
        width = lastWidth_;
        height = lastHeight_;
        return lastPixels_.data();
    }
    GaugeHost& gaugeHost() { return *host_; }

private:
    template <class F>
    bool guarded(F&& f);

    std::string outDir_, error_;
    bool faulted_ = false;
    std::vector<uint32_t> lastPixels_;
    int32_t lastWidth_ = 0, lastHeight_ = 0;
    std::unique_ptr<GaugeHost> host_;
};

}  // namespace bench
