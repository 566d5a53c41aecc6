// The whole panel, run alike by both hosts: one window of a panel
// configuration, its gauges loaded (each library once, however often it is
// placed), placed over the background and sharing one simulation, the mouse
// routed to the topmost gauge under the pointer, and the picture composed.
// Also the words of the listing and of every answer, so the two hosts compare
// by plain diff.
//
// A gauge the host cannot find or use is boxed and listed with its sentence,
// and the panel goes on (status 0). A gauge that misbehaves is reported as a
// single gauge is, boxed from then on, and the panel goes on (status 1).
//
// The panel host offers, besides what gauge_lookup.h asks of it:
//   Gauge* newGauge(); void deleteGauge(Gauge*);   null when there is no memory
//   bool isFolder(const char*); char separator();
//   bool loadBackground(const char* path, int32_t& w, int32_t& h, Text& why);  then
//   const uint32_t* background();                   its pixels, 0x00RRGGBB, top row first
//   uint32_t* canvas(int32_t w, int32_t h);          room for the panel's picture
//   bool savePicture(const Canvas&, int zoom, const char* path, Text& why);
//   void line(const Text&);
// A gauge offers what a batch case's host does (batch_runner.h), and
//   bool faulted();                   its last failure was a misbehaviour, not a bad file
//   void useSimulation(Variables*);   the panel's one simulation
//   bool attach();                    what Windows' loader runs at load, where the host must run it itself
//   const uint32_t* pixels(int32_t& w, int32_t& h);   its last drawing, 0x00RRGGBB
#pragma once

#include "panel/batch_runner.h"
#include "panel/gauge_lookup.h"
#include "panel/panel_config.h"
#include "panel/panel_picture.h"
#include "panel/staged_libraries.h"

namespace panel {

struct PanelRequest {
    const char* configPath = "";          // absolute
    const char* text = "";                // the file's contents
    size_t length = 0;
    const char* gaugesFolder = nullptr;  // absolute; none: the simulator's Gauges folder, then the panel's
    int window = 0;
    const StagedLibraries* staged = nullptr;  // added in a window, not yet copied
};

// The size of the box that stands in for a gauge of unknown size, in units.
constexpr int32_t kBoxUnits = 48;
constexpr uint32_t kNoBackground = 0x303030;

// The variables some of the gauges follow, in the order of the table of
// variables: a trackbar each, in the panel window and in the one-gauge
// window alike. `eachGauge(use)` calls use(gauge) for every usable gauge.
template <class EachGauge>
int followedVariables(EachGauge eachGauge, uint32_t* tokens, int capacity) {
    int count = 0;
    for (const auto& v : kVariables) {
        bool followed = false;
        eachGauge([&](auto& gauge) {
            HeaderFacts header;
            ElementFacts elements[64];
            size_t n = 0;
            if (followed || !gauge.records(header, elements, 64, n)) return;
            for (size_t e = 0; e < n && !followed; ++e) followed = elements[e].varToken == v.token;
        });
        if (followed && count < capacity) tokens[count++] = v.token;
    }
    return count;
}

template <class Host, class Gauge>
class PanelRunner {
public:
    static constexpr int kMaxPlacements = PanelWindowConfig::kMaxGauges;

    PanelRunner(Host& host, PanelConfig& config) : host_(host), config_(config) {}
    ~PanelRunner() { close(); }
    PanelRunner(const PanelRunner&) = delete;
    PanelRunner& operator=(const PanelRunner&) = delete;

    // Reads the configuration, loads and places the window's gauges and lists
    // it all. 0, or 2 with one sentence in error() for a panel that cannot be shown.
    int open(const PanelRequest& r) {
        close();
        if (!readPanelConfig(r.text, r.length, baseNameOf(r.configPath), config_, error_)) return 2;
        if (r.window < 0 || r.window >= config_.windowCount) {
            twoDigits(error_.str(config_.fileName).str(": has no window "), r.window).str(" (it has ").dec(config_.windowCount);
            error_.str(config_.windowCount == 1 ? " window)" : " windows)");
            return 2;
        }
        window_ = &config_.windows[r.window];
        staged_ = r.staged;
        chooseFolders(host_, r.configPath, r.gaugesFolder, folders_);
        if (!loadBackground()) return 2;
        for (int i = 0; i < window_->gaugeCount; ++i) placeLine(window_->gauges[i]);
        if (outOfMemory_) return 2;
        if (!sizeCanvas()) return 2;
        list();
        return 0;
    }

    // The same window read again from an edited text: the libraries already
    // loaded stay loaded and running, with their state and the simulation's;
    // a library no line uses any more is freed, a new one loaded. 0, or 2
    // with the sentence.
    int reread(const PanelRequest& r) {
        placementCount_ = 0;
        window_ = nullptr;
        error_.clear();
        outOfMemory_ = false;
        if (!readPanelConfig(r.text, r.length, baseNameOf(r.configPath), config_, error_)) return 2;
        if (r.window < 0 || r.window >= config_.windowCount) {
            twoDigits(error_.str(config_.fileName).str(": has no window "), r.window);
            return 2;
        }
        window_ = &config_.windows[r.window];
        staged_ = r.staged;
        chooseFolders(host_, r.configPath, r.gaugesFolder, folders_);
        if (!loadBackground()) return 2;
        for (int i = 0; i < window_->gaugeCount; ++i) placeLine(window_->gauges[i]);
        freeUnplaced();
        if (outOfMemory_) return 2;
        if (!sizeCanvas()) return 2;
        list();
        return 0;
    }

    const char* error() const { return error_.c_str(); }
    int status() const { return misbehaved_ ? 1 : 0; }
    Variables& simulation() { return simulation_; }
    int placementCount() const { return placementCount_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // Sets a variable, as a trackbar or --set does, and updates every gauge.
    void set(uint32_t token, int32_t value) {
        simulation_.set(token, value);
        updateAll();
    }

    // One mouse event at panel point x, y: the topmost gauge there takes it,
    // at its own point, through its own mouse areas.
    void pointer(int32_t x, int32_t y, uint32_t bits) {
        const char* event = bits == kDragBits ? "drag" : "press";
        start().str("at ").dec(x).ch(',').dec(y).str(": ");
        const int k = placementAt(x, y);
        if (k < 0) return emit(t_.str("no gauge here"));
        Placement& p = placements_[k];
        name(t_, p);
        if (p.instance < 0 || instances_[p.instance].failed) return emit(t_.str(" is boxed and takes nothing"));
        Instance& in = instances_[p.instance];
        const int32_t gx = sourcePixel(x - p.rect.x, p.rect.width, in.width),
                      gy = sourcePixel(y - p.rect.y, p.rect.height, in.height);
        t_.str(" at its point ").dec(gx).ch(',').dec(gy).str(": ");
        Gauge& g = *in.gauge;
        const int i = hitTest(
            g.areaCount(), [&](size_t n) { return g.areaAt(n).box(); }, gx, gy, bits);
        if (i < 0) return emit(t_.str("no area takes a ").str(event).str(" here"));
        const AreaBox a = g.areaAt(size_t(i)).box();
        const size_t seen = g.commandCount();
        int32_t result = 0;
        Text head;
        head.str(t_.c_str());
        if (!g.callHandler(size_t(i), gx - a.x, gy - a.y, bits, kDefaultControlWord, result)) return failed(p.instance);
        emit(head.str("area entry ").udec(size_t(i) + 1).str(" returned ").dec(result));
        for (size_t c = seen; c < g.commandCount(); ++c) emit(commandLine(start(), g.commandAt(c)));
        updateAll();
    }

    // The topmost gauge line drawn at panel point x, y (later lines lie on
    // top), or -1.
    int placementAt(int32_t x, int32_t y) const {
        int k = placementCount_ - 1;
        while (k >= 0 && (placements_[k].line->skipped || !placements_[k].rect.contains(x, y))) --k;
        return k;
    }

    // A placement as a layout editor sees it: the line as written, its
    // rectangle, and its place and size in units (moved or sized or not).
    const GaugeLine& lineOf(int k) const { return *placements_[k].line; }
    PanelRect rectOf(int k) const { return placements_[k].rect; }
    int32_t unitX(int k) const { return placements_[k].x; }
    int32_t unitY(int k) const { return placements_[k].y; }
    bool hasUnitW(int k) const { return placements_[k].hasW; }
    bool hasUnitH(int k) const { return placements_[k].hasH; }
    int32_t unitW(int k) const { return placements_[k].w; }
    int32_t unitH(int k) const { return placements_[k].h; }
    // Puts a gauge at another place, in units, while a drag lasts; the file
    // changes only through the editor.
    void moveTo(int k, int32_t x, int32_t y) {
        Placement& p = placements_[k];
        if (p.line->skipped) return;
        p.x = bounded(x, -kFarOff);
        p.y = bounded(y, -kFarOff);
        placeRect(p);
    }
    // Gives a gauge another width (and height, when its line gives one), in units.
    void sizeTo(int k, int32_t w, int32_t h) {
        Placement& p = placements_[k];
        if (p.line->skipped) return;
        p.hasW = true;
        p.w = bounded(w, 1);
        if (p.hasH) p.h = bounded(h, 1);
        placeRect(p);
    }
    // The size as the line gives it again.
    void unsize(int k) {
        Placement& p = placements_[k];
        p.hasW = p.line->hasW;
        p.hasH = p.line->hasH;
        p.w = p.line->w;
        p.h = p.line->h;
        placeRect(p);
    }
    Scale scale() const {
        if (hasBackground_ && window_->hasSize && window_->sizeW != width_) return {width_, window_->sizeW};
        return {};
    }

    // The windows of the configuration open last, for a menu of them.
    int windowCount() const { return config_.windowCount; }
    const PanelWindowConfig& windowAt(int i) const { return config_.windows[i]; }
    int shownWindow() const { return int(window_ - config_.windows); }

    // The variables that any usable gauge on the panel follows, in the
    // order of the table of variables; returns how many.
    int followedVariables(uint32_t* tokens, int capacity) {
        return panel::followedVariables(
            [&](auto use) {
                for (int i = 0; i < instanceCount_; ++i)
                    if (!instances_[i].failed) use(*instances_[i].gauge);
            },
            tokens, capacity);
    }

    // Sets the whole simulation at once (the levers as another window left
    // them) and updates every gauge.
    void restore(const Variables& v) {
        simulation_ = v;
        updateAll();
    }

    // Composes the picture: the background, then each gauge line in order,
    // later lines on top. Misbehaviour while drawing boxes the gauge.
    Canvas draw() {
        Canvas c{host_.canvas(width_, height_), width_, height_};
        const uint32_t* back = hasBackground_ ? host_.background() : nullptr;
        for (size_t i = 0; i < size_t(width_) * size_t(height_); ++i) c.pixels[i] = back ? back[i] & 0xFFFFFF : kNoBackground;
        for (int i = 0; i < instanceCount_; ++i) {
            Instance& in = instances_[i];
            PictureFacts facts;
            in.drawn = !in.failed && in.gauge->draw(facts, nullptr);
            if (!in.failed && !in.drawn) failed(i);
        }
        for (int k = 0; k < placementCount_; ++k) {
            const Placement& p = placements_[k];
            if (p.line->skipped) continue;
            if (p.instance >= 0 && instances_[p.instance].drawn) {
                int32_t w = 0, h = 0;
                const uint32_t* pixels = instances_[p.instance].gauge->pixels(w, h);
                stretchInto(c, p.rect, pixels, w, h);
            } else {
                boxWithReference(c, p.rect, p.line->ref.p, p.line->ref.n);
            }
            if (p.line->afterGap) outline(c, p.rect, kMarkColour);
        }
        return c;
    }

    // The picture's line in every answer: its size and the fingerprint of its pixels.
    Text& pictureLine(Text& t, const Canvas& c) {
        Fnv1a h;
        for (size_t i = 0; i < size_t(c.width) * size_t(c.height); ++i) {
            h.add(uint8_t(c.pixels[i] >> 16));
            h.add(uint8_t(c.pixels[i] >> 8));
            h.add(uint8_t(c.pixels[i]));
        }
        return t.str("picture ").dec(c.width).ch('x').dec(c.height).str(" rgb ").hex(h.value);
    }

    // The panel command of both hosts: open, the settings, each point in
    // turn, the variables that changed, and the picture (saved when asked).
    int command(const PanelRequest& r, const Case& settings, const int32_t* xs, const int32_t* ys, size_t points,
                uint32_t bits, int zoom, const char* output) {
        const int opened = open(r);
        if (opened) return opened;
        for (int i = 0; i < settings.settings; ++i) simulation_.set(settings.tokens[i], settings.values[i]);
        if (settings.settings) updateAll();
        Variables before = simulation_;
        for (size_t p = 0; p < points; ++p) pointer(xs[p], ys[p], bits);
        for (const auto& v : kVariables)
            if (simulation_.get(v.token) != before.get(v.token))
                emit(variableChange(start(), v.token, before.get(v.token), simulation_.get(v.token)));
        const Canvas c = draw();
        emit(pictureLine(start(), c));
        if (output && *output) {
            Text why;
            if (!host_.savePicture(c, zoom, output, why)) {
                error_.clear();
                error_.str(why.c_str());
                return 2;
            }
        }
        return status();
    }

    // Unplaces every gauge and frees its library.
    void close() {
        for (int i = 0; i < instanceCount_; ++i) {
            if (!instances_[i].failed) instances_[i].gauge->run(Routine::Kill, 0);
            host_.deleteGauge(instances_[i].gauge);
        }
        instanceCount_ = placementCount_ = 0;
        misbehaved_ = hasBackground_ = outOfMemory_ = false;
        simulation_ = Variables{};
        window_ = nullptr;
        error_.clear();
    }

private:
    struct Instance {
        Gauge* gauge = nullptr;
        char path[520] = {};
        char name[128] = {};
        int32_t width = 0, height = 0;  // its natural size: the background's
        bool failed = false, drawn = false, misbehaved = false;
        char why[Text::kCapacity / 2] = {};
    };
    struct Placement {
        const GaugeLine* line = nullptr;
        int instance = -1;  // none: not found or unusable
        int32_t x = 0, y = 0;  // its place in units: the line's, until it is moved
        bool hasW = false, hasH = false;
        int32_t w = 0, h = 0;  // its size in units, when given: the line's, until it is sized
        PanelRect rect;
        Resolution found;
    };

    // A gauge's sentence without the library's path in front: the listing
    // names the file already, and a path is bound to differ from host to host.
    static const char* withoutPath(const char* why, const char* path) {
        size_t n = 0;
        while (path[n] && why[n] == path[n]) ++n;
        return !path[n] && why[n] == ':' && why[n + 1] == ' ' ? why + n + 2 : why;
    }

    bool loadBackground() {
        hasBackground_ = false;
        width_ = height_ = 0;
        if (window_->file.empty()) return true;
        char name[260] = {}, path[520] = {};
        Text t;
        copyText(name, sizeof name, t.str(window_->file.p, window_->file.n).c_str());
        host_.join(folders_.panel, name, path, sizeof path);
        Text why;
        int32_t w = 0, h = 0;
        if (!host_.loadBackground(path, w, h, why)) {
            backgroundWhy_.clear();
            backgroundWhy_.str(why.c_str());
            return true;
        }
        if (w > kMaxPanelPixels || h > kMaxPanelPixels) {
            error_.str(name).str(": the background is ").dec(w).ch('x').dec(h).str(" pixels, larger than ");
            error_.dec(kMaxPanelPixels).ch('x').dec(kMaxPanelPixels);
            return false;
        }
        hasBackground_ = true;
        width_ = w;
        height_ = h;
        return true;
    }

    // Without a usable background the panel is as large as size_mm says, or
    // as large as its gauges reach.
    bool sizeCanvas() {
        if (hasBackground_) return true;
        int64_t w = 64, h = 64;
        if (window_->hasSize && window_->hasSizeHeight) {
            w = window_->sizeW;
            h = window_->sizeH;
        } else {
            for (int k = 0; k < placementCount_; ++k) {
                const PanelRect& r = placements_[k].rect;
                if (placements_[k].line->skipped) continue;
                if (int64_t(r.x) + r.width > w) w = int64_t(r.x) + r.width;
                if (int64_t(r.y) + r.height > h) h = int64_t(r.y) + r.height;
            }
        }
        if (w > kMaxPanelPixels || h > kMaxPanelPixels) {
            error_.str(config_.fileName).str(": the panel is ").dec(w).ch('x').dec(h).str(" pixels, larger than ");
            error_.dec(kMaxPanelPixels).ch('x').dec(kMaxPanelPixels);
            return false;
        }
        width_ = int32_t(w);
        height_ = int32_t(h);
        return true;
    }

    void placeLine(const GaugeLine& g) {
        Placement& p = placements_[placementCount_++];
        p = Placement{};
        p.line = &g;
        if (g.skipped) return;
        WithStaged<Host> files(host_, staged_);
        p.found = resolveGauge(files, folders_.at, folders_.count, g);
        if (p.found.found) p.instance = instanceFor(p.found);
        p.x = g.x;
        p.y = g.y;
        p.hasW = g.hasW;
        p.hasH = g.hasH;
        p.w = g.w;
        p.h = g.h;
        placeRect(p);
    }

    // The rectangle of a placement at its place in units.
    void placeRect(Placement& p) {
        const Scale s = scale();
        if (p.instance >= 0 && !instances_[p.instance].failed) {
            const Instance& in = instances_[p.instance];
            p.rect = placeGauge(p.x, p.y, p.hasW, p.w, p.hasH, p.h, in.width, in.height, s);
        } else {
            // A box of the size given, or of the default size in units.
            p.rect = placeGauge(p.x, p.y, true, p.hasW ? p.w : kBoxUnits, true, p.hasH ? p.h : kBoxUnits, kBoxUnits,
                                kBoxUnits, s);
        }
    }
    static int32_t bounded(int32_t v, int32_t low) { return v < low ? low : v > kFarOff ? kFarOff : v; }

    int instanceFor(const Resolution& r) {
        for (int i = 0; i < instanceCount_; ++i)
            if (sameFolded(instances_[i].path, r.path)) return i;
        Gauge* gauge = host_.newGauge();
        if (!gauge) {  // the panel cannot be shown as written: open() ends with 2
            if (!outOfMemory_) error_.str(r.fileName).str(": there is no memory to load it");
            outOfMemory_ = true;
            return -1;
        }
        const int i = instanceCount_++;
        Instance& in = instances_[i];
        in = Instance{};
        copyText(in.path, sizeof in.path, r.path);
        copyText(in.name, sizeof in.name, r.gaugeName);
        in.gauge = gauge;
        Gauge& g = *in.gauge;
        Case c;
        copyText(c.path, sizeof c.path, r.path);
        if (!g.load(c)) return unusable(i);
        g.useSimulation(&simulation_);
        g.setSendEventResult(kSendEventResult);
        g.bind();
        PictureFacts facts;
        if (!g.attach() || !g.run(Routine::Install, 0) || !g.run(Routine::Initialize, 0) ||
            !g.run(Routine::Update, 0) || !g.draw(facts, nullptr))
            return unusable(i);
        in.width = facts.width;
        in.height = facts.height;
        return i;
    }

    // The libraries no placement uses, freed; the others keep their order.
    void freeUnplaced() {
        int kept = 0;
        for (int i = 0; i < instanceCount_; ++i) {
            bool used = false;
            for (int k = 0; k < placementCount_ && !used; ++k) used = placements_[k].instance == i;
            if (!used) {
                if (!instances_[i].failed) instances_[i].gauge->run(Routine::Kill, 0);
                host_.deleteGauge(instances_[i].gauge);
                continue;
            }
            for (int k = 0; k < placementCount_; ++k)
                if (placements_[k].instance == i) placements_[k].instance = kept;
            if (kept != i) instances_[kept] = instances_[i];
            ++kept;
        }
        instanceCount_ = kept;
    }

    // A gauge that failed while it was loaded and placed: listed with its sentence.
    int unusable(int i) {
        Instance& in = instances_[i];
        in.failed = true;
        copyText(in.why, sizeof in.why, withoutPath(in.gauge->error(), in.path));
        if (in.gauge->faulted()) {
            misbehaved_ = true;
            in.misbehaved = true;
        }
        return i;
    }

    // A gauge that misbehaved while the panel ran: reported, boxed from now on.
    void failed(int i) {
        Instance& in = instances_[i];
        in.failed = true;
        in.drawn = false;
        misbehaved_ = true;
        copyText(in.why, sizeof in.why, withoutPath(in.gauge->error(), in.path));
        start().str("error: ");
        for (int k = 0; k < placementCount_; ++k)
            if (placements_[k].instance == i) {
                name(t_, placements_[k]);
                break;
            }
        emit(t_.str(": ").str(in.why));
    }

    void updateAll() {
        for (int i = 0; i < instanceCount_; ++i)
            if (!instances_[i].failed && !instances_[i].gauge->run(Routine::Update, 0)) failed(i);
    }

    Text& name(Text& t, const Placement& p) {
        t.str(p.line->key.p, p.line->key.n);
        if (p.instance >= 0 && instances_[p.instance].name[0]) t.str(" (").str(instances_[p.instance].name).ch(')');
        return t;
    }

    void list() {
        start().str("panel ").str(config_.fileName).str(": ").dec(config_.windowCount);
        emit(t_.str(config_.windowCount == 1 ? " window" : " windows"));
        for (int i = 0; i < config_.windowCount; ++i) {
            const PanelWindowConfig& w = config_.windows[i];
            twoDigits(start().str("window "), w.number).str(" \"").str(w.title.p, w.title.n).str("\" (line ").dec(w.line).str("): ");
            if (w.file.empty())
                t_.str("no background");
            else
                t_.str("background ").str(w.file.p, w.file.n);
            emit(t_.str(", ").dec(w.gaugeCount).str(w.gaugeCount == 1 ? " gauge line" : " gauge lines"));
        }
        twoDigits(start().str("showing window "), window_->number).str(": ");
        if (hasBackground_)
            t_.str("background ").dec(width_).ch('x').dec(height_);
        else if (!window_->file.empty())
            t_.str("no background (").str(backgroundWhy_.c_str()).str("), ").dec(width_).ch('x').dec(height_);
        else
            t_.str("no background, ").dec(width_).ch('x').dec(height_);
        const Scale s = scale();
        if (s.units != s.pixels)
            t_.str(", ").dec(s.pixels).str(" pixels for ").dec(s.units).str(" units");
        else
            t_.str(", a unit a pixel");
        emit(t_);
        for (int i = 0; i < window_->keyCount; ++i) {
            const KeyValue& kv = window_->keys[i];
            emit(start().str("  ").str(kv.key.p, kv.key.n).ch('=').str(kv.value.p, kv.value.n).str(" (line ").dec(kv.line).ch(')'));
        }
        for (int k = 0; k < placementCount_; ++k) {
            const Placement& p = placements_[k];
            const GaugeLine& g = *p.line;
            start().str(g.key.p, g.key.n).str(" (line ").dec(g.line).str(") ").str(g.value.p, g.value.n).str(": ");
            if (g.skipped) {
                emit(t_.str("skipped"));
                continue;
            }
            if (!p.found.found) {
                t_.str("not found: ").str(p.found.why);
            } else {
                t_.str(p.found.fileName).str(" in ").str(p.found.folder).str(", gauge \"").str(p.found.gaugeName).ch('"');
            }
            t_.str("; at ").dec(p.rect.x).ch(',').dec(p.rect.y).str(" size ").dec(p.rect.width).ch('x').dec(p.rect.height);
            if (p.instance >= 0 && instances_[p.instance].failed)
                t_.str(instances_[p.instance].misbehaved ? "; misbehaved, boxed: " : "; unusable, boxed: ")
                    .str(instances_[p.instance].why);
            else if (p.instance < 0)
                t_.str("; boxed");
            else
                t_.str("; running");
            if (g.afterGap) t_.str("; after a gap, marked");
            if (!g.rest.empty()) t_.str("; also \"").str(g.rest.p, g.rest.n).str("\", not used");
            emit(t_);
        }
        for (int i = 0; i < config_.warningCount; ++i) emit(start().str("warning: ").str(config_.warnings[i].text));
        if (config_.warningsLeftOut) emit(start().str("warning: ").dec(config_.warningsLeftOut).str(" more warnings left out"));
    }

    Text& start() {
        t_.clear();
        return t_;
    }
    static Text& twoDigits(Text& t, int n) { return (n < 10 ? t.ch('0') : t).dec(n); }
    void emit(const Text& t) { host_.line(t); }

    Host& host_;
    PanelConfig& config_;
    const PanelWindowConfig* window_ = nullptr;
    Text error_, t_, backgroundWhy_;
    SearchFolders folders_;
    const StagedLibraries* staged_ = nullptr;
    bool hasBackground_ = false, misbehaved_ = false, outOfMemory_ = false;
    int32_t width_ = 0, height_ = 0;
    Variables simulation_;
    Instance instances_[kMaxPlacements];
    int instanceCount_ = 0;
    Placement placements_[kMaxPlacements];
    int placementCount_ = 0;
};

}  // namespace panel
