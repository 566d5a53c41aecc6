// The Window menu's actions on a panel: a new window, the shown window's
// properties, its removal. The dialogs are built in memory
// (dialog_template.h). Every change the builder
// makes is an edit of the document's panel, so it is undone, redone and
// saved with the others; the editor's refusal comes back in a message box.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include "winhost/dialog_template.h"
#include "winhost/preview_state.h"
#include "winhost/preview_window.h"

using panel::Text;

namespace preview {
namespace {

// The dialog's fields as the edit controls hold them: the session's fields
// (panel::WindowProperties) in and out.
struct Properties {
    char title[256] = {}, file[256] = {}, size[64] = {}, ident[64] = {};
    int position = -1, visible = -1;
    const char* panelPath = "";

    void from(const panel::WindowProperties& p) {
        panel::copyText(title, sizeof title, p.title.c_str());
        panel::copyText(file, sizeof file, p.file.c_str());
        panel::copyText(size, sizeof size, p.size.c_str());
        panel::copyText(ident, sizeof ident, p.ident.c_str());
        position = p.position;
        visible = p.visible;
    }
    void to(panel::WindowProperties& p) const {
        p.title.str(title);
        p.file.str(file);
        p.size.str(size);
        p.ident.str(ident);
        p.position = position;
        p.visible = visible;
    }
};

// Browse: a .bmp beside panel.cfg, where the simulator looks for it; its
// file name is what file= holds.
void browse(HWND dialog, const Properties& p) {
    char folder[MAX_PATH] = {}, path[MAX_PATH] = {};
    panel::copyText(folder, sizeof folder, p.panelPath);
    const size_t cut = size_t(panel::baseNameOf(folder) - folder);
    folder[cut ? cut - 1 : 0] = 0;
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = "Bitmaps (*.bmp)\0*.bmp\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = "The window's background, beside the panel file";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameA(&ofn)) return;
    const char* name = panel::baseNameOf(path);
    path[name > path ? name - path - 1 : 0] = 0;
    if (!panel::sameFolded(path, folder)) {
        MessageBoxA(dialog, "The simulator reads a window's background from the panel file's own folder; copy the "
                            "bitmap there first.", "gaugehost", MB_OK | MB_ICONINFORMATION);
        return;
    }
    SetDlgItemTextA(dialog, kIdFieldFile, name);
}

INT_PTR CALLBACK propertiesProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    auto* p = reinterpret_cast<Properties*>(GetWindowLongA(dialog, DWL_USER));
    switch (message) {
        case WM_INITDIALOG:
            p = reinterpret_cast<Properties*>(lp);
            SetWindowLongA(dialog, DWL_USER, LONG(lp));
            SetDlgItemTextA(dialog, kIdFieldTitle, p->title);
            SetDlgItemTextA(dialog, kIdFieldFile, p->file);
            SetDlgItemTextA(dialog, kIdFieldSize, p->size);
            SetDlgItemTextA(dialog, kIdFieldIdent, p->ident);
            if (p->position >= 0) CheckDlgButton(dialog, kIdFieldPositionFirst + p->position, BST_CHECKED);
            CheckDlgButton(dialog, kIdFieldVisible, p->visible < 0 ? BST_INDETERMINATE : p->visible ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case kIdFieldBrowse: browse(dialog, *p); return TRUE;
                case IDOK:
                    GetDlgItemTextA(dialog, kIdFieldTitle, p->title, sizeof p->title);
                    GetDlgItemTextA(dialog, kIdFieldFile, p->file, sizeof p->file);
                    GetDlgItemTextA(dialog, kIdFieldSize, p->size, sizeof p->size);
                    GetDlgItemTextA(dialog, kIdFieldIdent, p->ident, sizeof p->ident);
                    for (int i = 0; i < 9; ++i)
                        if (IsDlgButtonChecked(dialog, kIdFieldPositionFirst + i) == BST_CHECKED) p->position = i;
                    {
                        const UINT v = IsDlgButtonChecked(dialog, kIdFieldVisible);
                        p->visible = v == BST_INDETERMINATE ? -1 : v == BST_CHECKED ? 1 : 0;
                    }
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

// The title alone, for a new window.
INT_PTR CALLBACK titleProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    auto* title = reinterpret_cast<char*>(GetWindowLongA(dialog, DWL_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongA(dialog, DWL_USER, LONG(lp));
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wp) == IDOK) GetDlgItemTextA(dialog, kIdFieldTitle, title, 256);
    if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dialog, LOWORD(wp));
    return TRUE;
}

void afterEdit(PreviewWindow& w, PanelSession& p, bool ok) {
    rebuild(w);
    if (!ok) report(w, p.failure());
}

}  // namespace

void newWindow(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (!p || !p->canLayout()) return (void)MessageBeep(MB_OK);
    Template t(kNewWindowCaption, 252, 62);
    t.label(7, 7, 238, "Title: its name in the simulator's Views menu ([Window Titles]).");
    t.field(kIdFieldTitle, 7, 20, 238);
    t.okCancel(41);
    char title[256] = {};
    if (DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.get(), w.main, titleProc, LPARAM(title)) != IDOK) return;
    afterEdit(w, *p, p->addWindow(title));
}

// Several changes made at once are several edits, as the session makes them
// from the fields as they were and as the builder left them.
void windowProperties(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (!p || !p->canLayout()) return (void)MessageBeep(MB_OK);
    panel::WindowProperties was, now;
    p->properties(was);
    Properties fields;
    fields.from(was);
    fields.panelPath = p->path();

    Template t(kPropertiesCaption, 252, 236);
    t.label(7, 5, 60, "Title");
    t.field(kIdFieldTitle, 70, 3, 175);
    t.label(70, 16, 175, "Its name in the Views menu.");
    t.label(7, 31, 60, "Background");
    t.field(kIdFieldFile, 70, 29, 120);
    t.item(kButton, BS_PUSHBUTTON | WS_TABSTOP, kIdFieldBrowse, 195, 28, 50, 14, "Browse...");
    t.label(70, 43, 175, "file=: a .bmp beside panel.cfg, drawn behind the gauges.");
    t.label(7, 58, 60, "Size");
    t.field(kIdFieldSize, 70, 56, 60);
    t.label(70, 70, 175, "size_mm=W[,H]: the units gauges are placed in.");
    t.label(7, 85, 60, "Position");
    for (int i = 0; i < 9; ++i)
        t.item(kButton, BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), kIdFieldPositionFirst + i, short(70 + 20 * (i % 3)),
               short(85 + 12 * (i / 3)), 12, 10);
    t.label(140, 85, 105, "position=: where on the screen it sits (window_pos= wins).");
    t.item(kButton, BS_AUTO3STATE | WS_TABSTOP | WS_GROUP, kIdFieldVisible, 7, 126, 238, 10, "Visible");
    t.label(70, 138, 175, "visible=: 0 keeps a pop-up hidden until opened; gray: not written.");
    t.label(7, 153, 60, "Ident");
    t.field(kIdFieldIdent, 70, 151, 120);
    t.label(70, 165, 175, "ident=: the number or name gauges and keys open it by; one a window.");
    t.label(7, 185, 238, "Each change is an edit of the file: undo it with Ctrl+Z, save with Ctrl+S.");
    t.okCancel(212);
    if (DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.get(), w.main, propertiesProc, LPARAM(&fields)) != IDOK) return;
    fields.to(now);
    afterEdit(w, *p, p->applyProperties(was, now));
}

// Never window 00 (its item is grayed; the editor says why all the same),
// and only once the builder says yes: the window's gauges go with it.
void removeShownWindow(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (!p || !p->canLayout()) return (void)MessageBeep(MB_OK);
    Text question;
    p->removeQuestion(question);
    if (p->shownWindow() > 0 && MessageBoxA(w.main, question.c_str(), "gaugehost", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    afterEdit(w, *p, p->removeWindow());
}

}  // namespace preview
