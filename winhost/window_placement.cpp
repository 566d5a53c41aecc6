// Where the preview window's children go: the picture's room (the viewport,
// scrolled when the picture is larger than the room), the variables'
// controls beside it, the log below and the status bar at the bottom; and
// the window's own size, fitted to them as far as the screen allows.
// clang-format off
#include <windows.h>
// clang-format on

#include "winhost/preview_state.h"

namespace preview {
namespace {

constexpr int kControlWidth = 220, kRowHeight = 24, kLogHeight = 160, kMinLogHeight = 80, kMinClientWidth = 480;

void pictureSize(PreviewWindow& w, int32_t& width, int32_t& height) {
    width = height = 0;
    if (w.doc) w.doc->picture(width, height);
}

int contentHeight(PreviewWindow& w) {
    int32_t width = 0, height = 0;
    pictureSize(w, width, height);
    const int controls = w.variables * 3 * kRowHeight;
    return height * w.zoom > controls ? height * w.zoom : controls;
}

// The picture's room: what the controls, the log and the status bar leave of
// the client area. A picture larger than that scrolls in it.
void placeViewport(PreviewWindow& w, int roomWidth, int roomHeight, int& width, int& height) {
    int32_t pw = 0, ph = 0;
    pictureSize(w, pw, ph);
    pw *= w.zoom;
    ph *= w.zoom;
    const int bar = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
    bool vertical = ph > roomHeight, horizontal = pw > roomWidth;
    if (vertical && !horizontal) horizontal = pw > roomWidth - bar;
    if (horizontal && !vertical) vertical = ph > roomHeight - barHeight;
    width = horizontal ? roomWidth : pw + (vertical ? bar : 0);
    height = vertical ? roomHeight : ph + (horizontal ? barHeight : 0);
    MoveWindow(w.viewport, kMargin, kMargin, width, height, TRUE);
    // The scroll bars show only when the picture is larger than its room.
    const int pageWidth = width - (vertical ? bar : 0), pageHeight = height - (horizontal ? barHeight : 0);
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = pw - 1;
    si.nPage = UINT(pageWidth);
    w.scrollX = horizontal ? (w.scrollX > pw - pageWidth ? pw - pageWidth : w.scrollX) : 0;
    si.nPos = w.scrollX;
    SetScrollInfo(w.viewport, SB_HORZ, &si, TRUE);
    si.nMax = ph - 1;
    si.nPage = UINT(pageHeight);
    w.scrollY = vertical ? (w.scrollY > ph - pageHeight ? ph - pageHeight : w.scrollY) : 0;
    si.nPos = w.scrollY;
    SetScrollInfo(w.viewport, SB_VERT, &si, TRUE);
    MoveWindow(w.view, -w.scrollX, -w.scrollY, pw, ph, TRUE);
}

}  // namespace

// Places the children in a client area of the given size (taken from the
// resize itself: a window system may report the new size a little later).
void layout(PreviewWindow& w, int clientWidth, int clientHeight) {
    // The status bar places itself at the bottom when told of the new size.
    SendMessageA(w.status, WM_SIZE, 0, 0);
    RECT bar;
    GetWindowRect(w.status, &bar);
    const int statusHeight = bar.bottom - bar.top;
    int width = 0, height = 0;
    placeViewport(w, clientWidth - 3 * kMargin - kControlWidth,
                  clientHeight - 3 * kMargin - kMinLogHeight - statusHeight, width, height);
    const int left = kMargin * 2 + width;
    for (int i = 0; i < w.variables; ++i) {
        const int top = kMargin + i * 3 * kRowHeight;
        MoveWindow(w.labels[i], left, top, kControlWidth, kRowHeight - 4, TRUE);
        MoveWindow(w.tracks[i], left, top + kRowHeight, kControlWidth - 70, kRowHeight + 6, TRUE);
        MoveWindow(w.readouts[i], left + kControlWidth - 66, top + kRowHeight + 4, 66, kRowHeight - 4, TRUE);
    }
    const int controls = w.variables * 3 * kRowHeight;
    const int logTop = kMargin * 2 + (height > controls ? height : controls);
    MoveWindow(
        w.log, kMargin, logTop, clientWidth - 2 * kMargin > 100 ? clientWidth - 2 * kMargin : 100,
        clientHeight - logTop - kMargin - statusHeight > 40 ? clientHeight - logTop - kMargin - statusHeight : 40,
        TRUE);
}

void fitWindow(PreviewWindow& w) {
    int32_t width = 0, height = 0;
    pictureSize(w, width, height);
    RECT bar;
    GetWindowRect(w.status, &bar);
    const int wanted = 3 * kMargin + width * w.zoom + kControlWidth;
    const int clientWidth = wanted < kMinClientWidth ? kMinClientWidth : wanted,
              clientHeight = 3 * kMargin + contentHeight(w) + kLogHeight + (bar.bottom - bar.top);
    RECT r = {0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE);
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    const int fullWidth = r.right - r.left < workWidth ? r.right - r.left : workWidth,
              fullHeight = r.bottom - r.top < workHeight ? r.bottom - r.top : workHeight;
    // Kept inside the work area, so that a large panel is not pushed off the screen.
    RECT now;
    GetWindowRect(w.main, &now);
    const int left = now.left + fullWidth > work.right ? work.right - fullWidth
                     : now.left < work.left            ? work.left
                                                       : now.left;
    const int top = now.top + fullHeight > work.bottom ? work.bottom - fullHeight
                    : now.top < work.top               ? work.top
                                                       : now.top;
    SetWindowPos(w.main, nullptr, left, top, fullWidth, fullHeight, SWP_NOZORDER);
    RECT client;
    GetClientRect(w.main, &client);
    layout(w, client.right, client.bottom);
    InvalidateRect(w.main, nullptr, TRUE);
}

// The new position of a scroll bar of the viewport after a WM_HSCROLL or a
// WM_VSCROLL, set on the bar.
int scrolled(HWND h, int bar, WPARAM wp) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(h, bar, &si);
    int pos = si.nPos;
    switch (LOWORD(wp)) {
        case SB_LINEUP:
            pos -= 16;
            break;
        case SB_LINEDOWN:
            pos += 16;
            break;
        case SB_PAGEUP:
            pos -= int(si.nPage);
            break;
        case SB_PAGEDOWN:
            pos += int(si.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            pos = si.nTrackPos;
            break;
        case SB_TOP:
            pos = 0;
            break;
        case SB_BOTTOM:
            pos = si.nMax;
            break;
        default:
            break;
    }
    const int last = si.nMax - int(si.nPage) + 1;
    pos = pos > last ? last : pos;
    pos = pos < 0 ? 0 : pos;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(h, bar, &si, TRUE);
    return pos;
}

}  // namespace preview
