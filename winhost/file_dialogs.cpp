// The common file dialog of Windows 95, set up once for every Open and
// Browse... of the window, and File > New panel... (a picture and a folder,
// the panel written as new-panel writes it, then opened with the gauges the
// window was started with). What is written or refused is the shared code's
// (panel/session/new_panel_window.h); here only the dialogs. The dialog holds
// its paths in fields with a Browse... button beside them.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include "panel/session/new_panel_window.h"
#include "winhost/dialog_template.h"
#include "winhost/preview_state.h"
#include "winhost/preview_window.h"

using panel::Text;

namespace preview {

bool askForFile(HWND owner, char* path, size_t capacity, const FileQuestion& q) {
    panel::copyText(path, capacity, q.suggested);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = q.filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = DWORD(capacity);
    ofn.lpstrInitialDir = q.folder;
    ofn.lpstrTitle = q.title;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | (q.keepsFolder ? OFN_NOCHANGEDIR : 0) |
                (q.saving ? 0 : OFN_FILEMUSTEXIST);
    return (q.saving ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)) != 0;
}

bool browseInto(HWND dialog, int field, const FileQuestion& q) {
    char path[MAX_PATH] = {};
    if (!askForFile(dialog, path, sizeof path, q)) return false;
    // Saving names panel.cfg in the folder wanted: the field holds the folder.
    const size_t name = size_t(panel::baseNameOf(path) - path);
    if (q.saving && name > 0) path[name - 1] = 0;
    SetDlgItemTextA(dialog, field, path);
    return true;
}

namespace {

// The new panel's fields.
struct NewPanel {
    char picture[MAX_PATH] = {}, folder[MAX_PATH] = {}, title[256] = {};
};

INT_PTR CALLBACK newPanelProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    auto* p = reinterpret_cast<NewPanel*>(GetWindowLongA(dialog, DWL_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongA(dialog, DWL_USER, LONG(lp));
        SetDlgItemTextA(dialog, kIdFieldTitle, panel::NewPanelRequest::kDefaultTitle);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wp)) {
        case kIdFieldBrowse:
            browseInto(dialog, kIdFieldPicture, {.filter = "Bitmaps (*.bmp)\0*.bmp\0", .title = "The panel's background picture"});
            return TRUE;
        case kIdFieldBrowseFolder:
            browseInto(dialog, kIdFieldFolder,
                       {.filter = "Panel configurations (*.cfg)\0*.cfg\0",
                        .title = "panel.cfg in the panel's folder",
                        .suggested = "panel.cfg",
                        .saving = true});
            return TRUE;
        case IDOK:
            GetDlgItemTextA(dialog, kIdFieldPicture, p->picture, sizeof p->picture);
            GetDlgItemTextA(dialog, kIdFieldFolder, p->folder, sizeof p->folder);
            GetDlgItemTextA(dialog, kIdFieldTitle, p->title, sizeof p->title);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    }
    return FALSE;
}

}  // namespace

// Written first, then opened: the question about unsaved edits comes before anything is written.
void newPanelByDialog(PreviewWindow& w) {
    Template t(kNewPanelCaption, 252, 104);
    t.label(7, 7, 40, "Picture");
    t.field(kIdFieldPicture, 50, 5, 140);
    t.item(kButton, BS_PUSHBUTTON | WS_TABSTOP, kIdFieldBrowse, 195, 4, 50, 14, "Browse...");
    t.label(50, 19, 195, "A .bmp: the main window's background; its pixels are the units.");
    t.label(7, 35, 40, "Folder");
    t.field(kIdFieldFolder, 50, 33, 140);
    t.item(kButton, BS_PUSHBUTTON | WS_TABSTOP, kIdFieldBrowseFolder, 195, 32, 50, 14, "Browse...");
    t.label(50, 47, 195, "Where panel.cfg is written, beside a copy of the picture.");
    t.label(7, 63, 40, "Title");
    t.field(kIdFieldTitle, 50, 61, 195);
    t.okCancel(84);
    NewPanel fields;
    if (DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.get(), w.main, newPanelProc, LPARAM(&fields)) != IDOK) return;
    if (!mayLeave(w)) return;
    char folder[MAX_PATH] = {}, picture[MAX_PATH] = {};
    fullPath(fields.folder, folder, sizeof folder);
    fullPath(fields.picture, picture, sizeof picture);
    NativeFiles files;
    Text failure;
    panel::NewPanelOpening next;
    if (!panel::newPanelForWindow(files, w, folder, picture, fields.title[0] ? fields.title : nullptr,
                                  w.gauges[0] ? w.gauges : nullptr, next, failure))
        return report(w, failure.c_str());
    openPath(w, next.path, true, next.gaugesFolder());
}

}  // namespace preview
