// The whole panel, run alike by both hosts: one window of a panel
// configuration, its gauges loaded (each library once, however often it is
// placed), placed over the background and sharing one simulation, the mouse
// routed to the topmost gauge under the pointer, and the picture composed.
// Its words are panel_listing.h's, so the two hosts compare by plain diff.
//
// A gauge the host cannot find or use is boxed and listed with its sentence,
// and the panel goes on (status 0). A gauge that misbehaves is reported as a
// single gauge is, boxed from then on, and the panel goes on (status 1).
// What the host and its gauges offer: PanelHost, in host_contracts.h.
#pragma once

#include "panel/edit/panel_file_view.h"
#include "panel/run/batch_runner.h"
#include "panel/run/panel_libraries.h"
#include "panel/basics/host_contracts.h"
#include "panel/run/panel_listing.h"
#include "panel/run/panel_view.h"
#include "panel/run/mouse_areas.h"
#include "panel/run/see_through.h"
#include "panel/basics/statuses.h"

namespace panel {

// The size of the box that stands in for a gauge of unknown size, in units.
constexpr int32_t kBoxUnits = 48;
constexpr uint32_t kNoBackground = 0x303030;

template <class Host, class Gauge>
    requires PanelHost<Host, Gauge>
class PanelRunner {
public:
    static constexpr int kMaxPlacements = PanelWindowConfig::kMaxGauges;

    PanelRunner(Host& host, PanelConfig& config) : host_(host), config_(config) {}
    ~PanelRunner() { close(); }
    PanelRunner(const PanelRunner&) = delete;
    PanelRunner& operator=(const PanelRunner&) = delete;

    // Reads the configuration, loads and places the window's gauges and lists
    // it all. 0, or 2 with one sentence in error() for a panel that cannot be shown.
    int open(const PanelRequest& r) { return read(r, Libraries::Closed); }

    // The same window read again from an edited text: the libraries already
    // loaded stay loaded and running, with their state and the simulation's;
    // a library no line uses any more is freed, a new one loaded. 0, or 2
    // with the sentence.
    int reread(const PanelRequest& r) { return read(r, Libraries::Kept); }

    const char* error() const { return error_.c_str(); }
    int status() const { return libraries_.misbehaved() ? kGaugeMisbehaved : kDone; }
    Variables& simulation() { return simulation_; }
    int placementCount() const { return placementCount_; }

    // What the runner decided, for words about it (panel_listing.h): the
    // panel's size, the window shown, each placement and library.
    PanelView view() const {
        const Scale s = window_ ? scale() : Scale{};
        return {config_, window_, hasBackground_, backgroundWhy_.c_str(), width_, height_, s, placements_,
                placementCount_, libraries_.instances(), still_};
    }

    // Sets a variable, as a trackbar or --set does, and updates every gauge.
    void set(uint32_t token, int32_t value) {
        simulation_.set(token, value);
        updateAll();
    }

    // One mouse event at panel point x, y: the topmost gauge there takes it,
    // at its own point, through its own mouse areas.
    void pointer(int32_t x, int32_t y, uint32_t bits) {
        const int k = placementAt(x, y);
        Text head;
        pointerLine(head, view(), x, y, k);
        if (k < 0) return emit(head);
        PanelPlacement& p = placements_[k];
        if (p.instance < 0 || !libraries_.running(p.instance))
            return emit(boxedTakesNothing(head, p.instance >= 0 && libraries_.at(p.instance).stillPixels));
        const PanelInstance& in = libraries_.at(p.instance);
        const int32_t gx = sourcePixel(x - p.rect.x, p.rect.width, in.width),
                      gy = sourcePixel(y - p.rect.y, p.rect.height, in.height);
        atGaugePoint(head, gx, gy);
        Gauge& g = libraries_.gauge(p.instance);
        const int i = hitTest(
            g.areaCount(), [&](size_t n) { return g.areaAt(n).box(); }, gx, gy, bits);
        if (i < 0) return emit(noAreaTakes(head, bits));
        const AreaBox a = g.areaAt(size_t(i)).box();
        const size_t seen = g.commandCount();
        int32_t result = 0;
        if (!g.callHandler(size_t(i), gx - a.x, gy - a.y, bits, kDefaultControlWord, result)) return failed(p.instance);
        emit(areaReturned(head, size_t(i), result));
        for (size_t c = seen; c < g.commandCount(); ++c) {
            Text t;
            emit(commandLine(t, g.commandAt(c)));
        }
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
        PanelPlacement& p = placements_[k];
        if (p.line->skipped) return;
        p.x = bounded(x, -kFarOff);
        p.y = bounded(y, -kFarOff);
        placeRect(p);
    }
    // Gives a gauge another width (and height, when its line gives one), in units.
    void sizeTo(int k, int32_t w, int32_t h) {
        PanelPlacement& p = placements_[k];
        if (p.line->skipped) return;
        p.hasW = true;
        p.w = bounded(w, 1);
        if (p.hasH) p.h = bounded(h, 1);
        placeRect(p);
    }
    // The size as the line gives it again.
    void unsize(int k) { sizeAsLine(placements_[k]); }
    Scale scale() const {
        if (hasBackground_ && window_->hasSize && window_->sizeW != width_) return {width_, window_->sizeW};
        return {};
    }

    // The windows of the configuration open last, for a menu of them.
    int windowCount() const { return config_.windowCount; }
    const PanelWindowConfig& windowAt(int i) const { return config_.windows[i]; }

    // The variables that any usable gauge on the panel follows, in the
    // order of the table of variables; returns how many.
    int followedVariables(uint32_t* tokens, int capacity) {
        return panel::followedVariables(
            [&](auto use) {
                for (int i = 0; i < libraries_.count(); ++i)
                    if (libraries_.running(i)) use(libraries_.gauge(i));
            },
            tokens, capacity);
    }

    // Sets the whole simulation at once (the levers as another window left
    // them) and updates every gauge.
    void restore(const Variables& v) {
        simulation_ = v;
        updateAll();
    }

    // The overlays drawn over the picture from now on: see-through.h's and mouse_areas.h's.
    void overlay(bool seeThrough, bool mouseAreas) {
        seeThrough_ = seeThrough;
        mouseAreas_ = mouseAreas;
    }
    // The gauge a placement runs, for its mouse areas; null when it runs none.
    Gauge* runningGauge(int k) {
        const PanelPlacement& p = placements_[k];
        return !p.line->skipped && p.instance >= 0 && libraries_.running(p.instance) ? &libraries_.gauge(p.instance)
                                                                                      : nullptr;
    }

    // Composes the picture: the background, then each gauge line in order,
    // later lines on top, then the overlays asked for (the see-through
    // regions found into `seen` when given). Misbehaviour while drawing boxes
    // the gauge. With no memory for the picture, an empty canvas (no pixels,
    // no size, so nothing can be drawn on it) and the sentence in error().
    Canvas draw(BlackRegions* seen = nullptr) {
        Canvas c{host_.canvas(width_, height_), width_, height_};
        if (!c.pixels) {
            error_.clear();
            error_.str(config_.fileName).str(": there is no memory to draw the panel");
            return Canvas{};
        }
        const uint32_t* back = hasBackground_ ? host_.background() : nullptr;
        for (size_t i = 0; i < size_t(width_) * size_t(height_); ++i)
            c.pixels[i] = !back ? kNoBackground : seeThrough_ ? seeThroughBackground(back[i]) : back[i] & 0xFFFFFF;
        libraries_.drawAll([&](int i) { failed(i); });
        for (int k = 0; k < placementCount_; ++k) {
            const PanelPlacement& p = placements_[k];
            if (p.line->skipped) continue;
            int32_t w = 0, h = 0;
            const uint32_t* pixels = p.instance >= 0 ? libraries_.picture(p.instance, w, h) : nullptr;
            if (pixels) {
                stretchInto(c, p.rect, pixels, w, h);
                // A gauge that should have run is outlined and named.
                if (!libraries_.running(p.instance) && !still_) boxWithReference(c, p.rect, p.line->key.p, p.line->key.n);
            } else {
                boxWithReference(c, p.rect, p.line->ref.p, p.line->ref.n);
            }
            if (p.line->afterGap) outline(c, p.rect, kMarkColour);
        }
        if (seeThrough_ && !paintSeeThrough(c, seen)) {
            error_.clear();
            error_.str(config_.fileName).str(": there is no memory to find where the outside view shows");
            return Canvas{};
        }
        if (mouseAreas_) outlineMouseAreas(*this, c);
        return c;
    }

    // Unplaces every gauge and frees its library.
    void close() {
        libraries_.closeAll();
        hasBackground_ = false;
        simulation_ = Variables{};
        forgetWindow();
    }

private:
    // The window's lines unplaced, its libraries left as they are.
    void forgetWindow() {
        placementCount_ = 0;
        window_ = nullptr;
        error_.clear();
        outOfMemory_ = false;
    }

    // What becomes of the libraries already loaded when a window is read.
    enum class Libraries { Closed, Kept };

    // Opening and reading again, one path: a kept library a line still uses
    // goes on running, one no line uses is freed once every line is placed.
    int read(const PanelRequest& r, Libraries libraries) {
        if (libraries == Libraries::Closed)
            close();
        else
            forgetWindow();
        if (!readPanelConfig(r.text, r.length, baseNameOf(r.configPath), config_, error_)) return kUnusableFile;
        if (r.window < 0 || r.window >= config_.windowCount) {
            error_.str(config_.fileName).str(": has no window ").twoDigits(r.window).str(" (it has ").dec(config_.windowCount);
            error_.str(config_.windowCount == 1 ? " window)" : " windows)");
            return kUnusableFile;
        }
        window_ = &config_.windows[r.window];
        pending_ = r.pending;
        still_ = r.still;
        chooseFolders(host_, r.configPath, r.gaugesFolder, folders_);
        if (!loadBackground()) return kUnusableFile;
        for (int i = 0; i < window_->gaugeCount; ++i) placeLine(window_->gauges[i]);
        if (libraries == Libraries::Kept) libraries_.freeUnused(placements_, placementCount_);
        if (outOfMemory_) return kUnusableFile;
        if (!sizeCanvas()) return kUnusableFile;
        listPanel(host_, view());
        return kDone;
    }

    bool loadBackground() {
        hasBackground_ = false;
        width_ = height_ = 0;
        if (window_->file.empty()) return true;
        char name[kMaxPathChars] = {}, path[kJoinedPathChars] = {};
        Text t;
        copyText(name, sizeof name, t.str(window_->file.p, window_->file.n).c_str());
        PanelFileView<Host> files(host_, pending_);
        backgroundPath(files, folders_.panel, window_->file, path, sizeof path);
        Text why;
        int32_t w = 0, h = 0;
        if (!host_.loadBackground(path, w, h, why)) {
            backgroundWhy_.clear();
            backgroundWhy_.str(why.c_str());
            return true;
        }
        if (!fits(name, ": the background is ", w, h)) return false;
        if (!host_.background()) {
            error_.str(name).str(": there is no memory to read its pixels");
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
        if (!fits(config_.fileName, ": the panel is ", w, h)) return false;
        width_ = int32_t(w);
        height_ = int32_t(h);
        return true;
    }

    // A picture no larger than a panel may be, or false with the sentence.
    bool fits(const char* name, const char* what, int64_t w, int64_t h) {
        if (w <= kMaxPanelPixels && h <= kMaxPanelPixels) return true;
        error_.str(name).str(what).dec(w).ch('x').dec(h).str(" pixels, larger than ");
        error_.dec(kMaxPanelPixels).ch('x').dec(kMaxPanelPixels);
        return false;
    }

    void placeLine(const GaugeLine& g) {
        PanelPlacement& p = placements_[placementCount_++];
        p = PanelPlacement{};
        p.line = &g;
        if (g.skipped) return;
        PanelFileView<Host> files(host_, pending_);
        p.found = resolveGauge(files, folders_.at, folders_.count, g);
        if (p.found.found) {
            p.instance = libraries_.use(p.found, still_, error_);
            if (p.instance < 0) outOfMemory_ = true;
        }
        p.x = g.x;
        p.y = g.y;
        sizeAsLine(p);
    }

    void sizeAsLine(PanelPlacement& p) {
        p.hasW = p.line->hasW;
        p.hasH = p.line->hasH;
        p.w = p.line->w;
        p.h = p.line->h;
        placeRect(p);
    }

    // The rectangle of a placement at its place in units.
    void placeRect(PanelPlacement& p) {
        const Scale s = scale();
        const PanelInstance* in = p.instance >= 0 ? &libraries_.at(p.instance) : nullptr;
        if (in && !in->failed) {
            p.rect = placeGauge(p.x, p.y, p.hasW, p.w, p.hasH, p.h, in->width, in->height, s);
        } else if (in && in->stillPixels) {
            // A still gauge takes its size as a running one does: its root picture's.
            p.rect = placeGauge(p.x, p.y, p.hasW, p.w, p.hasH, p.h, in->stillWidth, in->stillHeight, s);
        } else {
            // A box of the size given, or of the default size in units.
            p.rect = placeGauge(p.x, p.y, true, p.hasW ? p.w : kBoxUnits, true, p.hasH ? p.h : kBoxUnits, kBoxUnits,
                                kBoxUnits, s);
        }
    }
    static int32_t bounded(int32_t v, int32_t low) { return v < low ? low : v > kFarOff ? kFarOff : v; }

    // A gauge that misbehaved while the panel ran: reported, its still
    // picture shown from now on.
    void failed(int i) {
        if (!libraries_.misbehavedNow(i, error_)) outOfMemory_ = true;
        Text t;
        emit(misbehaviourLine(t, view(), i));
    }

    void updateAll() {
        for (int i = 0; i < libraries_.count(); ++i)
            if (libraries_.running(i) && !libraries_.gauge(i).run(Routine::Update, 0)) failed(i);
    }

    void emit(const Text& t) { host_.line(t); }

    Host& host_;
    PanelConfig& config_;
    const PanelWindowConfig* window_ = nullptr;
    Text error_, backgroundWhy_;
    SearchFolders folders_;
    const PendingCopies* pending_ = nullptr;  // the files the edits bring, seen where they will be
    bool hasBackground_ = false, outOfMemory_ = false;
    int32_t width_ = 0, height_ = 0;
    Variables simulation_;
    PanelLibraries<Host, Gauge> libraries_{host_, simulation_};
    bool still_ = false, seeThrough_ = false, mouseAreas_ = false;
    PanelPlacement placements_[kMaxPlacements];
    int placementCount_ = 0;
};

}  // namespace panel
