// Layout mode's commands on a panel: copy the picked gauge's line, remove
// it, add a gauge (the Add dialog or a dropped library), undo and redo, and
// save every edit; and the question before unsaved edits would be lost.
// The edits themselves are the document's (the shared edited panel): here
// only what the builder chose and what the window shows of it.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include "winhost/preview_state.h"
#include "winhost/runtime.h"

using panel::Text;

namespace preview {
namespace {

// After an edit, whatever it did: the window shows the panel as it now reads,
// and a refusal or a failure is said in a message box.
// Remove and Add outside layout mode: only what to do instead.
void notInLayout(PreviewWindow& w) {
    MessageBeep(MB_OK);
    SetWindowTextA(w.status, "Gauges are added and removed in layout mode (View > Layout)");
}

bool save(PreviewWindow& w, PanelSession& p) {
    const bool saved = p.save();
    edited(w, p, saved);
    return saved;
}

// A library's gauge at a picture pixel, by the library's full path.
void add(PreviewWindow& w, PanelSession& p, const char* library, int32_t x, int32_t y) {
    char full[MAX_PATH] = {};
    fullPath(library, full, sizeof full);
    edited(w, p, p.add(full, x, y));
}

}  // namespace

// Edit > Copy gauge line: the picked gauge's line, as text on the clipboard.
void copyLine(PreviewWindow& w) {
    Text t;
    PanelSession* p = w.inLayout();
    if (!p || !p->pickedLine(t)) {
        MessageBeep(MB_OK);
        SetWindowTextA(w.status, "Pick a gauge in layout mode (View > Layout) to copy its line");
        return;
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, t.size() + 1);
    char* text = memory ? static_cast<char*>(GlobalLock(memory)) : nullptr;
    if (text) {
        panel::copyText(text, t.size() + 1, t.c_str());
        GlobalUnlock(memory);
    }
    const bool opened = text && OpenClipboard(w.main);
    const bool copied = opened && EmptyClipboard() && SetClipboardData(CF_TEXT, memory);
    if (opened) CloseClipboard();
    if (!copied) {
        if (memory) GlobalFree(memory);
        report(w, memory ? "Windows did not take the gauge line onto the clipboard"
                         : "the gauge line: there is no memory to copy it");
        return;
    }
    p->copied(t);
}

void removeGauge(PreviewWindow& w) {
    PanelSession* p = w.panel();
    const PanelSession::Taken t = p ? p->removeGauge() : PanelSession::Taken::NotLayout;
    if (t == PanelSession::Taken::NotLayout) return notInLayout(w);
    edited(w, *p, t == PanelSession::Taken::Edited);
}

// The gallery's Browse...: a library from any folder, its gauge at the view's top-left corner.
void addByDialog(PreviewWindow& w) {
    PanelSession* p = w.inLayout();
    if (!p) return notInLayout(w);
    char path[MAX_PATH];
    if (!askForFile(w.main, path, sizeof path,
                    {.filter = "Gauge libraries (*.gau)\0*.gau\0All files (*.*)\0*.*\0",
                     .title = "Add a gauge to the panel",
                     .keepsFolder = false}))
        return;
    add(w, *p, path, toPicture(w.scrollX, w.zoom), toPicture(w.scrollY, w.zoom));
}

// Every gauge drawn from its records, none of its code run, or running again:
// the window is read afresh and the log lists it.
void toggleStill(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (!p || !p->canLayout()) {
        MessageBeep(MB_OK);
        return;
    }
    edited(w, *p, p->setStillPictures(!p->stillPictures()));
    checkMenus(w);
}

// With a gauge (whose items are grayed) there is nothing to undo or redo: the
// window is only shown anew.
void undoEdit(PreviewWindow& w) {
    if (PanelSession* p = w.panel())
        edited(w, *p, p->undo());
    else if (w.doc)
        rebuild(w);
}
void redoEdit(PreviewWindow& w) {
    if (PanelSession* p = w.panel())
        edited(w, *p, p->redo());
    else if (w.doc)
        rebuild(w);
}

// The findings go to the log, in check's words; a panel with none says so there too.
void checkPanel(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (p && !p->check()) report(w, p->failure());
}

// check's safe fixes as one edit, undone with Ctrl+Z; with nothing to mend the box says so.
void fixPanel(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (!p || !p->canLayout()) return (void)MessageBeep(MB_OK);
    edited(w, *p, p->fix());
}

void saveEdits(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (p && p->unsaved()) save(w, *p);
}

bool dropInLayout(PreviewWindow& w, const char* path, POINT at) {
    PanelSession* p = w.inLayout();
    if (!p || !panel::endsWithFolded(path, ".gau")) return false;
    MapWindowPoints(w.main, w.view, &at, 1);
    add(w, *p, path, toPicture(at.x, w.zoom), toPicture(at.y, w.zoom));
    return true;
}

bool mayLeave(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (!p || !p->unsaved()) return true;
    Text question;
    p->saveQuestion(question);
    switch (MessageBoxA(w.main, question.c_str(), "gaugehost", MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return save(w, *p);
        case IDNO: return true;
        default: return false;
    }
}

}  // namespace preview
