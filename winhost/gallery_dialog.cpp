// Edit > Add gauge...: the gallery of the libraries the panel can reach
// (panel/session/gauge_gallery.h decides its items, filter, details, marks
// and what Place places). Here only what Windows shows of it: a filter box,
// an owner-drawn list box whose items are drawn when Windows asks for them
// (WM_DRAWITEM), so a library is read only once its item comes into view,
// the selected item's details, and Place, Browse... and Cancel. Place (or a
// double-click) is one edit of the panel, at the top-left of the part of the
// window in view; a library placed already is offered as a copy first.
// Windows 95 / NT 4.0 list boxes: no common controls needed.
// clang-format off
#include <windows.h>
// clang-format on

#include "winhost/dialog_template.h"
#include "winhost/dib.h"
#include "winhost/preview_state.h"
#include "winhost/preview_window.h"

using panel::Text;

namespace preview {
namespace {

using Gallery = panel::GaugeGallery<NativePanelHost>;

constexpr int kItemHeight = panel::GalleryFace::kFace + 4;
constexpr UINT kGrew = WM_APP + 1;  // the items changed while one was drawn: fill the list again

struct GalleryState {
    Gallery* gallery = nullptr;
    panel::GalleryPlacement placement;
    bool browse = false;  // Browse... chosen: a library from any folder instead
};

GalleryState* stateOf(HWND dialog) { return reinterpret_cast<GalleryState*>(GetWindowLongA(dialog, DWL_USER)); }

void say(HWND dialog, const char* words) { SetDlgItemTextA(dialog, kIdGalleryDetails, words); }

// The list box holds the gallery's shown items, by position; nothing is read to fill it.
void fill(HWND dialog, Gallery& g, int select) {
    HWND list = GetDlgItem(dialog, kIdGalleryList);
    const LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_INITSTORAGE, WPARAM(g.count()), 0);
    for (int i = 0; i < g.count(); ++i) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(i));
    if (select >= 0 && select < g.count()) SendMessageA(list, LB_SETCURSEL, WPARAM(select), 0);
    SendMessageA(list, LB_SETTOPINDEX, WPARAM(top), 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void showDetails(HWND dialog, Gallery& g) {
    const LRESULT i = SendDlgItemMessageA(dialog, kIdGalleryList, LB_GETCURSEL, 0, 0);
    Text t, error;
    if (i == LB_ERR) return say(dialog, "Pick a gauge to see its size, its gauges and whether the panel has it.");
    if (!g.details(int(i), t, error)) return say(dialog, error.c_str());
    say(dialog, t.c_str());
    if (g.grew()) PostMessageA(dialog, kGrew, 0, 0);
}

// One item: its face (an outline without one) and its name, "placed" after a placed library's.
void drawItem(HWND dialog, Gallery& g, const DRAWITEMSTRUCT& d) {
    if (int(d.itemID) < 0 || int(d.itemID) >= g.count()) return;
    const int i = int(d.itemID);
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    FillRect(d.hDC, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    panel::GalleryFace face;
    Text error;
    if (!g.face(i, face, error)) say(dialog, error.c_str());
    const int box = panel::GalleryFace::kFace, left = d.rcItem.left + 2, top = d.rcItem.top + 2;
    if (face.pixels) {
        BITMAPINFO bi = topDown32(face.width, face.height);
        StretchDIBits(d.hDC, left + (box - face.width) / 2, top + (box - face.height) / 2, face.width, face.height, 0,
                      0, face.width, face.height, face.pixels, &bi, DIB_RGB_COLORS, SRCCOPY);
    } else {
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        RECT r = {left, top, left + box, top + box};
        FrameRect(d.hDC, &r, magenta);
        DeleteObject(magenta);
    }
    Text name;
    g.name(i, name);
    if (g.placed(i)) name.str("  (placed)");
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text = {left + box + 8, d.rcItem.top, d.rcItem.right, d.rcItem.bottom};
    DrawTextA(d.hDC, name.c_str(), int(name.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &d.rcItem);
    // A library of several gauges became several items: the list is filled
    // again once this drawing is done, not while Windows is in it.
    if (g.grew()) PostMessageA(dialog, kGrew, 0, 0);
}

// Place: the selected item, as a copy when the builder says so of a placed library.
bool place(HWND dialog, GalleryState& s) {
    const LRESULT i = SendDlgItemMessageA(dialog, kIdGalleryList, LB_GETCURSEL, 0, 0);
    if (i == LB_ERR) return MessageBeep(MB_OK), false;
    Text question, error;
    bool copy = false;
    if (s.gallery->placeQuestion(int(i), question)) {
        const int answer = MessageBoxA(dialog, question.c_str(), "gaugehost", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return false;
        copy = answer == IDYES;
    }
    if (!s.gallery->placement(int(i), copy, s.placement, error)) {
        MessageBoxA(dialog, error.c_str(), "gaugehost", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

INT_PTR CALLBACK galleryProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    GalleryState* s = stateOf(dialog);
    switch (message) {
        case WM_MEASUREITEM:  // before WM_INITDIALOG: the items' one height
            reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = kItemHeight;
            return TRUE;
        case WM_INITDIALOG:
            SetWindowLongA(dialog, DWL_USER, LONG(lp));
            s = reinterpret_cast<GalleryState*>(lp);
            SendDlgItemMessageA(dialog, kIdGalleryFilter, EM_LIMITTEXT, MAX_PATH - 1, 0);
            fill(dialog, *s->gallery, -1);
            showDetails(dialog, *s->gallery);
            return TRUE;
        case WM_DRAWITEM:
            if (s && wp == kIdGalleryList) drawItem(dialog, *s->gallery, *reinterpret_cast<DRAWITEMSTRUCT*>(lp));
            return TRUE;
        case kGrew:
            if (s) fill(dialog, *s->gallery, int(SendDlgItemMessageA(dialog, kIdGalleryList, LB_GETCURSEL, 0, 0)));
            return TRUE;
        case WM_COMMAND:
            if (!s) return FALSE;
            switch (LOWORD(wp)) {
                case kIdGalleryFilter:
                    if (HIWORD(wp) == EN_CHANGE) {
                        char words[MAX_PATH] = {};
                        GetDlgItemTextA(dialog, kIdGalleryFilter, words, sizeof words);
                        Text error;
                        if (!s->gallery->setFilter(words, error)) return say(dialog, error.c_str()), TRUE;
                        fill(dialog, *s->gallery, s->gallery->count() ? 0 : -1);
                        showDetails(dialog, *s->gallery);
                    }
                    return TRUE;
                case kIdGalleryList:
                    if (HIWORD(wp) == LBN_SELCHANGE) showDetails(dialog, *s->gallery);
                    if (HIWORD(wp) == LBN_DBLCLK && place(dialog, *s)) EndDialog(dialog, IDOK);
                    return TRUE;
                case IDOK:
                    if (place(dialog, *s)) EndDialog(dialog, IDOK);
                    return TRUE;
                case kIdGalleryBrowse:
                    s->browse = true;
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

}  // namespace

void galleryByDialog(PreviewWindow& w) {
    PanelSession* p = w.inLayout();
    if (!p) {
        MessageBeep(MB_OK);
        SetWindowTextA(w.status, "Gauges are added and removed in layout mode (View > Layout)");
        return;
    }
    GalleryState s;
    s.gallery = p->openGallery();
    if (!s.gallery) {
        rebuild(w);
        return report(w, p->failure());
    }
    Template t(kGalleryCaption, 300, 250);
    t.label(7, 7, 40, "Filter");
    t.item(kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kIdGalleryFilter, 50, 5, 243, 12);
    t.item(kListBox, LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
           kIdGalleryList, 7, 22, 286, 160);
    t.item(kStatic, SS_LEFT, kIdGalleryDetails, 7, 186, 286, 36);
    t.item(kButton, BS_PUSHBUTTON | WS_TABSTOP, kIdGalleryBrowse, 7, 229, 60, 14, "&Browse...");
    t.item(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 185, 229, 50, 14, "&Place");
    t.item(kButton, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 243, 229, 50, 14, "Cancel");
    const INT_PTR answer = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.get(), w.main, galleryProc, LPARAM(&s));
    panel::unmake(s.gallery);
    if (answer == IDOK) {
        const bool ok = p->place(s.placement, toPicture(w.scrollX, w.zoom), toPicture(w.scrollY, w.zoom));
        rebuild(w);
        if (!ok) report(w, p->failure());
    } else if (s.browse) {
        addByDialog(w);
    }
}

}  // namespace preview
