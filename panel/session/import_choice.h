// Window > Import window...'s list: another panel's windows, each by its
// title as the Window menu names a window ("Window NN" without one), and
// each one's still picture, drawn as `panel OTHER.cfg --window NN --still`
// draws it: every gauge from its library's records, none loaded, no code run.
//
// The pictures are drawn with a host of their own, not the session's: a host
// holds one background and one canvas, which are the shown window's. The
// list is read by WindowSession::importChoices, which says what refuses it.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/config/panel_alias.h"
#include "panel/config/panel_config.h"
#include "panel/edit/window_import.h"
#include "panel/run/panel_runner.h"

namespace panel {

template <class Host, class Gauge>
    requires PanelHost<Host, Gauge>
class ImportChoice {
public:
    using Runner = PanelRunner<Host, Gauge>;

    // `host` draws the still pictures; its lines are the runner's listing, which no log needs.
    explicit ImportChoice(Host& host) : host_(host) {}
    ~ImportChoice() { forget(); }
    ImportChoice(const ImportChoice&) = delete;
    ImportChoice& operator=(const ImportChoice&) = delete;

    // The other panel read (`path` absolute) as the import reads it
    // (OtherPanel, window_import.h); false with the reason, which names the
    // file, when it cannot be read as a panel or is the panel `target`.
    template <EditFiles Files>
    bool read(Files& files, const char* path, const char* target, Text& why) {
        forget();
        copyText(asked_, sizeof asked_, path);
        other_ = make<OtherPanel>();
        config_ = make<PanelConfig>();
        runner_ = other_ && config_ ? make<Runner>(host_, *config_) : nullptr;
        if (!runner_) return why.str(path).str(": there is no memory to read it"), false;
        if (!other_->read(files, path, path, target, why)) return false;
        // The runner reads the file again into the same record when a picture is drawn.
        if (!readPanelConfig(other_->text(), other_->length(), baseNameOf(other_->path()), *config_, why)) return false;
        count_ = config_->windowCount;
        for (int i = 0; i < count_; ++i) {
            const PanelWindowConfig& w = config_->windows[i];
            Text t;
            if (w.title.empty())
                t.str("Window ").twoDigits(w.number);
            else
                t.str(w.title.p, w.title.n);
            copyText(titles_[i], sizeof titles_[i], t.c_str());
        }
        return true;
    }

    int windowCount() const { return count_; }
    // The file as the builder chose it, and the panel its windows are of (an alias followed).
    const char* asked() const { return asked_; }
    const char* path() const { return other_ ? other_->path() : ""; }
    const char* title(int i) const { return titles_[i]; }

    // Window i's still picture: its pixels are the host's until it draws
    // again. No pixels, with the runner's sentence in error(), when it
    // cannot be drawn.
    Canvas still(int i) {
        if (!count_ || i < 0 || i >= count_) return Canvas{};
        PanelRequest r;
        r.configPath = other_->path();
        r.text = other_->text();
        r.length = other_->length();
        r.window = i;
        r.still = true;
        if (runner_->open(r) != 0) return Canvas{};
        return runner_->draw();
    }
    const char* error() const { return runner_ ? runner_->error() : ""; }

private:
    void forget() {
        unmake(runner_);
        unmake(config_);
        unmake(other_);
        runner_ = nullptr;
        config_ = nullptr;
        other_ = nullptr;
        count_ = 0;
    }

    Host& host_;
    OtherPanel* other_ = nullptr;  // the panel read, an alias followed
    char asked_[kJoinedPathChars] = {};
    char titles_[PanelConfig::kMaxWindows][kMaxTitleBytes + 1] = {};
    int count_ = 0;
    PanelConfig* config_ = nullptr;
    Runner* runner_ = nullptr;
};

}  // namespace panel
