// The Window menu's actions on a panel: a new window, the shown window's
// properties, its removal, and Import window... (another panel.cfg, its
// windows listed with a still picture of each, the chosen one imported as
// one edit: WindowSession::importChoices and importWindow). The dialogs are
// built in memory (dialog_template.h). Every change the builder makes is an
// edit of the document's panel, so it is undone, redone and saved with the
// others; the editor's refusal comes back in a message box.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include "panel/basics/memory.h"
#include "winhost/dialog_template.h"
#include "winhost/dib.h"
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
    if (!askForFile(dialog, path, sizeof path,
                    {.filter = "Bitmaps (*.bmp)\0*.bmp\0",
                     .title = "The window's background, beside the panel file",
                     .folder = folder}))
        return;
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
                    if (browseInto(dialog, kIdFieldPanel,
                                   {.filter = "Panel configurations (*.cfg)\0*.cfg\0", .title = "The panel to import a window of"}))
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
    edited(w, *p, p->addWindow(title));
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
    edited(w, *p, p->applyProperties(was, now));
}

// Never window 00 (its item is grayed; the editor says why all the same),
// and only once the builder says yes: the window's gauges go with it.
void removeShownWindow(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (!p || !p->canLayout()) return (void)MessageBeep(MB_OK);
    Text question;
    p->removeQuestion(question);
    if (p->shownWindow() > 0 && MessageBoxA(w.main, question.c_str(), "gaugehost", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    edited(w, *p, p->removeWindow());
}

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

}  // namespace preview
