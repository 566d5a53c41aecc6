// The libraries of a shown panel: each loaded once, however often its gauge
// is placed, and run as the simulator runs it; or, when it cannot run (no
// Linkage, a service no host of ours offers, a fault, a runaway) or the
// builder asked for still pictures, its still picture read from its bytes
// (still_picture.h), so the panel shows the gauge's face instead of a box.
// A still library's code never runs: with still pictures asked for, none is
// even loaded.
//
// The host and its gauges: PanelHost, in host_contracts.h.
#pragma once

#include "panel/run/batch_runner.h"
#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/run/panel_listing.h"
#include "panel/run/panel_view.h"
#include "panel/still/still_picture.h"

namespace panel {

template <class Host, class Gauge>
    requires PanelHost<Host, Gauge>
class PanelLibraries {
public:
    static constexpr int kMax = PanelWindowConfig::kMaxGauges;

    PanelLibraries(Host& host, Variables& simulation) : host_(host), simulation_(simulation) {}
    ~PanelLibraries() { closeAll(); }
    PanelLibraries(const PanelLibraries&) = delete;
    PanelLibraries& operator=(const PanelLibraries&) = delete;

    int count() const { return count_; }
    const PanelInstance* instances() const { return instances_; }
    const PanelInstance& at(int i) const { return instances_[i]; }
    Gauge& gauge(int i) { return *gauges_[i]; }
    bool running(int i) const { return !instances_[i].failed; }
    bool misbehaved() const { return misbehaved_; }

    // The library of a found gauge line, loaded (or read still) the first
    // time a line names it. -1 with the sentence in `error` when there is no
    // memory for it: the panel cannot be shown as written.
    int use(const Resolution& r, bool still, Text& error) {
        for (int i = 0; i < count_; ++i)
            if (sameFolded(instances_[i].path, r.path)) return i;
        Gauge* gauge = still ? nullptr : host_.newGauge();
        if (!still && !gauge) {
            error.str(r.fileName).str(": there is no memory to load it");
            return -1;
        }
        const int i = count_++;
        PanelInstance& in = instances_[i];
        in = PanelInstance{};
        copyText(in.path, sizeof in.path, r.path);
        copyText(in.name, sizeof in.name, r.gaugeName);
        gauges_[i] = gauge;
        if (still) {
            in.failed = in.stillAsked = true;
            return readStill(i, r.fileName, error) ? i : -1;
        }
        Case c;
        copyText(c.path, sizeof c.path, r.path);
        Gauge& g = *gauge;
        PictureFacts facts;
        if (!g.load(c)) return unusable(i, r.fileName, error);
        g.useSimulation(&simulation_);
        g.setSendEventResult(kSendEventResult);
        g.bind();
        if (!g.attach() || !g.run(Routine::Install, 0) || !g.run(Routine::Initialize, 0) ||
            !g.run(Routine::Update, 0) || !g.draw(facts, nullptr))
            return unusable(i, r.fileName, error);
        in.width = facts.width;
        in.height = facts.height;
        return i;
    }

    // The libraries no placement uses, freed; the others keep their order.
    void freeUnused(PanelPlacement* placements, int placementCount) {
        int kept = 0;
        for (int i = 0; i < count_; ++i) {
            bool used = false;
            for (int k = 0; k < placementCount && !used; ++k) used = placements[k].instance == i;
            if (!used) {
                release(i);
                continue;
            }
            for (int k = 0; k < placementCount; ++k)
                if (placements[k].instance == i) placements[k].instance = kept;
            if (kept != i) {
                instances_[kept] = instances_[i];
                gauges_[kept] = gauges_[i];
            }
            ++kept;
        }
        count_ = kept;
    }

    void closeAll() {
        for (int i = 0; i < count_; ++i) release(i);
        count_ = 0;
        misbehaved_ = false;
    }

    // A gauge that misbehaved while the panel ran: it runs no more, and its
    // still picture stands in for it. False when there is no memory for that
    // picture (the sentence in `error`).
    bool misbehavedNow(int i, Text& error) {
        PanelInstance& in = instances_[i];
        in.failed = true;
        in.drawn = false;
        misbehaved_ = in.misbehaved = true;
        copyText(in.why, sizeof in.why, withoutPath(gauges_[i]->error(), in.path));
        return readStill(i, baseNameOf(in.path), error);
    }

    // Draws every running gauge; calls failed(i) for one that misbehaves.
    template <class Failed>
    void drawAll(Failed failed) {
        for (int i = 0; i < count_; ++i) {
            PanelInstance& in = instances_[i];
            PictureFacts facts;
            in.drawn = !in.failed && gauges_[i]->draw(facts, nullptr);
            if (!in.failed && !in.drawn) failed(i);
        }
    }

    // What a library's placements show: its last drawing, its still picture,
    // or null for a box.
    const uint32_t* picture(int i, int32_t& w, int32_t& h) {
        const PanelInstance& in = instances_[i];
        if (in.drawn) return gauges_[i]->pixels(w, h);
        w = in.stillWidth;
        h = in.stillHeight;
        return in.stillPixels;
    }

private:
    // A library that failed while it was loaded and placed: listed with its
    // sentence, and shown still when its bytes allow.
    int unusable(int i, const char* fileName, Text& error) {
        PanelInstance& in = instances_[i];
        in.failed = true;
        copyText(in.why, sizeof in.why, withoutPath(gauges_[i]->error(), in.path));
        if (gauges_[i]->faulted()) misbehaved_ = in.misbehaved = true;
        return readStill(i, fileName, error) ? i : -1;
    }

    // The still picture from the library's bytes. A file that gives none is
    // listed with the reason and boxed; only a want of memory is false.
    bool readStill(int i, const char* fileName, Text& error) {
        PanelInstance& in = instances_[i];
        Text why;
        size_t length = 0;
        OwnedArray<char> bytes(host_.readAll(in.path, length, why));
        StillPicture still;
        int leftOut = 0;
        if (bytes && stillPictureOf(reinterpret_cast<const uint8_t*>(bytes.get()), length, still, leftOut, why)) {
            in.stillPixels = still.pixels;
            still.pixels = nullptr;
            in.stillWidth = still.width;
            in.stillHeight = still.height;
            in.stillLeftOut = leftOut;
            return true;
        }
        if (still.outOfMemory || (!bytes && startsWith(why.c_str(), "there is no memory"))) {
            error.str(fileName).str(": ").str(why.c_str());
            return false;
        }
        copyText(in.stillWhy, sizeof in.stillWhy, why.c_str());
        return true;
    }

    static bool startsWith(const char* s, const char* head) {
        for (; *head; ++s, ++head)
            if (*s != *head) return false;
        return true;
    }

    // A library's end: killed, unless it failed already, and freed.
    void release(int i) {
        if (gauges_[i] && !instances_[i].failed) gauges_[i]->run(Routine::Kill, 0);
        if (gauges_[i]) host_.deleteGauge(gauges_[i]);
        releaseMemory(instances_[i].stillPixels);
        instances_[i].stillPixels = nullptr;
        gauges_[i] = nullptr;
    }

    Host& host_;
    Variables& simulation_;
    bool misbehaved_ = false;
    Gauge* gauges_[kMax] = {};  // each beside its instance, of the same index; none for a still one
    PanelInstance instances_[kMax];
    int count_ = 0;
};

}  // namespace panel
