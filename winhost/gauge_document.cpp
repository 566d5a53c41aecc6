// One gauge library in the preview window: the gauge drawn by its own tree,
// worked through its own mouse areas, and its commands in the log, in the
// words of the command line's click.
#include "panel/basics/memory.h"
#include "winhost/runtime.h"
#include "winhost/window_document.h"

using panel::Text;

namespace {

constexpr int kMaxTokens = 8;

class GaugeDocument final : public WindowDocument {
public:
    explicit GaugeDocument(WindowLog& log) : log_(log) {}
    ~GaugeDocument() override {
        if (placed_) runner_.kill();
    }

    // The runner's output.
    void line(const Text& t) { log_.line(t); }

    bool open(const char* path) {
        panel::Case c;
        c.kind = panel::CaseKind::Library;
        panel::copyText(c.path, sizeof c.path, path);
        if (!runner_.run(c) || !runner_.place(nullptr)) return fail(Logged::ByRunner);
        placed_ = true;
        return redraw();
    }

    const uint32_t* picture(int32_t& width, int32_t& height) override {
        int w = 0, h = 0;
        const uint8_t* pixels = host_.lastPicture(w, h);
        width = w;
        height = h;
        return placed_ ? reinterpret_cast<const uint32_t*>(pixels) : nullptr;
    }
    bool redraw() override {
        panel::PictureFacts facts;
        return !placed_ || host_.draw(facts, nullptr) || fail(Logged::No);
    }
    // After the simulation changed: the host updates the gauge, then draws it.
    bool pointer(int32_t x, int32_t y, uint32_t bits) override {
        if (!placed_) return true;
        if (!runner_.pointer(x, y, bits)) return fail(Logged::ByRunner);
        return update();
    }
    int variables(uint32_t* tokens, int capacity) override {
        if (!placed_) return 0;
        return panel::followedVariables([&](auto use) { use(host_); }, tokens, capacity);
    }
    int32_t variable(uint32_t token) override { return host_.variable(token); }
    bool setVariable(uint32_t token, int32_t value) override {
        host_.setVariable(token, value);
        Text t;
        line(t.str("set ").hex(token).str(" to ").dec(value));
        return update();
    }
    const char* caption() override { return host_.moduleName(); }

private:
    bool update() { return (!placed_ || host_.run(panel::Routine::Update, 0) || fail(Logged::No)) && redraw(); }

    // A failure of the gauge: the report as the console commands print it,
    // logged once (the runner logs its own failures).
    enum class Logged { No, ByRunner };
    bool fail(Logged logged) {
        failure_.clear();
        if (host_.failure() == NativeHost::Failure::Fault) failure_.str(host_.path()).str(": ");
        failure_.str(host_.error());
        Text l;
        if (logged == Logged::No) line(l.str("error: ").str(failure_.c_str()));
        return false;
    }

    WindowLog& log_;
    NativeHost host_;
    panel::BatchRunner<NativeHost, GaugeDocument> runner_{host_, *this};
    bool placed_ = false;
};

}  // namespace

WindowDocument* openGaugeDocument(const char* path, WindowLog& log, Text& why) {
    why.clear();
    auto* d = panel::make<GaugeDocument>(log);
    if (!d) {
        why.str(path).str(": there is no memory to open it");
        Text l;
        log.line(l.str("error: ").str(why.c_str()));
        return nullptr;
    }
    if (d->open(path)) return d;
    why.str(d->failure());
    panel::unmake(d);
    return nullptr;
}
