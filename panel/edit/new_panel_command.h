// The new-panel command of both hosts, in the same words and statuses: a
// panel.cfg begun in a folder around one background picture, one main window
// whose units are the picture's pixels, so that a builder places gauges by
// the pixels of the picture they painted.
//
// Everything is decided before anything is written: the title, the folder,
// that no panel.cfg is there (case aside, as Windows sees names), that the
// picture is one the hosts show as a background (the rule of
// bitmap_header.h, in check's words), and that the folder holds no different
// file of the picture's name. Then the picture is copied (an identical one
// there, the picture itself among them, is left alone) and panel.cfg written,
// each through saveNew; a panel.cfg that cannot be written takes the copied
// picture back with it, so a refusal leaves the folder as it was.
//
// The host's files are InstallFiles (host_contracts.h).
#pragma once

#include "panel/basics/bitmap_header.h"
#include "panel/basics/code_page.h"
#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/basics/statuses.h"
#include "panel/config/gauge_lookup.h"
#include "panel/edit/panel_edit.h"
#include "panel/edit/panel_save.h"

namespace panel {

struct NewPanelRequest {
    const char* folder = "";       // absolute
    const char* picture = "";      // as the command line names it
    const char* title = nullptr;   // null: kDefaultTitle
    static constexpr const char* kDefaultTitle = "Main panel";
    ArgumentText arguments = ArgumentText::Ansi;  // how the host's command line hands over the title (code_page.h)
};

// The bytes of the new panel.cfg: the main window's title, and its section
// with the keys a main panel needs, each as the builder's guide says it.
// CR LF, as the simulator's own panels are written.
inline void newPanelText(const char* pictureName, Slice title, int32_t width, int32_t height, Text& out) {
    out.str("[Window Titles]\r\nWindow00=").str(title.p, title.n).str("\r\n\r\n[Window00]\r\n");
    out.str("file=").str(pictureName).str("\r\n");
    out.str("size_mm=").dec(width).ch(',').dec(height).str("\r\n");  // units: the picture's pixels
    out.str("position=7\r\n");                                         // the bottom centre, where a main panel sits
    out.str("visible=1\r\n");                                          // open when the aircraft is loaded
    out.str("ident=MAIN_PANEL\r\n");                                   // the window the simulator opens as the panel
}

template <InstallFiles Files, Lines Out>
int runNewPanel(Files& files, Out& out, const NewPanelRequest& r, Text& error) {
    Text why, t;
    const char* given = r.title ? r.title : NewPanelRequest::kDefaultTitle;
    // In the panel's code page, as the edit command writes a title (code_page.h).
    OwnedArray<char> title(makeArray<char>(lengthOf(given) + 1));
    if (!title) return error.str("there is no memory to read --title; nothing written"), kUnusableFile;
    if (!panelTextOf(r.arguments, given, title.get(), why)) {
        error.str("--title: ").str(why.c_str()).str("; nothing written");
        return kUnusableFile;
    }
    // Judged and written as the editor's --title judges and writes one: its blanks trimmed off.
    const Slice titleText = trim(Slice{title.get(), lengthOf(title.get())});
    if (!usableTitle(titleText, why)) {
        // Not echoed: a title of two lines would make the sentence two.
        error.str("--title: ").str(why.c_str()).str("; nothing written");
        return kUnusableFile;
    }
    // The folder, without a separator at its end, as answers name it.
    char folder[kMaxPathChars] = {};
    copyText(folder, sizeof folder, r.folder);
    trimEndSeparators(folder);
    // A folder that is not there is refused, not made: an aircraft's panel
    // folder already exists beside its aircraft.cfg, so a missing one is most
    // likely a mistyped name, and a panel made there is one the simulator
    // never finds.
    if (!files.isFolder(folder)) {
        error.str(folder).str(": there is no such folder; new-panel writes into a folder that exists; nothing written");
        return kUnusableFile;
    }
    char existing[kMaxPathChars] = {}, configPath[kSuffixedPathChars] = {};
    if (fileNamed(files, folder, "panel.cfg", existing, sizeof existing)) {
        files.join(folder, existing, configPath, sizeof configPath);
        error.str(configPath).str(" already exists; new-panel never writes over a panel; nothing written");
        return kUnusableFile;
    }
    files.join(folder, "panel.cfg", configPath, sizeof configPath);

    size_t size = 0;
    OwnedArray<char> picture(files.readAll(r.picture, size, why));
    if (!picture) {
        error.str(r.picture).str(": cannot be read (").str(why.c_str()).str("); nothing written");
        return kUnusableFile;
    }
    BitmapHeader h;
    const uint8_t* head = reinterpret_cast<const uint8_t*>(picture.get());
    // The hosts' own rule: a picture they cannot read, or one too large to show.
    if (const char* unreadable = unshowableBitmap(head, size, size, h); *unreadable) {
        error.str(r.picture).ch(' ').str(unreadable).str("; the hosts cannot show it as a background; nothing written");
        return kUnusableFile;
    }
    if (h.tooLarge()) {
        error.str(r.picture).str(": the picture is ").dec(h.width).ch('x').dec(h.height).str(" pixels, larger than ");
        error.dec(kMaxPanelPixels).ch('x').dec(kMaxPanelPixels).str("; nothing written");
        return kUnusableFile;
    }

    // The picture in the folder: its own name there, found case aside.
    const char* leaf = baseNameOf(r.picture);
    char inFolder[kMaxPathChars] = {}, target[kSuffixedPathChars] = {};
    const bool there = fileNamed(files, folder, leaf, inFolder, sizeof inFolder);
    files.join(folder, there ? inFolder : leaf, target, sizeof target);
    bool equal = false;
    if (there && !files.same(target, picture.get(), size, equal, why)) {
        error.str(target).str(": cannot be read (").str(why.c_str()).str("); nothing written");
        return kUnusableFile;
    }
    if (there && !equal) {
        error.str(target).str(" is a different file of the same name as ").str(r.picture).str("; nothing written");
        return kUnusableFile;
    }

    Text text;
    newPanelText(there ? inFolder : leaf, titleText, h.width, h.height, text);
    if (!there && !saveNew(files, target, picture.get(), size, error)) return kUnusableFile;
    if (!saveNew(files, configPath, text.c_str(), text.size(), error)) {
        if (!there && !files.remove(target, why))
            error.str(" (").str(target).str(" was copied and cannot be removed: ").str(why.c_str()).ch(')');
        return kUnusableFile;
    }
    if (there)
        out.line(t.str(inFolder).str(" is already in ").str(folder).str(", the same file"));
    else
        out.line(t.str("copied ").str(leaf).str(" into ").str(folder));
    t.clear();
    out.line(t.str("wrote panel.cfg in ").str(folder).str(": one window of ").dec(h.width).ch('x').dec(h.height)
                 .str(" units, the picture's pixels"));
    return kDone;
}

}  // namespace panel
