/*
 * Shows one document, a gauge or a panel, and passes mouse, keys, trackbars and commands on to it
 * through WindowDocument. After a change of value or picture, refresh shows the state again; after
 * a new document or an edit, rebuild remakes the title, controls and menus, fits the window and
 * ends in refresh. Releases and arrow keys that belong to layout mode come back through taken,
 * which rebuilds. The procedures share one PreviewWindow through g_window, set before the windows
 * are made, and the document is released before that object because it logs through it.
 */
#include "winhost/preview_window.h"

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
// clang-format on

#include "panel/basics/memory.h"
#include "panel/basics/statuses.h"
#include "winhost/dib.h"
#include "winhost/preview_state.h"
#include "winhost/runtime.h"

using panel::Text;

namespace preview {

// The window procedures reach the window's state through this pointer.
PreviewWindow* g_window = nullptr;

// A failure the document has logged: a message box says it too.
void report(PreviewWindow& w, const char* sentence) {
    // The box runs its own message loop, so the view can be asked to paint before this returns;
    // the window's state must be fit to paint before the call.
    MessageBoxA(w.main, sentence, "gaugehost", MB_OK | MB_ICONERROR);
}

// Needs w.main and w.font set already. The 10 by 10 size is a dummy until layout places the
// control.
HWND child(PreviewWindow& w, const char* cls, const char* text, DWORD style, int id) {
    HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, w.main,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(w.font), FALSE);
    return h;
}

// ---- The variables' controls ---------------------------------------------------

void showVariables(PreviewWindow& w) {
    // Safe without a document only because makeVariableControls sets the count to 0 then; after
    // w.doc changes, that function must run before this one.
    for (int i = 0; i < w.variables; ++i) {
        const int32_t v = w.doc->variable(w.tokens[i]);
        Text t;
        t.str("= ").dec(v);
        SetWindowTextA(w.readouts[i], t.c_str());
        // Moved only when it differs, which also returns the thumb to the document's value after a
        // refused change.
        if (SendMessageA(w.tracks[i], TBM_GETPOS, 0, 0) != v) SendMessageA(w.tracks[i], TBM_SETPOS, TRUE, v);
    }
}

// A trackbar and a read-out for every variable the document's gauges follow.
void makeVariableControls(PreviewWindow& w) {
    // The old controls are destroyed by the old count, before the next step overwrites both the
    // count and the tokens.
    for (int i = 0; i < w.variables; ++i) {
        DestroyWindow(w.labels[i]);
        DestroyWindow(w.tracks[i]);
        DestroyWindow(w.readouts[i]);
    }
    w.variables = w.doc ? w.doc->variables(w.tokens, kMaxVariables) : 0;
    for (int i = 0; i < w.variables; ++i) {
        const panel::VariableInfo* info = panel::findVariable(w.tokens[i]);
        Text label;
        label.str(info ? info->name : "variable").str(" (").hex(w.tokens[i]).ch(')');
        w.labels[i] = child(w, "STATIC", label.c_str(), 0, kIdLabelFirst + i);
        w.tracks[i] = child(w, TRACKBAR_CLASSA, "", WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS, kIdTrackFirst + i);
        w.readouts[i] = child(w, "STATIC", "", 0, kIdReadoutFirst + i);
        // An unknown token gets a lever's range. TBM_SETRANGE packs both ends into 16-bit halves,
        // so the full travel has to fit in 16 bits.
        const bool lever = !info || info->lever;
        // A lever over its travel; the selector over its four positions.
        SendMessageA(w.tracks[i], TBM_SETRANGE, TRUE, MAKELPARAM(0, lever ? panel::kFullTravel : 3));
        SendMessageA(w.tracks[i], TBM_SETTICFREQ, lever ? 2048 : 1, 0);
        SendMessageA(w.tracks[i], TBM_SETPAGESIZE, 0, lever ? 1024 : 1);
    }
}

// ---- Showing the state -------------------------------------------------------------

// After any change: the picture, the variables' controls and the status bar.
void refresh(PreviewWindow& w) {
    showVariables(w);
    Text status;
    // With a gauge or nothing open there is no panel, and the empty text clears what the status
    // bar showed before.
    if (w.panel()) w.panel()->status(status);
    SetWindowTextA(w.status, status.c_str());
    InvalidateRect(w.view, nullptr, FALSE);
    UpdateWindow(w.view);
}

// The order matters: the controls are made anew before fitWindow makes room for them, and refresh
// comes last to fill the read-outs, which are created empty.
void rebuild(PreviewWindow& w) {
    Text title;
    title.str("gaugehost");
    if (w.doc) title.str(" - ").str(w.doc->caption());
    SetWindowTextA(w.main, title.c_str());
    makeVariableControls(w);
    fillWindowMenu(w);
    checkMenus(w);
    fitWindow(w);
    refresh(w);
}

// A refused edit is rebuilt as well, and the refusal is said only after the window shows the
// panel's actual state.
void edited(PreviewWindow& w, PanelSession& p, bool ok) {
    rebuild(w);
    if (!ok) report(w, p.failure());
}

// ---- Commands ----------------------------------------------------------------------

void openPath(PreviewWindow& w, const char* path, bool asked) { openPath(w, path, asked, w.gauges[0] ? w.gauges : nullptr); }

void openPath(PreviewWindow& w, const char* path, bool asked, const char* gauges) {
    // When mayLeave says no, the open document stays untouched.
    if (!asked && !mayLeave(w)) return;
    // The old gauges go first: a library opened again is the same module,
    // and its gauge must not be installed twice at once.
    panel::unmake(w.doc);
    // Cleared before the next one opens, so a paint in between finds no document and draws grey
    // instead of reading a released one.
    w.doc = nullptr;
    Text why;
    w.doc = isPanelFile(path) ? openPanelDocument(path, gauges, w, why)
                              : openGaugeDocument(path, w, why);
    rebuild(w);
    // Tested on its own and not by a null document: a panel whose first window cannot be shown is
    // returned together with a reason, so its other windows can still be chosen.
    if (why.size()) report(w, why.c_str());
}

void showPanelWindow(PreviewWindow& w, int i) {
    PanelSession* p = w.panel();
    if (!p || i >= p->windowCount()) return;
    // The result is kept until after the rebuild, so a failed switch also leaves the title, menus
    // and controls in step with the session.
    const bool shown = p->showWindow(i);
    rebuild(w);
    if (!shown) report(w, p->failure());
}

void setZoom(PreviewWindow& w, int zoom) {
    // Held to 1 to 4: zooming out at 1 asks for 0 and stays at 1.
    w.zoom = zoom < 1 ? 1 : zoom > 4 ? 4 : zoom;
    checkMenus(w);
    fitWindow(w);
    InvalidateRect(w.view, nullptr, TRUE);
}

void toggleLayout(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (!p || !p->canLayout()) {
        MessageBeep(MB_OK);
        return;
    }
    // The mode changes neither the document nor its variables, so a refresh is enough and the
    // controls are kept.
    p->setLayoutMode(!p->layoutMode());
    checkMenus(w);
    refresh(w);
}

// The way out for both the menu and the close box, so unsaved edits are asked about before the
// window is destroyed.
void closeWindow(PreviewWindow& w) {
    if (mayLeave(w)) DestroyWindow(w.main);
}

// Shared by File > Open and a start without a path. The filter is a run of zero-ended pairs, and
// the literal's own final zero closes the list.
constexpr FileQuestion kOpenQuestion = {
    .filter = "Gauges and panels (*.gau, *.cfg)\0*.gau;*.cfg\0Gauge libraries (*.gau)\0*.gau\0"
              "Panel configurations (*.cfg)\0*.cfg\0All files (*.*)\0*.*\0",
    .title = "Open a gauge or a panel",
    .keepsFolder = false,
};

void openByDialog(PreviewWindow& w) {
    char path[MAX_PATH];
    if (askForFile(w.main, path, sizeof path, kOpenQuestion)) openPath(w, path);
}

// ---- The view: the picture, and the mouse and keys on it ---------------------------

// Client pixels to picture pixels, rounded down; the coordinates are signed
// while the mouse is captured.
int32_t toPicture(int client, int zoom) { return client >= 0 ? client / zoom : -((-client + zoom - 1) / zoom); }

// Rounding down keeps points outside the picture outside: at zoom 2 a client x of -1 becomes -1,
// where plain division would give 0, the first column. A refused pointer is reported, and the view
// is refreshed either way.
void mouse(PreviewWindow& w, LPARAM lp, uint32_t bits) {
    if (!w.doc) return;
    const int32_t x = toPicture(int16_t(LOWORD(lp)), w.zoom), y = toPicture(int16_t(HIWORD(lp)), w.zoom);
    if (!w.doc->pointer(x, y, bits)) report(w, w.doc->failure());
    refresh(w);
}

// A release or a key the session took: the window shown again, a refusal said; false when it was not layout mode's.
bool taken(PreviewWindow& w, PanelSession& p, PanelSession::Taken t) {
    // Nothing has changed in this case, so nothing is rebuilt, and arrowKey can pass the key on to
    // default handling.
    if (t == PanelSession::Taken::NotLayout) return false;
    rebuild(w);
    if (t == PanelSession::Taken::Refused) report(w, p.failure());
    return true;
}

// An arrow key in layout mode moves the picked gauge a unit; each move is an edit.
bool arrowKey(PreviewWindow& w, WPARAM key) {
    PanelSession* p = w.panel();
    const int32_t dx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, dy = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
    // A key other than the four arrows leaves both steps at 0 and is not taken.
    if (!p || (!dx && !dy)) return false;
    return taken(w, *p, p->arrowKey(dx, dy));
}

LRESULT CALLBACK viewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    PreviewWindow& w = *g_window;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            int32_t width = 0, height = 0;
            // Null when nothing is open, or when a panel's window cannot be shown even though a
            // size was filled in; the view is then grey.
            const uint32_t* pixels = w.doc ? w.doc->picture(width, height) : nullptr;
            if (pixels) {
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
            SetCapture(h);
            SetFocus(h);
            // Set before mouse(), so a capture lost during that call ends the press and is not
            // undone here.
            w.pressed = true;
            mouse(w, lp, panel::kPressBits);
            return 0;
        case WM_MOUSEMOVE:
            // A move with the button down but no press begun in this view counts as hovering, not
            // as a drag.
            if ((wp & MK_LBUTTON) && w.pressed)
                mouse(w, lp, panel::kDragBits);
            else
                hoverStatus(w, toPicture(int16_t(LOWORD(lp)), w.zoom), toPicture(int16_t(HIWORD(lp)), w.zoom));
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: {
            // The gesture ends once: the capture's loss follows the button's release.
            const bool ended = w.pressed;
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back into this
            // procedure. The inner call finds no press, so buttonUp runs once per gesture. A
            // capture lost without a release still ends the gesture through the same path.
            w.pressed = false;
            if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
            if (PanelSession* p = w.panel(); ended && p) taken(w, *p, p->buttonUp());
            return 0;
        }
        case WM_GETDLGCODE:
            // Without this, IsDialogMessageA in the message loop would use the arrows to move the
            // focus, and WM_KEYDOWN would not reach arrowKey.
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            if (arrowKey(w, wp)) return 0;
            return DefWindowProcA(h, msg, wp, lp);
        default:
            return DefWindowProcA(h, msg, wp, lp);
    }
}

// The viewport holds the view, scrolled when the picture is larger than its room.
LRESULT CALLBACK viewportProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    PreviewWindow& w = *g_window;
    if (msg != WM_HSCROLL && msg != WM_VSCROLL) return DefWindowProcA(h, msg, wp, lp);
    (msg == WM_HSCROLL ? w.scrollX : w.scrollY) = scrolled(h, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, wp);
    // Scrolling moves the view itself the other way: scrolled by 40, it sits at -40 and the
    // viewport cuts off the rest.
    SetWindowPos(w.view, nullptr, -w.scrollX, -w.scrollY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return 0;
}

LRESULT CALLBACK mainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    PreviewWindow* w = g_window;
    switch (msg) {
        case WM_SIZE:
            // The status bar is the last child created, so once it exists the others do too; a
            // WM_SIZE sent during creation is passed over.
            if (w && w->view && w->status) layout(*w, LOWORD(lp), HIWORD(lp));
            return 0;
        case WM_HSCROLL:
            for (int i = 0; w && w->doc && i < w->variables; ++i) {
                if (reinterpret_cast<HWND>(lp) != w->tracks[i]) continue;
                const int32_t value = int32_t(SendMessageA(w->tracks[i], TBM_GETPOS, 0, 0));
                // A repeated notification for the same position stops here, without setting the
                // variable again.
                if (value == w->doc->variable(w->tokens[i])) return 0;
                // On a refusal the refresh that follows puts the thumb back to the value the
                // document holds.
                if (!w->doc->setVariable(w->tokens[i], value)) report(*w, w->doc->failure());
                refresh(*w);
            }
            return 0;
        case WM_DROPFILES: {
            char path[MAX_PATH] = {};
            HDROP drop = reinterpret_cast<HDROP>(wp);
            // Only the first file of a drop is taken. The path and the point are both read before
            // DragFinish, which frees the drop's memory.
            const UINT got = DragQueryFileA(drop, 0, path, sizeof path);
            POINT at = {0, 0};
            DragQueryPoint(drop, &at);
            DragFinish(drop);
            // Layout mode gets the first say; a drop it does not want is opened like any other
            // file, with the question about unsaved edits.
            if (got > 0 && got < sizeof path && !dropInLayout(*w, path, at)) openPath(*w, path);
            return 0;
        }
        case WM_COMMAND:
            menuCommand(*w, LOWORD(wp));
            return 0;
        case WM_CLOSE:
            // Returning 0 without default handling matters: DefWindowProcA would destroy the
            // window even when the user chose to stay.
            closeWindow(*w);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(h, msg, wp, lp);
    }
}

// One structure is changed and registered three times, so a field not set again carries over: the
// viewport takes the main window's arrow and background.
void registerClasses(HINSTANCE instance) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = mainProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = viewportProc;
    wc.lpszClassName = kViewportClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = viewProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    // Without a brush the view is not erased first, which avoids flicker, so WM_PAINT must cover
    // it whole.
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kViewClass;
    RegisterClassA(&wc);
}

}  // namespace preview

using namespace preview;

// Decided by the end of the name, not by the contents; openPath treats what does not match as a
// gauge library.
bool isPanelFile(const char* path) { return panel::endsWithFolded(path, ".cfg"); }

// `file` is read before it is written, so the caller must start it as null. A second file name, an
// unknown option or a final --gauges with no folder after it returns false; of two --gauges the
// last one counts.
bool windowArguments(int argc, char** argv, int first, const char*& file, const char*& gauges) {
    for (int i = first; i < argc; ++i) {
        if (panel::sameText(argv[i], "--gauges") && i + 1 < argc)
            gauges = argv[++i];
        else if (!file && argv[i][0] != '-')
            file = argv[i];
        else
            return false;
    }
    return true;
}

int runWindow(const char* path, const char* gaugesFolder) {
    char chosen[MAX_PATH];
    if (!path) {
        if (!askForFile(nullptr, chosen, sizeof chosen, kOpenQuestion)) return panel::kDone;
        path = chosen;
    }
    // Must come before the trackbars and the status bar are created, as it registers their
    // classes.
    InitCommonControls();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    registerClasses(instance);

    auto* w = panel::make<PreviewWindow>();
    if (!w) {
        Text t;
        MessageBoxA(nullptr, t.str(path).str(": there is no memory to open the window").c_str(), "gaugehost",
                    MB_OK | MB_ICONERROR);
        return panel::kUnusableFile;
    }
    // Set before the first CreateWindowExA, since that call already runs mainProc.
    g_window = w;
    // Resolved once here, because later Open dialogs may change the current folder that a relative
    // path depends on.
    if (gaugesFolder) fullPath(gaugesFolder, w->gauges, sizeof w->gauges);
    w->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // WS_EX_ACCEPTFILES is what makes WM_DROPFILES arrive.
    w->main = CreateWindowExA(WS_EX_ACCEPTFILES, kMainClass, "gaugehost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 480, 360, nullptr, makeMenu(*w), instance, nullptr);
    // WS_CLIPCHILDREN keeps the viewport's background from being painted over the view, which
    // would flicker.
    w->viewport =
        CreateWindowExA(0, kViewportClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, kMargin, kMargin, 10, 10,
                        w->main, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kIdViewport)), instance, nullptr);
    w->view = CreateWindowExA(0, kViewClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w->viewport,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(kIdView)), instance, nullptr);
    w->log = child(*w, "EDIT", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                   kIdLog);
    watchLog(*w);
    // Made before openPath, whose rebuild writes to the log, the status bar and the view.
    w->status = child(*w, STATUSCLASSNAMEA, "", SBARS_SIZEGRIP, kIdStatus);
    openPath(*w, path);
    ShowWindow(w->main, SW_SHOWNORMAL);
    UpdateWindow(w->main);

    HACCEL accelerators = makeAccelerators();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Keys typed in the log are the log's own (Ctrl+C copies its text there).
        if (GetFocus() != w->log && TranslateAcceleratorA(w->main, accelerators, &msg)) continue;
        if (IsDialogMessageA(w->main, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DestroyAcceleratorTable(accelerators);
    // The document goes first: it holds a reference to this window as its log.
    panel::unmake(w->doc);
    g_window = nullptr;
    panel::unmake(w);
    return panel::kDone;
}
