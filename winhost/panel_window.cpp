/*
 * Runs one gauge in a window: openGauge loads a library through the batch runner, places it and
 * makes a trackbar and a read-out for the variables it binds. Mouse presses, drags and trackbar
 * moves change the gauge's state, then go through update, which runs the gauge's Update routine,
 * and redraw, which draws into the host. Painting runs no gauge code: viewProc stretches the
 * host's last picture. The window procedures share one PanelWindow through g_window, which must be
 * set before the windows are created and stay set until they are gone.
 */
#include "winhost/panel_window.h"

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
// clang-format on

#include "panel/batch.h"
#include "winhost/dib.h"
#include "winhost/native_host.h"
#include "winhost/runtime.h"

using panel::Text;

namespace {

// Sizes the parallel arrays in PanelWindow and is the capacity handed to boundVariables, so a
// bigger value here is enough to allow more controls, as long as the ranges of control numbers do
// not meet.
constexpr int kMaxVariables = 4;
constexpr int kMargin = 8, kControlWidth = 220, kRowHeight = 24, kLogHeight = 160;

// Window state lives in one place; the window procedures reach it through
// this pointer (there is one window per process).
struct PanelWindow;
// mainProc tests this for null, but viewProc does not, so it has to point to a live object for as
// long as a view window exists.
PanelWindow* g_window = nullptr;

struct PanelWindow {
    NativeHost host;
    // Takes a reference to host, so host must stay declared before it; the window itself is passed
    // as the place where the runner writes its lines.
    panel::BatchRunner<NativeHost, PanelWindow> runner{host, *this};
    HWND main = nullptr, view = nullptr, log = nullptr;
    HWND labels[kMaxVariables] = {}, tracks[kMaxVariables] = {}, readouts[kMaxVariables] = {};
    // Entry i belongs with labels[i], tracks[i] and readouts[i]; entries at or above `variables`
    // are stale.
    uint32_t tokens[kMaxVariables] = {};
    int variables = 0;
    int zoom = 1;
    // True only once the runner has both run and placed the library; drawing, updates, mouse input
    // and the kill in clearGauge depend on it.
    bool placed = false;
    bool pressed = false;  // the left button went down in the gauge and is not up yet
    HFONT font = nullptr;

    // The runner's output: every line goes to the log pane.
    void line(const Text& t) {
        // The caret goes to the end first, because EM_REPLACESEL replaces the current selection:
        // text the user had selected in the log would otherwise be overwritten.
        const int end = GetWindowTextLengthA(log);
        SendMessageA(log, EM_SETSEL, WPARAM(end), LPARAM(end));
        Text l;
        l.str(t.c_str()).str("\r\n");
        SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(l.c_str()));
    }
};

// A failure of the gauge: a message box shows the report as the console
// commands print it, and the log keeps it (the runner logs its own failures).
enum class Logged { No, ByRunner };
// The path is put in front only for a fault. With Logged::ByRunner the log line is left out, since
// the runner has written one and the failure would appear twice.
void reportFailure(PanelWindow& w, Logged logged) {
    Text t;
    if (w.host.failure() == NativeHost::Failure::Fault) t.str(w.host.path()).str(": ");
    t.str(w.host.error());
    Text l;
    if (logged == Logged::No) w.line(l.str("error: ").str(t.c_str()));
    MessageBoxA(w.main, t.c_str(), "gaugehost", MB_OK | MB_ICONERROR);
}

// Size and place are dummies until layout runs. For a child window Windows takes the control
// number in the menu parameter, hence the cast.
HWND child(PanelWindow& w, const char* cls, const char* text, DWORD style, int id) {
    HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, w.main,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(w.font), FALSE);
    return h;
}

void showVariables(PanelWindow& w) {
    for (int i = 0; i < w.variables; ++i) {
        const int32_t v = w.host.variable(w.tokens[i]);
        Text t;
        t.str("= ").dec(v);
        SetWindowTextA(w.readouts[i], t.c_str());
        // The thumb is moved only when it differs, so a drag in progress is not disturbed by its
        // own value coming back. A value beyond the range leaves the thumb at the end of its
        // travel, while the read-out still shows the real number.
        if (SendMessageA(w.tracks[i], TBM_GETPOS, 0, 0) != v) SendMessageA(w.tracks[i], TBM_SETPOS, TRUE, v);
    }
}

// Places the children in a client area of the given size (taken from the
// resize itself: a window system may report the new size a little later).
void layout(PanelWindow& w, int clientWidth, int clientHeight) {
    int width = 0, height = 0;
    w.host.lastPicture(width, height);
    MoveWindow(w.view, kMargin, kMargin, width * w.zoom, height * w.zoom, TRUE);
    // The controls stand to the right of the picture: 100 pixels wide at zoom 2 gives 16 + 200 =
    // 216.
    const int left = kMargin * 2 + width * w.zoom;
    for (int i = 0; i < w.variables; ++i) {
        // A variable takes three rows, 72 pixels: the label, then the trackbar with its read-out,
        // then a gap. The second variable's block thus starts at 8 + 72 = 80.
        const int top = kMargin + i * 3 * kRowHeight;
        MoveWindow(w.labels[i], left, top, kControlWidth, kRowHeight - 4, TRUE);
        MoveWindow(w.tracks[i], left, top + kRowHeight, kControlWidth - 70, kRowHeight + 6, TRUE);
        MoveWindow(w.readouts[i], left + kControlWidth - 66, top + kRowHeight + 4, 66, kRowHeight - 4, TRUE);
    }
    // The log starts below the taller of the picture and the controls. A picture 100 high at zoom
    // 2 beats two variables (200 against 144), so the log starts at 216.
    const int logTop =
        kMargin * 2 + (height * w.zoom > w.variables * 3 * kRowHeight ? height * w.zoom : w.variables * 3 * kRowHeight);
    // The log keeps at least 100 by 40 pixels; in a very small window it runs past the edge
    // instead of getting a negative size.
    MoveWindow(w.log, kMargin, logTop, clientWidth - 2 * kMargin > 100 ? clientWidth - 2 * kMargin : 100,
               clientHeight - logTop - kMargin > 40 ? clientHeight - logTop - kMargin : 40, TRUE);
}

// Sizes the window to show the gauge, its controls and a log pane.
void fitWindow(PanelWindow& w) {
    int width = 0, height = 0;
    w.host.lastPicture(width, height);
    const int content = height * w.zoom > w.variables * 3 * kRowHeight ? height * w.zoom : w.variables * 3 * kRowHeight;
    // At least 480 wide: a picture 100 wide at zoom 2 needs 24 + 200 + 220 = 444, so 480 is used.
    const int clientWidth = 3 * kMargin + width * w.zoom + kControlWidth < 480
                                ? 480
                                : 3 * kMargin + width * w.zoom + kControlWidth,
              clientHeight = 3 * kMargin + content + kLogHeight;
    RECT r = {0, 0, clientWidth, clientHeight};
    // Grows the client rectangle by the frame, title and menu (TRUE: there is a menu). Left and
    // top become negative, which is why the differences are used as the size below.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE);
    SetWindowPos(w.main, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    // Called directly because Windows sends no WM_SIZE when the window's size stays the same, yet
    // the picture or the controls may have changed.
    layout(w, clientWidth, clientHeight);
    InvalidateRect(w.main, nullptr, TRUE);
}

// Redraws the gauge from its own tree, as render does.
void redraw(PanelWindow& w) {
    if (!w.placed) return;
    panel::PictureFacts facts;
    // A failed draw is reported, and the controls and the view are still brought up to date
    // afterwards.
    if (!w.host.draw(facts, nullptr)) reportFailure(w, Logged::No);
    showVariables(w);
    // No erasing is asked for, as the paint covers the view; UpdateWindow then paints at once
    // instead of when the message queue is empty.
    InvalidateRect(w.view, nullptr, FALSE);
    UpdateWindow(w.view);
}

// After the simulation changed: the host updates the gauge, then draws it.
void update(PanelWindow& w) {
    // A failed Update does not stop the drawing: redraw follows in either case.
    if (w.placed && !w.host.run(panel::Routine::Update, 0)) reportFailure(w, Logged::No);
    redraw(w);
}

// Leaves the window with no gauge and no controls. `variables` is zeroed last because the loop
// needs the old count, and from then on layout and WM_HSCROLL skip the destroyed handles.
void clearGauge(PanelWindow& w) {
    if (w.placed) w.runner.kill();
    w.placed = false;
    for (int i = 0; i < w.variables; ++i) {
        DestroyWindow(w.labels[i]);
        DestroyWindow(w.tracks[i]);
        DestroyWindow(w.readouts[i]);
    }
    w.variables = 0;
}

// The old gauge goes before the new one is loaded, so after a failure here the window is left
// empty and the view paints grey.
void openGauge(PanelWindow& w, const char* path) {
    clearGauge(w);
    panel::Case c;
    c.kind = panel::CaseKind::Library;
    rt::copy(c.path, path, sizeof c.path);
    if (!w.runner.run(c)) {
        reportFailure(w, Logged::ByRunner);
        return;
    }
    // Placing comes after a successful run, and `placed` is set only after both, so redraw and the
    // mouse do nothing on a half-opened gauge.
    if (!w.runner.place(nullptr)) {
        reportFailure(w, Logged::ByRunner);
        return;
    }
    w.placed = true;
    Text title;
    SetWindowTextA(w.main, title.str("gaugehost - ").str(w.host.moduleName()).c_str());
    uint32_t tokens[kMaxVariables];
    // The count bounds the loops over the arrays of kMaxVariables entries, so it must not exceed
    // the capacity passed.
    w.variables = int(w.host.boundVariables(tokens, kMaxVariables));
    for (int i = 0; i < w.variables; ++i) {
        w.tokens[i] = tokens[i];
        const panel::VariableInfo* info = panel::findVariable(tokens[i]);
        Text label;
        label.str(info ? info->name : "variable").str(" (").hex(tokens[i]).ch(')');
        w.labels[i] = child(w, "STATIC", label.c_str(), 0, kIdLabelFirst + i);
        w.tracks[i] = child(w, TRACKBAR_CLASSA, "", WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS, kIdTrackFirst + i);
        w.readouts[i] = child(w, "STATIC", "", 0, kIdReadoutFirst + i);
        // A token findVariable does not know is treated as a lever and labelled "variable" with
        // its number. The range is packed into two 16-bit halves, so the full travel must fit in
        // 16 bits.
        const bool lever = !info || info->lever;
        // A lever over its travel; the selector over its four positions.
        SendMessageA(w.tracks[i], TBM_SETRANGE, TRUE, MAKELPARAM(0, lever ? panel::kFullTravel : 3));
        SendMessageA(w.tracks[i], TBM_SETTICFREQ, lever ? 2048 : 1, 0);
        SendMessageA(w.tracks[i], TBM_SETPAGESIZE, 0, lever ? 1024 : 1);
    }
    // Drawn before the window is fitted, because fitWindow and layout take their size from the
    // host's last picture.
    redraw(w);
    fitWindow(w);
}

bool askForGauge(HWND owner, char* path, size_t capacity) {
    OPENFILENAMEA ofn = {};
    // The dialog reads this buffer as the suggested name, so it must be emptied before the call. A
    // cancelled dialog returns false.
    path[0] = 0;
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "Gauges (*.gau)\0*.gau\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = DWORD(capacity);
    ofn.lpstrTitle = "Open a gauge";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    return GetOpenFileNameA(&ofn) != 0;
}

void setZoom(PanelWindow& w, int zoom) {
    // Clamped to 1 to 4, so zooming in at 4 asks for 5 and stays at 4.
    w.zoom = zoom < 1 ? 1 : zoom > 4 ? 4 : zoom;
    HMENU menu = GetMenu(w.main);
    for (int z = 1; z <= 4; ++z)
        CheckMenuItem(menu, UINT(kMenuZoomFirst + z - 1), MF_BYCOMMAND | (z == w.zoom ? MF_CHECKED : MF_UNCHECKED));
    fitWindow(w);
    InvalidateRect(w.view, nullptr, TRUE);
}

// ---- The gauge view: the picture, and the mouse on it -------------------------

void mouse(PanelWindow& w, LPARAM lp, uint32_t bits) {
    // Without a placed gauge there is nothing to point at. Otherwise the division gives the gauge
    // pixel: client x 7 at zoom 2 is gauge x 3.
    if (!w.placed) return;
    // Client pixels to gauge pixels; the coordinates are signed while captured.
    const int32_t x = int16_t(LOWORD(lp)) / w.zoom, y = int16_t(HIWORD(lp)) / w.zoom;
    if (!w.runner.pointer(x, y, bits)) reportFailure(w, Logged::ByRunner);
    update(w);
}

LRESULT CALLBACK viewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    PanelWindow& w = *g_window;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint is needed even when there is no picture: it marks the view as painted,
            // and without it Windows would keep sending WM_PAINT.
            HDC dc = BeginPaint(h, &ps);
            int width = 0, height = 0;
            const uint8_t* pixels = w.host.lastPicture(width, height);
            if (pixels && w.placed) {
                BITMAPINFO bi = topDown32(width, height);
                StretchDIBits(dc, 0, 0, width * w.zoom, height * w.zoom, 0, 0, width, height, pixels, &bi,
                              DIB_RGB_COLORS, SRCCOPY);
            } else {
                RECT r;
                GetClientRect(h, &r);
                FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            }
            EndPaint(h, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            // With the capture, moves keep arriving while the pointer is dragged outside the view.
            SetCapture(h);
            SetFocus(h);
            // Set before mouse() runs, so that a capture lost during that call clears it and stays
            // cleared.
            w.pressed = true;
            mouse(w, lp, panel::kPressBits);
            return 0;
        case WM_MOUSEMOVE:
            // Both tests are needed: a button pressed elsewhere and moved in here, or held on
            // after the capture was lost, does not drag.
            if ((wp & MK_LBUTTON) && w.pressed) mouse(w, lp, panel::kDragBits);
            return 0;
        case WM_LBUTTONUP:
            w.pressed = false;
            if (GetCapture() == h) ReleaseCapture();
            return 0;
        case WM_CAPTURECHANGED:
            w.pressed = false;
            return 0;
        default:
            return DefWindowProcA(h, msg, wp, lp);
    }
}

LRESULT CALLBACK mainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    PanelWindow* w = g_window;
    switch (msg) {
        case WM_SIZE:
            // WM_SIZE arrives while the main window is still being created, before the view
            // exists; there is nothing to lay out then.
            if (w && w->view) layout(*w, LOWORD(lp), HIWORD(lp));
            return 0;
        case WM_HSCROLL:
            for (int i = 0; w && i < w->variables; ++i) {
                if (reinterpret_cast<HWND>(lp) != w->tracks[i]) continue;
                const int32_t value = int32_t(SendMessageA(w->tracks[i], TBM_GETPOS, 0, 0));
                // A trackbar can notify more than once for one position, so an unchanged value is
                // dropped before it is logged and the gauge updated again.
                if (value == w->host.variable(w->tokens[i])) return 0;
                w->host.setVariable(w->tokens[i], value);
                Text t;
                w->line(t.str("set ").hex(w->tokens[i]).str(" to ").dec(value));
                update(*w);
            }
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case kMenuOpen: {
                    char path[MAX_PATH];
                    if (askForGauge(h, path, sizeof path)) openGauge(*w, path);
                    return 0;
                }
                case kMenuExit:
                    DestroyWindow(h);
                    return 0;
                case kMenuZoomIn:
                    setZoom(*w, w->zoom + 1);
                    return 0;
                case kMenuZoomOut:
                    setZoom(*w, w->zoom - 1);
                    return 0;
                default:
                    // Maps 1011 to 1014 to zoom 1 to 4, so 1013 gives 3. Notifications from the
                    // log's edit control also end up here and match nothing.
                    if (LOWORD(wp) >= kMenuZoomFirst && LOWORD(wp) < kMenuZoomFirst + 4)
                        setZoom(*w, LOWORD(wp) - kMenuZoomFirst + 1);
                    return 0;
            }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(h, msg, wp, lp);
    }
}

// The text after the tab is only shown; the keys themselves come from makeAccelerators, so both
// must be changed together. The popups belong to the bar, and the bar is destroyed with its
// window.
HMENU makeMenu() {
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), view = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kMenuOpen, "&Open gauge...\tCtrl+O");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, kMenuExit, "E&xit");
    const char* zooms[] = {"Zoom &1x\t1", "Zoom &2x\t2", "Zoom &3x\t3", "Zoom &4x\t4"};
    for (int z = 0; z < 4; ++z) AppendMenuA(view, MF_STRING, UINT_PTR(kMenuZoomFirst + z), zooms[z]);
    AppendMenuA(view, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(view, MF_STRING, kMenuZoomIn, "Zoom &in\t+");
    AppendMenuA(view, MF_STRING, kMenuZoomOut, "Zoom &out\t-");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    return bar;
}

HACCEL makeAccelerators() {
    // Plus and minus are listed twice, for the numeric pad and the main keyboard. No entry has
    // FSHIFT, so these keys work with Shift up.
    ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, 'O', kMenuOpen},  {FVIRTKEY, '1', kMenuZoomFirst},
        {FVIRTKEY, '2', kMenuZoomFirst + 1},    {FVIRTKEY, '3', kMenuZoomFirst + 2},
        {FVIRTKEY, '4', kMenuZoomFirst + 3},    {FVIRTKEY, VK_ADD, kMenuZoomIn},
        {FVIRTKEY, VK_OEM_PLUS, kMenuZoomIn},   {FVIRTKEY, VK_SUBTRACT, kMenuZoomOut},
        {FVIRTKEY, VK_OEM_MINUS, kMenuZoomOut},
    };
    return CreateAcceleratorTableA(keys, sizeof keys / sizeof keys[0]);
}

}  // namespace

int runWindow(const char* path) {
    char chosen[MAX_PATH];
    if (!path) {
        if (!askForGauge(nullptr, chosen, sizeof chosen)) return 0;
        path = chosen;
    }
    // Registers the trackbar class, which must exist before openGauge creates its controls.
    InitCommonControls();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = mainProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = viewProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    // No background brush: the view is not erased before it is painted, which avoids flicker.
    // WM_PAINT therefore has to fill it all, with the picture or with grey.
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kViewClass;
    RegisterClassA(&wc);

    auto* w = new PanelWindow();
    // Set before CreateWindowExA, which calls the window procedures before it returns.
    g_window = w;
    w->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    w->main = CreateWindowExA(0, kMainClass, "gaugehost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 360,
                              nullptr, makeMenu(), instance, nullptr);
    w->view = CreateWindowExA(0, kViewClass, "", WS_CHILD | WS_VISIBLE, kMargin, kMargin, 10, 10, w->main,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(kIdView)), instance, nullptr);
    // The log has to exist before openGauge, as the runner writes its lines there.
    w->log = child(*w, "EDIT", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                   kIdLog);
    setZoom(*w, 1);
    // Opened before the window is shown, so it first appears at the size that fits the gauge.
    openGauge(*w, path);
    ShowWindow(w->main, SW_SHOWNORMAL);
    UpdateWindow(w->main);

    HACCEL accelerators = makeAccelerators();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Accelerators come first, then IsDialogMessageA, which gives Tab its movement between the
        // controls. A message either one takes must not be dispatched again.
        if (TranslateAcceleratorA(w->main, accelerators, &msg)) continue;
        if (IsDialogMessageA(w->main, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DestroyAcceleratorTable(accelerators);
    // The windows are gone by now, so what counts here is the runner's kill, done while the host
    // and the runner still exist.
    clearGauge(*w);
    g_window = nullptr;
    delete w;
    return 0;
}
