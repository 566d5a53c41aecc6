// A panel configuration in the preview window: one of its windows with its
// gauges running over the background, worked with the mouse as the panel
// runner routes it, the other windows a menu away, and layout mode, where
// gauges are picked and moved instead of worked.
#include "winhost/runtime.h"
#include "winhost/window_document.h"

using panel::Text;

namespace {

class PanelDocument final : public WindowDocument, private LineSink {
public:
    explicit PanelDocument(WindowLog& log) : log_(log) { host_.sendLinesTo(this); }
    ~PanelDocument() override {
        runner_.close();  // frees every library, watched
        rt::release(text_);
    }

    bool open(const char* path, const char* gaugesFolder) {
        fullPath(path, path_, sizeof path_);
        if (gaugesFolder) fullPath(gaugesFolder, gauges_, sizeof gauges_);
        hasGauges_ = gaugesFolder != nullptr;
        Text why;
        text_ = readPanelFile(path_, length_, why);
        if (!text_) return fail(why.c_str());
        return showWindow(0);
    }

    const uint32_t* picture(int32_t& width, int32_t& height) override {
        width = canvas_.width;
        height = canvas_.height;
        return shown_ ? canvas_.pixels : nullptr;
    }
    bool redraw() override {
        if (!shown_) return true;
        canvas_ = runner_.draw();
        if (layoutMode_) layout_.overlay(canvas_);
        return true;
    }
    // In layout mode the gauges take no mouse: the pointer picks and moves them.
    bool pointer(int32_t x, int32_t y, uint32_t bits) override {
        if (!shown_) return true;
        if (!layoutMode_)
            runner_.pointer(x, y, bits);
        else if (bits == panel::kDragBits)
            layout_.drag(x, y);
        else
            layout_.press(x, y);
        return redraw();
    }
    int variables(uint32_t* tokens, int capacity) override {
        return shown_ ? runner_.followedVariables(tokens, capacity) : 0;
    }
    int32_t variable(uint32_t token) override { return shown_ ? runner_.simulation().get(token) : 0; }
    bool setVariable(uint32_t token, int32_t value) override {
        if (!shown_) return true;
        Text t;
        log_.line(t.str("set ").hex(token).str(" to ").dec(value));
        runner_.set(token, value);
        return redraw();
    }
    const char* caption() override { return config_.fileName; }

    // Every window the file has, even when the one asked for could not be
    // shown: the builder can still go to another.
    int windowCount() override { return text_ ? runner_.windowCount() : 0; }
    void windowTitle(int i, Text& t) override {
        const panel::PanelWindowConfig& w = runner_.windowAt(i);
        if (w.title.empty())
            (w.number < 10 ? t.str("Window 0") : t.str("Window ")).dec(w.number);
        else
            t.str(w.title.p, w.title.n);
    }
    int shownWindow() override { return window_; }
    // Another window of the panel, its gauges loaded afresh; the simulation
    // goes on as it was, as it does in the simulator.
    bool showWindow(int i) override {
        // A window that could not be shown leaves the simulation as it was before it.
        if (shown_) kept_ = runner_.simulation();
        shown_ = false;
        window_ = i;
        layout_.reset();
        panel::PanelRequest r;
        r.configPath = path_;
        r.text = text_;
        r.length = length_;
        r.gaugesFolder = hasGauges_ ? gauges_ : nullptr;
        r.window = i;
        if (runner_.open(r) != 0) return fail(runner_.error());
        shown_ = true;
        if (everShown_) runner_.restore(kept_);
        everShown_ = true;
        return redraw();
    }
    PanelLayout* layout() override { return shown_ ? &layout_ : nullptr; }
    void setLayoutMode(bool on) override {
        layoutMode_ = on;
        layout_.release();
        redraw();
    }

private:
    void line(const Text& t) override { log_.line(t); }

    bool fail(const char* why) {
        failure_.clear();
        failure_.str(why);
        Text t;
        log_.line(t.str("error: ").str(why));
        return false;
    }

    WindowLog& log_;
    NativePanelHost host_;
    panel::PanelConfig config_;
    NativePanelRunner runner_{host_, config_};
    PanelLayout layout_{runner_};
    char* text_ = nullptr;
    size_t length_ = 0;
    char path_[MAX_PATH] = {}, gauges_[MAX_PATH] = {};
    bool hasGauges_ = false, shown_ = false, layoutMode_ = false;
    int window_ = 0;  // the window asked for last
    bool everShown_ = false;
    panel::Variables kept_;
    panel::Canvas canvas_;
};

}  // namespace

WindowDocument* openPanelDocument(const char* path, const char* gaugesFolder, WindowLog& log, Text& why) {
    auto* d = new PanelDocument(log);
    why.clear();
    if (d->open(path, gaugesFolder)) return d;
    why.str(d->failure());
    // A first window that cannot be shown still leaves the others a menu away.
    if (d->windowCount() > 0) return d;
    delete d;
    return nullptr;
}
