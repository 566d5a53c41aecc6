// Edit > Add gauge...'s gallery, alike wherever it runs: every library the
// panel can reach (the folders its gauge lines are looked for in, as the
// hosts look: the shelf of gauge_shelf.h), each an item with its name and
// still face, a library of several gauges an item a gauge; a filter; the
// selected item's facts; a mark on a library already placed in the panel;
// and what Place hands the window session to place, as one edit
// (WindowSession::place).
//
// A folder of a thousand libraries must open at once, so the items are made
// from the folders' listings alone: no library is read until its item is
// first drawn (face()) or selected (details(), placement()). Reading one
// reads its gauges' names too: a library found to hold several gauges then
// becomes an item a gauge, the later ones after the first, and grew() says
// the items changed. The faces are kept, scaled into a box of kFace pixels,
// so an item scrolled back into view is not read again.
//
// The marks count the gauge lines of this panel as now edited (every
// window, the libraries added but not yet copied among them) that mean each
// library by the hosts' rules (meantLibrary). The panel's lines read only the
// libraries they name, never the whole shelf.
#pragma once

#include "panel/basics/grown.h"
#include "panel/check/gauge_shelf.h"
#include "panel/edit/copy_name.h"
#include "panel/edit/install_command.h"
#include "panel/edit/panel_file_view.h"
#include "panel/run/panel_view.h"

namespace panel {

struct GalleryItem {
    int library = 0;  // on the shelf
    int gauge = 0;    // among the library's gauges; 0 until it is read
};

// An item's face, its library's still picture scaled into a box of kFace
// pixels, its sides kept in proportion (a smaller one keeps its size).
struct GalleryFace {
    static constexpr int32_t kFace = 64;
    const uint32_t* pixels = nullptr;  // null: the library has no face (or, later gauges, none of their own)
    int32_t width = 0, height = 0;
};

// What Place hands the session: the library, the gauge, and the copy's file
// name when it is placed again as a copy ("" for the library itself).
struct GalleryPlacement {
    char library[kJoinedPathChars] = {};
    char gauge[kGaugeNameChars] = {};
    char as[kMaxPathChars] = {};
};

namespace detail {

inline bool containsFolded(const char* s, const char* part) {
    if (!*part) return true;
    for (; *s; ++s) {
        size_t i = 0;
        while (part[i] && s[i] && foldCase(s[i]) == foldCase(part[i])) ++i;
        if (!part[i]) return true;
    }
    return false;
}

}  // namespace detail

// The host reads folders and files as the gauges listing does (FindingFiles
// and FolderEntries, asked of the constructor so that naming the class costs
// a host nothing it does not use).
template <class Host>
class GaugeGallery {
public:
    explicit GaugeGallery(Host& host) requires FindingFiles<Host> && FolderEntries<Host> : host_(host) {}
    ~GaugeGallery() {
        if (marks_)
            for (int i = 0; i < shelf_.count(); ++i) releaseMemory(marks_[i].face);
        releaseMemory(marks_);
        releaseMemory(shown_);
    }
    GaugeGallery(const GaugeGallery&) = delete;
    GaugeGallery& operator=(const GaugeGallery&) = delete;

    // The libraries `panel` can reach, an item each in name order, none of
    // them read; the marks from its text. False with the sentence when there
    // is no memory, or the text cannot be read.
    bool open(const PanelRequest& panel, Text& error) {
        copyText(configPath_, sizeof configPath_, panel.configPath);
        text_ = panel.text;
        length_ = panel.length;
        pending_ = panel.pending;
        chooseFolders(host_, panel.configPath, panel.gaugesFolder, folders_);
        if (!shelfOfPanel(host_, panel.configPath, panel.gaugesFolder, shelf_, error)) return false;
        const int n = shelf_.count();
        marks_ = makeArray<LibraryMarks>(size_t(n) + 1);
        if (!marks_) return noMemory(error, "list its libraries");
        for (int i = 0; i <= n; ++i) marks_[i] = LibraryMarks{};
        for (int i = 0; i < n; ++i) {
            GalleryItem* item = items_.add();
            if (!item) return noMemory(error, "list its libraries");
            item->library = shelf_.ordered(i);
        }
        return mark(panel, error) && setFilter("", error);
    }

    // The items whose library's file name holds `words`, case aside ("" all of them).
    bool setFilter(const char* words, Text& error) {
        copyText(filter_, sizeof filter_, words);
        return refilter(error);
    }
    int count() const { return shownCount_; }
    int libraryCount() const { return shelf_.count(); }
    const GalleryItem& item(int i) const { return items_.at(shown_[i]); }
    const ShelfLibrary& library(int i) const { return shelf_.at(item(i).library); }
    // Whether reading a library made items of its later gauges since last asked.
    bool grew() {
        const bool g = grew_;
        grew_ = false;
        return g;
    }

    // The item's words in the list: the file name, and a gauge's name once
    // the library is found to hold several.
    void name(int i, Text& t) const {
        const ShelfLibrary& l = library(i);
        t.str(baseNameOf(l.path));
        if (l.state == ShelfLibrary::State::Gauge && l.names.count > 1) t.str(": ").str(l.names.at[item(i).gauge]);
    }
    // The gauge lines of this panel that mean the item's library; placed when any.
    int uses(int i) const { return marks_[item(i).library].uses; }
    bool placed(int i) const { return uses(i) > 0; }

    // The item's face, its library read the first time it is asked. False
    // only when there is no memory (the sentence in `error`).
    bool face(int i, GalleryFace& f, Text& error) {
        f = GalleryFace{};
        const int k = item(i).library;
        if (!read(k, error)) return false;
        if (item(i).gauge == 0 && marks_[k].face) {
            f.pixels = marks_[k].face;
            f.width = marks_[k].width;
            f.height = marks_[k].height;
        }
        return true;
    }

    // The details under the list: where the library is, its natural size,
    // its gauges, and how many of this panel's gauge lines use it.
    bool details(int i, Text& t, Text& error) {
        if (!read(item(i).library, error)) return false;
        const ShelfLibrary& l = library(i);
        t.str(baseNameOf(l.path)).str(", in ").str(folderLabel(l.folder)).str(": ");
        if (l.state != ShelfLibrary::State::Gauge) return t.str(l.why).str("."), true;
        if (l.face)
            t.dec(l.width).str(" x ").dec(l.height).str(" pixels at its natural size");
        else
            t.str("no still face (").str(l.why).ch(')');
        t.str("; ").str(l.names.count > 1 ? "its gauges " : "its gauge ");
        for (int g = 0; g < l.names.count; ++g) t.str(g ? ", " : "").ch('"').str(l.names.at[g]).ch('"');
        if (l.names.more) t.str(" and more");
        if (l.names.count > 1) t.str(" (the hosts run and draw the first)");
        const int n = uses(i);
        if (n == 0) return t.str("; not in this panel yet."), true;
        t.str("; in this panel on ").dec(n).str(n == 1 ? " gauge line." : " gauge lines.");
        return true;
    }

    // The question Place asks first when the library is placed already: a
    // copy under the name copy_name.h's rule gives, made where install copies
    // a library (the folder searched first), or the library itself again.
    // False when there is no question: place it as it is.
    bool placeQuestion(int i, Text& q) const {
        if (!placed(i)) return false;
        char copy[kMaxPathChars] = {};
        Text why;
        q.str(baseNameOf(library(i).path)).str(" is placed in this panel already. ");
        if (!copyName(item(i).library, copy, sizeof copy, why))
            return q.str("No copy of it can be named (").str(why.c_str()).str("). No places the library itself again."), true;
        q.str("Place a copy of it, ")
            .str(copy)
            .str(", made in ")
            .str(folders_.count ? folders_.at[0].label : "the panel folder")
            .str(" when the panel is saved (as install --as makes one)? No places the library itself again.");
        return true;
    }

    // What Place hands the session for the item: the library and its gauge,
    // and with `asCopy` the copy's file name. False, with the sentence, when
    // the file holds no gauge the hosts can place or there is no memory.
    bool placement(int i, bool asCopy, GalleryPlacement& p, Text& error) {
        if (!read(item(i).library, error)) return false;
        const ShelfLibrary& l = library(i);
        if (l.state != ShelfLibrary::State::Gauge) {
            error.str(l.path).str(": ").str(l.why).str("; nothing added");
            return false;
        }
        copyText(p.library, sizeof p.library, l.path);
        copyText(p.gauge, sizeof p.gauge, l.names.at[item(i).gauge]);
        p.as[0] = 0;
        if (asCopy && !copyName(item(i).library, p.as, sizeof p.as, error)) {
            error.str("; nothing added");
            return false;
        }
        return true;
    }

private:
    bool noMemory(Text& error, const char* what) {
        error.str(baseNameOf(configPath_)).str(": there is no memory to ").str(what);
        return false;
    }
    // A folder in the lookup's words ("the simulator's Gauges folder", ...).
    const char* folderLabel(int folder) const {
        const char* path = shelf_.folder(folder).path;
        for (int i = 0; i < folders_.count; ++i)
            if (sameText(path, folders_.at[i].path)) return folders_.at[i].label;
        return path;
    }

    // The name of a copy of library k, by the one rule of copy_name.h: in
    // the folder install copies a library into, as the panel is now edited.
    // False with the sentence when none is free or there is no memory.
    bool copyName(int k, char* out, size_t capacity, Text& error) const {
        const char* path = shelf_.at(k).path;
        Owned<PanelConfig> config(make<PanelConfig>());
        Text why;
        if (!config) return error.str(baseNameOf(configPath_)).str(": there is no memory to read it"), false;
        if (!readPanelConfig(text_, length_, baseNameOf(configPath_), *config, why)) return error.str(why.c_str()), false;
        PanelFileView<Host, GaugeShelf> files(host_, pending_, &shelf_);
        size_t size = 0;
        OwnedArray<char> bytes(files.readAll(path, size, why));
        if (!bytes) return error.str(path).str(": cannot be read (").str(why.c_str()).ch(')'), false;
        CopyNameRequest r;
        r.folder = folders_.count ? folders_.at[0].path : folders_.panel;
        r.name = baseNameOf(path);
        r.bytes = bytes.get();
        r.size = size;
        r.panel = config.get();
        CopyName chosen;
        if (chooseCopyName(files, r, chosen, error) != CopyNameFound::Chosen) return false;
        copyText(out, capacity, chosen.name);
        return true;
    }

    // Each gauge line of every window, counted under the library it means.
    bool mark(const PanelRequest& panel, Text& error) {
        auto config = make<PanelConfig>();
        if (!config) return noMemory(error, "read it");
        Text why;
        if (!readPanelConfig(panel.text, panel.length, baseNameOf(panel.configPath), *config, why)) {
            unmake(config);
            error.str(why.c_str());
            return false;
        }
        PanelFileView<Host, GaugeShelf> files(host_, panel.pending, &shelf_);
        for (int w = 0; w < config->windowCount; ++w)
            for (int g = 0; g < config->windows[w].gaugeCount; ++g) {
                char path[kJoinedPathChars] = {};
                if (!meantLibrary(files, folders_, config->windows[w].gauges[g], path, sizeof path)) continue;
                const int k = shelf_.find(path);
                if (k >= 0) ++marks_[k].uses;
            }
        unmake(config);
        return true;
    }

    bool refilter(Text& error) {
        int* shown = makeArray<int>(size_t(items_.count()) + 1);
        if (!shown) return noMemory(error, "list its libraries");
        int n = 0;
        for (int i = 0; i < items_.count(); ++i)
            if (detail::containsFolded(baseNameOf(shelf_.at(items_.at(i).library).path), filter_)) shown[n++] = i;
        releaseMemory(shown_);
        shown_ = shown;
        shownCount_ = n;
        return true;
    }

    // Library k read from its bytes once: its face scaled and kept, and an
    // item for each later gauge after its first. Nothing kept when there is no memory.
    bool read(int k, Text& error) {
        ShelfLibrary& l = shelf_.at(k);
        if (l.state != ShelfLibrary::State::Unread) return true;
        StillPicture still;
        auto undo = [&](const char* what) {
            releaseMemory(marks_[k].face);
            marks_[k].face = nullptr;
            l = unreadCopy(l);
            if (what) error.str(l.shown).str(": there is no memory to ").str(what);
            return false;
        };
        if (!readShelfLibrary(host_, l, &still, error)) return undo(nullptr);
        if (l.face && !scaleFace(k, still)) return undo("draw its face");
        const int more = l.state == ShelfLibrary::State::Gauge ? l.names.count - 1 : 0;
        if (more <= 0) return true;
        const int before = items_.count();
        for (int m = 0; m < more; ++m)
            if (!items_.add()) {
                items_.cut(before);
                return undo("list its gauges");
            }
        int at = 0;
        while (items_.at(at).library != k) ++at;
        for (int i = before - 1; i > at; --i) items_.at(i + more) = items_.at(i);
        for (int m = 1; m <= more; ++m) items_.at(at + m) = GalleryItem{k, m};
        grew_ = true;
        if (refilter(error)) return true;
        for (int i = at + 1; i + more < items_.count(); ++i) items_.at(i) = items_.at(i + more);  // as it was
        items_.cut(before);
        return undo(nullptr);
    }

    // The shelf's library as it was before it was read: its place and name.
    static ShelfLibrary unreadCopy(const ShelfLibrary& l) {
        ShelfLibrary u;
        copyText(u.path, sizeof u.path, l.path);
        copyText(u.shown, sizeof u.shown, l.shown);
        u.folder = l.folder;
        u.bytes = l.bytes;
        return u;
    }

    bool scaleFace(int k, const StillPicture& still) {
        int32_t w = still.width, h = still.height;
        constexpr int32_t kBox = GalleryFace::kFace;
        if (w > kBox || h > kBox) {
            const int32_t longer = w >= h ? w : h;
            w = int32_t(int64_t(w) * kBox / longer);
            h = int32_t(int64_t(h) * kBox / longer);
            if (w < 1) w = 1;
            if (h < 1) h = 1;
        }
        LibraryMarks& m = marks_[k];
        m.face = makeArray<uint32_t>(size_t(w) * size_t(h));
        if (!m.face) return false;
        Canvas c{m.face, w, h};
        stretchInto(c, PanelRect{0, 0, w, h}, still.pixels, still.width, still.height);
        m.width = w;
        m.height = h;
        return true;
    }

    Host& host_;
    GaugeShelf shelf_;
    SearchFolders folders_;  // where the panel's gauge lines are looked for, in order
    Grown<GalleryItem> items_;
    // What the gallery keeps of each library on the shelf, by its place there.
    struct LibraryMarks {
        uint32_t* face = nullptr;  // scaled into the box, once read; null: none (yet)
        int32_t width = 0, height = 0;
        int uses = 0;  // the panel's gauge lines that mean it
    };
    LibraryMarks* marks_ = nullptr;
    int* shown_ = nullptr;  // the items the filter lets through, by their place among items_
    int shownCount_ = 0;
    bool grew_ = false;
    char filter_[kMaxPathChars] = {};
    char configPath_[kJoinedPathChars] = {};
    // The panel as opened: the gallery is open while that text is shown, before any edit of it.
    const char* text_ = "";
    size_t length_ = 0;
    const PendingCopies* pending_ = nullptr;  // the files waiting for the save, seen where they will be
};

}  // namespace panel
