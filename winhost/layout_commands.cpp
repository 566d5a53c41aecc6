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

// The panel when the window is in layout mode; null otherwise.
PanelEditing* inLayout(PreviewWindow& w) {
    PanelEditing* p = w.panel();
    return w.layoutMode && p && p->canLayout() ? p : nullptr;
}

// After an edit, whatever it did: the window shows the panel as it now reads,
// and a refusal or a failure is said in a message box.
void edited(PreviewWindow& w, bool ok) {
    rebuild(w);
    if (!ok) report(w, w.doc->failure());
}

// Remove and Add outside layout mode: only what to do instead.
void notInLayout(PreviewWindow& w) {
    MessageBeep(MB_OK);
    SetWindowTextA(w.status, "Gauges are added and removed in layout mode (View > Layout)");
}

bool save(PreviewWindow& w, PanelEditing& p) {
    const bool saved = p.save();
    edited(w, saved);
    return saved;
}

}  // namespace

// Edit > Copy gauge line: the picked gauge's line, as text on the clipboard.
void copyLine(PreviewWindow& w) {
    Text t;
    PanelEditing* p = inLayout(w);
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
    const bool copied = text && OpenClipboard(w.main) && EmptyClipboard() && SetClipboardData(CF_TEXT, memory);
    if (text) CloseClipboard();
    if (!copied) {
        if (memory) GlobalFree(memory);
        report(w, memory ? "Windows did not take the gauge line onto the clipboard"
                         : "the gauge line: there is no memory to copy it");
        return;
    }
    Text l;
    w.line(l.str("copied ").str(t.c_str()));
}

void removeGauge(PreviewWindow& w) {
    PanelEditing* p = inLayout(w);
    if (p)
        edited(w, p->removePicked());
    else
        notInLayout(w);
}

// Edit > Add gauge...: the library's gauge at the view's top-left corner.
void addByDialog(PreviewWindow& w) {
    PanelEditing* p = inLayout(w);
    if (!p) return notInLayout(w);
    char path[MAX_PATH];
    if (!askForFile(w.main, path, sizeof path, "Gauge libraries (*.gau)\0*.gau\0All files (*.*)\0*.*\0",
                    "Add a gauge to the panel"))
        return;
    edited(w, p->addGauge(path, toPicture(w.scrollX, w.zoom), toPicture(w.scrollY, w.zoom)));
}

// Every gauge drawn from its records, none of its code run, or running again:
// the window is read afresh and the log lists it.
void toggleStill(PreviewWindow& w) {
    PanelEditing* p = w.panel();
    if (!p || !p->canLayout()) {
        MessageBeep(MB_OK);
        return;
    }
    edited(w, p->setStillPictures(!p->stillPictures()));
    checkMenus(w);
}

// With a gauge (whose items are grayed) there is nothing to undo or redo: the
// window is only shown anew.
void undoEdit(PreviewWindow& w) {
    if (w.doc) edited(w, !w.panel() || w.panel()->undo());
}
void redoEdit(PreviewWindow& w) {
    if (w.doc) edited(w, !w.panel() || w.panel()->redo());
}

// The findings go to the log, in check's words; a panel with none says so there too.
void checkPanel(PreviewWindow& w) {
    PanelEditing* p = w.panel();
    if (p && !p->checkPanel()) report(w, w.doc->failure());
}

// check's safe fixes as one edit, undone with Ctrl+Z; with nothing to mend the box says so.
void fixPanel(PreviewWindow& w) {
    PanelEditing* p = w.panel();
    if (!p || !p->canLayout()) return (void)MessageBeep(MB_OK);
    edited(w, p->fixPanel());
}

void saveEdits(PreviewWindow& w) {
    PanelEditing* p = w.panel();
    if (p && p->unsaved()) save(w, *p);
}

bool dropInLayout(PreviewWindow& w, const char* path, POINT at) {
    PanelEditing* p = inLayout(w);
    if (!p || !panel::endsWithFolded(path, ".gau")) return false;
    MapWindowPoints(w.main, w.view, &at, 1);
    edited(w, p->addGauge(path, toPicture(at.x, w.zoom), toPicture(at.y, w.zoom)));
    return true;
}

bool mayLeave(PreviewWindow& w) {
    PanelEditing* p = w.panel();
    if (!p || !p->unsaved()) return true;
    Text question;
    question.str("Save the changes to ").str(p->fileName()).str("?");
    switch (MessageBoxA(w.main, question.c_str(), "gaugehost", MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return save(w, *p);
        case IDNO: return true;
        default: return false;
    }
}

void showLayoutStatus(PreviewWindow& w) {
    Text t;
    PanelEditing* p = w.panel();
    if (!p || !p->pickedLine(t))
        t.str("Layout: drag a gauge to move it, its corner handle to size it; Del removes it; drop a .gau to add one");
    SetWindowTextA(w.status, t.c_str());
}

}  // namespace preview
