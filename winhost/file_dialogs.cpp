// The panel window's actions that pick files: File > New panel... (a
// picture and a folder, the panel written as new-panel writes it, then
// opened) and Window > Import window... (another panel.cfg, its windows
// listed with a still picture of each, the chosen one imported as one edit).
// What is written, listed, imported or refused is the shared code's
// (panel/session/new_panel_window.h, WindowSession::importChoices and
// importWindow); here only the dialogs. Each dialog holds its paths in fields
// with a Browse... button beside them, the common file dialogs of Windows 95.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include "panel/basics/memory.h"
#include "panel/session/new_panel_window.h"
#include "winhost/dialog_template.h"
#include "winhost/dib.h"
#include "winhost/preview_state.h"
#include "winhost/preview_window.h"

using panel::Text;

namespace preview {
namespace {

// The still pictures' host lists each window as it draws it; no log shows that.
class Unsaid final : public LineSink {
public:
    void line(const Text&) override {}
};

using Choice = panel::ImportChoice<NativePanelHost, NativeHost>;

// The import dialog's state: the session, the list and its pictures' own host.
struct Importing {
    PanelSession* session = nullptr;
    Unsaid unsaid;
    NativePanelHost pictures;
    Choice choice{pictures};
    bool listed = false;
    int chosen = -1;
    panel::Canvas still;

    Importing() { pictures.sendLinesTo(&unsaid); }
};

// A path by the common file dialog into a field; false when none was chosen.
bool browse(HWND dialog, int field, const char* filter, const char* title, bool saving, const char* suggested = "") {
    char path[MAX_PATH] = {};
    panel::copyText(path, sizeof path, suggested);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (saving ? 0 : OFN_FILEMUSTEXIST);
    if (!(saving ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn))) return false;
    // Saving names panel.cfg in the folder wanted: the field holds the folder.
    const size_t name = size_t(panel::baseNameOf(path) - path);
    if (saving && name > 0) path[name - 1] = 0;
    SetDlgItemTextA(dialog, field, path);
    return true;
}

// The still picture of the window picked, drawn by its own host.
void pick(HWND dialog, Importing& im) {
    const LRESULT at = SendDlgItemMessageA(dialog, kIdFieldWindows, LB_GETCURSEL, 0, 0);
    im.chosen = at == LB_ERR ? -1 : int(at);
    im.still = im.chosen >= 0 ? im.choice.still(im.chosen) : panel::Canvas{};
    SetDlgItemTextA(dialog, kIdFieldSaid, im.chosen >= 0 && !im.still.pixels ? im.choice.error() : "");
    InvalidateRect(GetDlgItem(dialog, kIdFieldStill), nullptr, TRUE);
}

// The panel in the field read, its windows listed; a refusal is said under the list (and in the log).
void list(HWND dialog, Importing& im) {
    char typed[MAX_PATH] = {}, full[MAX_PATH] = {};
    GetDlgItemTextA(dialog, kIdFieldPanel, typed, sizeof typed);
    fullPath(typed, full, sizeof full);
    SendDlgItemMessageA(dialog, kIdFieldWindows, LB_RESETCONTENT, 0, 0);
    im.listed = im.session->importChoices(full, im.choice);
    SetDlgItemTextA(dialog, kIdFieldSaid, im.listed ? "" : im.session->failure());
    for (int i = 0; im.listed && i < im.choice.windowCount(); ++i)
        SendDlgItemMessageA(dialog, kIdFieldWindows, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(im.choice.title(i)));
    SendDlgItemMessageA(dialog, kIdFieldWindows, LB_SETCURSEL, 0, 0);
    pick(dialog, im);
}

// The picture as large as the room allows, its shape kept.
void drawStill(const DRAWITEMSTRUCT& d, const Importing& im) {
    FillRect(d.hDC, &d.rcItem, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    const panel::Canvas& c = im.still;
    if (!c.pixels || c.width <= 0 || c.height <= 0) return;
    const int roomW = d.rcItem.right - d.rcItem.left, roomH = d.rcItem.bottom - d.rcItem.top;
    int w = roomW, h = int(int64_t(c.height) * roomW / c.width);
    if (h > roomH) h = roomH, w = int(int64_t(c.width) * roomH / c.height);
    const BITMAPINFO bi = topDown32(c.width, c.height);
    SetStretchBltMode(d.hDC, COLORONCOLOR);  // shrunk, rows and columns left out rather than ANDed together
    StretchDIBits(d.hDC, d.rcItem.left + (roomW - w) / 2, d.rcItem.top + (roomH - h) / 2, w, h, 0, 0, c.width, c.height,
                  c.pixels, &bi, DIB_RGB_COLORS, SRCCOPY);
}

INT_PTR CALLBACK importProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    auto* im = reinterpret_cast<Importing*>(GetWindowLongA(dialog, DWL_USER));
    switch (message) {
        case WM_INITDIALOG: SetWindowLongA(dialog, DWL_USER, LONG(lp)); return TRUE;
        case WM_DRAWITEM:
            if (wp != WPARAM(kIdFieldStill)) return FALSE;
            drawStill(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp), *im);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case kIdFieldBrowse:
                    if (browse(dialog, kIdFieldPanel, "Panel configurations (*.cfg)\0*.cfg\0", "The panel to import a window of", false))
                        list(dialog, *im);
                    return TRUE;
                case kIdFieldShowWindows: list(dialog, *im); return TRUE;
                case kIdFieldWindows:
                    if (HIWORD(wp) == LBN_SELCHANGE) pick(dialog, *im);
                    return TRUE;
                case IDOK:
                    if (im->listed && im->chosen >= 0)
                        EndDialog(dialog, IDOK);
                    else
                        MessageBeep(MB_OK);
                    return TRUE;
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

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
            browse(dialog, kIdFieldPicture, "Bitmaps (*.bmp)\0*.bmp\0", "The panel's background picture", false);
            return TRUE;
        case kIdFieldBrowseFolder:
            browse(dialog, kIdFieldFolder, "Panel configurations (*.cfg)\0*.cfg\0", "panel.cfg in the panel's folder", true,
                   "panel.cfg");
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

// The chosen window is one edit: Ctrl+Z takes it back, Save copies its files.
void importByDialog(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (!p || !p->canLayout()) return (void)MessageBeep(MB_OK);
    auto* im = panel::make<Importing>();
    if (!im) return report(w, "the import dialog: there is no memory to open it");
    im->session = p;
    Template t(kImportWindowCaption, 252, 218);
    t.label(7, 7, 40, "Panel");
    t.field(kIdFieldPanel, 50, 5, 140);
    t.item(kButton, BS_PUSHBUTTON | WS_TABSTOP, kIdFieldBrowse, 195, 4, 50, 14, "Browse...");
    t.item(kButton, BS_PUSHBUTTON | WS_TABSTOP, kIdFieldShowWindows, 195, 21, 50, 14, "Windows");
    t.label(7, 26, 185, "Its windows, by title; the one picked is drawn still:");
    t.item(kListBox, LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP, kIdFieldWindows, 7, 38, 90, 130);
    t.item(kStatic, SS_OWNERDRAW, kIdFieldStill, 102, 38, 143, 128);
    t.item(kStatic, SS_LEFT, kIdFieldSaid, 7, 170, 238, 20);
    t.okCancel(196);
    const INT_PTR chosen = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.get(), w.main, importProc, LPARAM(im));
    char asked[MAX_PATH] = {};
    panel::copyText(asked, sizeof asked, im->choice.asked());
    const int window = im->chosen;
    panel::unmake(im);
    if (chosen != IDOK) return rebuild(w);  // a list refused is in the log already
    const bool ok = p->importWindow(asked, window);
    rebuild(w);
    if (!ok) report(w, p->failure());
}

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
    char folder[MAX_PATH] = {}, picture[MAX_PATH] = {}, written[MAX_PATH] = {};
    fullPath(fields.folder, folder, sizeof folder);
    fullPath(fields.picture, picture, sizeof picture);
    NativeFiles files;
    Text failure;
    if (!panel::newPanelForWindow(files, w, folder, picture, fields.title[0] ? fields.title : nullptr, written,
                                  sizeof written, failure))
        return report(w, failure.c_str());
    openPath(w, written, true);
}

}  // namespace preview
