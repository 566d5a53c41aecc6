// Test driver for gaugehost's preview window, run under Wine with an X
// virtual frame buffer: opens the window on each gauge and on two panels,
// works it as a user would (messages to its trackbars, menus and view, as the
// system sends them), and after each step captures the picture's part of the
// screen. It writes what it did to OUT/window_steps.txt (the gauges) and
// OUT/panel_steps.txt (the panels), so the test can replay every step in the
// bench and compare the pictures, the log, the status bar and the clipboard.
//
// The layout sessions edit staged copies and save them; their steps go to
// OUT/layout_steps.txt, and the test compares the saved files with the bench's.
//
//   window_driver.exe GAUGEHOST GAUGEHOSTW OUT gauges|panels|panels-odd|panels-refused|layout|layout-odd
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

#include "winhost/dib.h"
#include "winhost/preview_window.h"

namespace {

std::string out;
FILE* steps = nullptr;

void note(const std::string& line) {
    std::fprintf(steps, "%s\n", line.c_str());
    std::fflush(steps);
}

// The top-level window of a class that belongs to one process: a window of
// the session before may still be closing.
struct WindowSearch {
    DWORD process;
    const char *cls, *title;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND h, LPARAM lp) {
    auto& s = *reinterpret_cast<WindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    char name[64] = {}, text[64] = {};
    GetClassNameA(h, name, sizeof name);
    GetWindowTextA(h, text, sizeof text);
    if (owner != s.process || lstrcmpA(name, s.cls) != 0 || (s.title && lstrcmpA(text, s.title) != 0)) return TRUE;
    s.found = h;
    return FALSE;
}

HWND windowOf(DWORD process, const char* cls, const char* title) {
    WindowSearch search = {process, cls, title, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Another process's control: its text, asked for with the messages themselves.
std::string textOf(HWND control) {
    const int length = int(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
    std::string text(size_t(length) + 1, '\0');
    SendMessageA(control, WM_GETTEXT, WPARAM(length + 1), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "(the clipboard could not be opened)";
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* p = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    text = p ? p : "(no text on the clipboard)";
    if (p) GlobalUnlock(data);
    CloseClipboard();
    return text;
}

// The screen's pixels in a rectangle, 32 bits each, top row first.
std::vector<uint32_t> grab(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO bi = topDown32(w, h);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr), mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    std::vector<uint32_t> pixels;
    if (bits && BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY)) {
        GdiFlush();
        pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(w) * size_t(h));
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Saves what the screen shows once it has settled: two grabs alike, a
// moment apart. A busy PC may still be painting the window when asked.
bool saveScreen(const RECT& r, const std::string& name) {
    std::vector<uint32_t> pixels = grab(r);
    for (int tries = 0; tries < 20; ++tries) {
        Sleep(250);
        std::vector<uint32_t> again = grab(r);
        const bool settled = again == pixels;
        pixels.swap(again);
        if (settled) break;
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (pixels.size() != size_t(w) * size_t(h)) return false;
    const BITMAPINFO bi = topDown32(w, h);
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + DWORD(w * h * 4);
    FILE* f = std::fopen((out + "/" + name).c_str(), "wb");
    if (!f) return false;
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&bi.bmiHeader, sizeof(BITMAPINFOHEADER), 1, f);
    std::fwrite(pixels.data(), 4, pixels.size(), f);
    std::fclose(f);
    return true;
}

struct Session {
    PROCESS_INFORMATION process = {};
    HWND main = nullptr, view = nullptr;
    std::string stem;
    int captures = 0;

    int zoomFactor = 1;

    // Starts "PROGRAM ARGUMENTS".
    bool start(const std::string& program, const std::string& arguments, const std::string& name) {
        stem = name;
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::string line = "\"" + program + "\" " + arguments;
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back(0);
        return CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process);
    }

    // The window is ready once it is shown; its children exist by then.
    bool waitForWindow(int tenthsOfSeconds) {
        for (int i = 0; i < tenthsOfSeconds && !(main && IsWindowVisible(main)); ++i) {
            Sleep(100);
            main = windowOf(process.dwProcessId, kMainClass, nullptr);
        }
        return main != nullptr;
    }

    bool open(const std::string& gaugehost, const std::string& library, const std::string& name) {
        if (!start(gaugehost, "window " + library, name) || !waitForWindow(300)) return false;
        view = GetDlgItem(GetDlgItem(main, kIdViewport), kIdView);
        SetForegroundWindow(main);
        Sleep(500);
        note("open " + library);
        return view != nullptr;
    }

    // A panel, by any of the ways a builder opens one: "panel ARGUMENTS" in the steps.
    bool openPanel(const std::string& program, const std::string& arguments, const std::string& name) {
        if (!start(program, arguments, name) || !waitForWindow(300)) return false;
        view = GetDlgItem(GetDlgItem(main, kIdViewport), kIdView);
        SetForegroundWindow(main);
        Sleep(500);
        note("panel " + arguments);
        return view != nullptr;
    }

    void setTrack(int index, int value) {
        HWND track = GetDlgItem(main, kIdTrackFirst + index);
        SendMessageA(track, TBM_SETPOS, TRUE, value);
        SendMessageA(main, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, value), reinterpret_cast<LPARAM>(track));
        note("track " + std::to_string(index) + " " + std::to_string(value));
    }

    // A menu command, as the menu or its key sends it.
    void menu(int id) { SendMessageA(main, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    void zoom(int factor) {
        menu(kMenuZoomFirst + factor - 1);
        zoomFactor = factor;
        note("zoom " + std::to_string(factor));
    }

    // Points are in the picture's pixels; the view shows them zoomed.
    void mouse(UINT message, WPARAM keys, int x, int y) {
        SendMessageA(view, message, keys, MAKELPARAM(x * zoomFactor, y * zoomFactor));
    }
    void press(int x, int y) {
        mouse(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        note("press " + std::to_string(x) + " " + std::to_string(y));
    }
    void drag(int x, int y) {
        mouse(WM_MOUSEMOVE, MK_LBUTTON, x, y);
        note("drag " + std::to_string(x) + " " + std::to_string(y));
    }
    // In layout mode the release ends a gesture: the test replays it.
    void release(int x, int y) {
        mouse(WM_LBUTTONUP, 0, x, y);
        note("release " + std::to_string(x) + " " + std::to_string(y));
    }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }

    // ---- A panel's own steps ----
    // A page right and a page down in the room that scrolls a large picture.
    void scroll() {
        HWND port = GetParent(view);
        SendMessageA(port, WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        SendMessageA(port, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        // Read off where the view now lies in the room (the scroll bars
        // themselves keep their state in the other process).
        Sleep(200);
        RECT picture;
        GetWindowRect(view, &picture);
        POINT corner = {0, 0};
        ClientToScreen(port, &corner);
        note("scrolled " + std::to_string(corner.x - picture.left) + " " + std::to_string(corner.y - picture.top));
    }
    // What the room shows of the picture, scroll bars left out.
    void captureVisible() {
        Sleep(150);  // then saveScreen waits until the screen has settled
        HWND port = GetParent(view);
        RECT r;
        GetClientRect(port, &r);
        POINT corner = {0, 0};
        ClientToScreen(port, &corner);
        OffsetRect(&r, corner.x, corner.y);
        const std::string name = "window_" + stem + "_" + std::to_string(++captures) + ".bmp";
        saveScreen(r, name);
        note("capture-part " + name);
    }
    void window(int i) {
        menu(kMenuWindowFirst + i);
        note("window " + std::to_string(i));
    }
    void layout(bool on) {
        menu(kMenuLayout);
        note(on ? "layout on" : "layout off");
    }
    void still(bool on) {
        menu(kMenuStill);
        note(on ? "still on" : "still off");
    }
    void arrow(WPARAM key) {
        SendMessageA(view, WM_KEYDOWN, key, 0);
        SendMessageA(view, WM_KEYUP, key, 0);
        note(std::string("nudge ") + (key == VK_LEFT ? "-1 0" : key == VK_RIGHT ? "1 0" : key == VK_UP ? "0 -1" : "0 1"));
    }
    void status() { note("status " + textOf(GetDlgItem(main, kIdStatus))); }
    // A double-click on the log's row `line` (from 0, as the control counts
    // its rows, a wrapped line taking more than one), inside its first letter.
    void doubleClickLogLine(int line) {
        HWND log = GetDlgItem(main, kIdLog);
        const LRESULT index = SendMessageA(log, EM_LINEINDEX, WPARAM(line), 0);
        const LRESULT point = SendMessageA(log, EM_POSFROMCHAR, WPARAM(index), 0);
        const LPARAM at = MAKELPARAM(LOWORD(point) + 1, HIWORD(point) + 1);
        SendMessageA(log, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(log, WM_LBUTTONUP, 0, at);
        SendMessageA(log, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageA(log, WM_LBUTTONUP, 0, at);
        note("dblclick-log " + std::to_string(line));
    }
    void title() { note("title " + textOf(main)); }

    // ---- Layout mode's edits ----
    // A command that shows no message box, sent: done when the call returns.
    void command(int id, const std::string& step) {
        SendMessageA(main, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        note(step);
    }
    // A library dropped on the picture at a picture point, as the shell drops
    // one: a DROPFILES block in the window's own process, its point in the
    // main window's client area.
    bool drop(const std::string& library, int x, int y) {
        char full[MAX_PATH] = {};
        GetFullPathNameA(library.c_str(), sizeof full, full, nullptr);
        POINT at = {x * zoomFactor, y * zoomFactor};
        MapWindowPoints(view, main, &at, 1);
        std::vector<char> block(sizeof(DROPFILES) + lstrlenA(full) + 2, 0);
        auto* d = reinterpret_cast<DROPFILES*>(block.data());
        d->pFiles = sizeof(DROPFILES);
        d->pt = at;
        lstrcpyA(block.data() + sizeof(DROPFILES), full);
        void* remote = VirtualAllocEx(process.hProcess, nullptr, block.size(), MEM_COMMIT, PAGE_READWRITE);
        if (!remote || !WriteProcessMemory(process.hProcess, remote, block.data(), block.size(), nullptr)) return false;
        // Posted, as the shell posts it; done once the status bar shows the new gauge's line.
        const std::string before = textOf(GetDlgItem(main, kIdStatus));
        PostMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
        for (int i = 0; i < 600 && textOf(GetDlgItem(main, kIdStatus)) == before; ++i) Sleep(100);
        note("drop " + library + " " + std::to_string(x) + " " + std::to_string(y));
        return true;
    }
    // The message box the window shows now: its sentence noted, and answered.
    bool answer(int button, const std::string& step) {
        HWND box = nullptr;
        for (int i = 0; i < 300 && !box; ++i) {
            box = windowOf(process.dwProcessId, "#32770", "gaugehost");
            if (!box) Sleep(100);
        }
        if (!box) return false;
        note("message " + textOf(GetDlgItem(box, 0xFFFF)));
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(100);
        // Sent, this is answered once the window is done with what the box was for.
        SendMessageA(main, WM_NULL, 0, 0);
        note(step);
        return true;
    }
    // Someone else changes the file while the window has it open.
    void modify(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "ab");
        if (f) {
            std::fputs("; changed by someone else\r\n", f);
            std::fclose(f);
        }
        note("modify " + path);
    }
    // The window and its menu bar, for the README.
    void screenshot(const std::string& name) {
        Sleep(150);  // then saveScreen waits until the screen has settled
        RECT r;
        GetClientRect(main, &r);
        POINT corner = {0, 0};
        ClientToScreen(main, &corner);
        OffsetRect(&r, corner.x, corner.y);
        r.top -= GetSystemMetrics(SM_CYMENU);
        saveScreen(r, name);
    }
    void copyLine() {
        menu(kMenuCopyLine);
        note("copy");
        note("clipboard " + clipboardText());
    }

    void capture() {
        Sleep(150);  // then saveScreen waits until the screen has settled
        RECT r;
        GetWindowRect(view, &r);
        const std::string name = "window_" + stem + "_" + std::to_string(++captures) + ".bmp";
        saveScreen(r, name);
        note("capture " + name);
    }

    // A library the host cannot use: the window reports it in a message box,
    // and once that is answered, the window is there for the next gauge.
    bool openRefused(const std::string& gaugehost, const std::string& library, const std::string& name) {
        if (!start(gaugehost, "window " + library, name)) return false;
        note("refuse " + library);
        HWND box = nullptr;
        for (int i = 0; i < 300 && !box; ++i) {
            Sleep(100);
            box = windowOf(process.dwProcessId, "#32770", "gaugehost");
        }
        if (!box) return false;
        char text[512] = {};
        SendMessageA(GetDlgItem(box, 0xFFFF), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        note(std::string("message ") + text);
        SendMessageA(box, WM_COMMAND, IDOK, 0);
        return waitForWindow(100);
    }

    // The client area with the menu bar above it: no window manager runs on
    // the virtual display to draw a frame.
    void close(const std::string& picture = "", int answerToSave = 0) {
        if (!picture.empty()) screenshot(picture);
        const std::string log = textOf(GetDlgItem(main, kIdLog));
        FILE* f = std::fopen((out + "/window_" + stem + ".log").c_str(), "wb");
        if (f) {
            std::fwrite(log.data(), 1, log.size(), f);
            std::fclose(f);
        }
        note("log window_" + stem + ".log");
        PostMessageA(main, WM_CLOSE, 0, 0);
        // Unsaved edits: the window asks first.
        if (answerToSave && !answer(answerToSave, answerToSave == IDNO ? "answer no" : "answer yes")) note("no question");
        // A GUI process under Wine on a busy PC may take a while to end.
        WaitForSingleObject(process.hProcess, 60000);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        note("closed " + std::to_string(status));
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
};

}  // namespace

// The panels: the example where a simulator keeps it (its gauges in the
// simulator's Gauges folder), then (workOddPanel) the odd panel with a
// gauges folder of its own. Points are the panel's pixels.
int workPanels(const std::string& gaugehost) {
    steps = std::fopen((out + "/panel_steps.txt").c_str(), "w");
    if (!steps) return 2;
    const std::string example = "sim/Aircraft/Example/panel/panel.cfg";

    Session panel;
    if (!panel.openPanel(gaugehost, "window " + example, "example")) return 1;
    panel.capture();
    panel.setTrack(1, 8192);  // the mixture lever: the trackbars follow the table of variables
    panel.capture();
    // The throttle's shaft (the throttle at 16,16): pressed, then dragged down.
    panel.press(61, 56);
    panel.drag(61, 56);
    panel.drag(61, 66);
    panel.capture();
    panel.drag(61, 86);
    panel.release(61, 86);
    panel.capture();
    // The selector (at 228,60): its right half, then its left.
    panel.click(288, 90);
    panel.capture();
    panel.click(248, 90);
    panel.capture();
    panel.zoom(2);
    panel.capture();
    // At 4 times the panel is larger than the virtual screen: it scrolls.
    panel.zoom(4);
    panel.scroll();
    panel.captureVisible();
    panel.zoom(1);
    // Layout mode: the mixture lever (at 128,40) dragged 12 right and 8 down.
    panel.layout(true);
    panel.capture();
    panel.status();
    panel.press(150, 60);
    panel.drag(162, 68);
    panel.release(162, 68);
    panel.capture();
    panel.status();
    panel.copyLine();
    panel.arrow(VK_RIGHT);
    panel.status();
    panel.capture();
    panel.layout(false);
    panel.capture();
    panel.close("panel_screenshot.bmp", IDNO);  // the move is not for the shared files
    std::fclose(steps);
    return 0;
}

// The odd panel; its steps follow the example's.
int workOddPanel(const std::string& gaugehost) {
    steps = std::fopen((out + "/panel_steps.txt").c_str(), "a");
    if (!steps) return 2;
    // Two pixels a unit; warnings, boxes and a second window.
    Session odd;
    if (!odd.openPanel(gaugehost, "window odd/panel.cfg --gauges odd/gauges", "odd")) return 1;
    odd.capture();
    odd.click(40, 40);
    odd.click(250, 120);
    odd.capture();
    odd.window(1);
    odd.capture();
    odd.setTrack(0, 12288);
    odd.capture();
    odd.zoom(3);
    odd.capture();
    odd.zoom(1);
    odd.window(0);
    odd.capture();
    // Still pictures: every gauge drawn from its records and none running,
    // then the gauges running again.
    odd.still(true);
    odd.capture();
    odd.still(false);
    // gauge08 (at 110,40 units) dragged 7 right and 3 up: 4 and -2 units,
    // then a unit right and a unit down by the arrow keys.
    odd.layout(true);
    odd.press(230, 90);
    odd.drag(237, 87);
    odd.release(237, 87);
    odd.status();
    odd.arrow(VK_RIGHT);
    odd.arrow(VK_DOWN);
    odd.status();
    odd.copyLine();
    odd.capture();
    odd.close("", IDNO);
    std::fclose(steps);
    return 0;
}

// gaugehostw.exe, and panels the window refuses; their steps follow the others'.
int workPanelsRefused(const std::string& gaugehost, const std::string& gaugehostw) {
    steps = std::fopen((out + "/panel_steps.txt").c_str(), "a");
    if (!steps) return 2;
    const std::string example = "sim/Aircraft/Example/panel/panel.cfg";
    Session windowsProgram;
    if (!windowsProgram.openPanel(gaugehostw, example, "gaugehostw")) return 1;
    windowsProgram.capture();
    windowsProgram.close();

    Session missing;
    if (!missing.openRefused(gaugehost, "missing.cfg", "missing")) return 1;
    missing.close();

    // A first window that cannot be shown: a message box, and the Window menu
    // still reaches the second.
    Session bigFirst;
    if (!bigFirst.openRefused(gaugehost, "odd/big_first_window/panel.cfg --gauges odd/gauges", "big_first")) return 1;
    bigFirst.view = GetDlgItem(GetDlgItem(bigFirst.main, kIdViewport), kIdView);
    bigFirst.window(1);
    bigFirst.capture();
    bigFirst.close();
    std::fclose(steps);
    return 0;
}

// Layout mode's edits, saved: the example placed as a simulator keeps it
// (the mixture lever not in its Gauges folder but in another folder), then
// the odd panel's two windows, a file changed on disk, and the question
// before unsaved edits are lost. Points are the panel's pixels.
int workLayoutExample(const std::string& gaugehost) {
    steps = std::fopen((out + "/layout_steps.txt").c_str(), "w");
    if (!steps) return 2;
    Session example;
    if (!example.openPanel(gaugehost, "window out/layout/sim/Aircraft/Example/panel/panel.cfg", "layout_example"))
        return 1;
    example.layout(true);
    // The throttle (at 16,16) dragged 10 right and 4 down.
    example.press(60, 100);
    example.drag(65, 102);
    example.drag(70, 104);
    example.release(70, 104);
    example.status();
    // The selector (228,60, 100x92) picked, then its size handle dragged 20 left.
    example.click(260, 100);
    example.press(325, 149);
    example.drag(305, 139);
    example.release(305, 139);
    example.status();
    example.capture();
    // The mixture lever removed; the selector's key becomes gauge01 at once.
    example.click(150, 60);
    example.command(kMenuRemove, "remove");
    example.capture();
    // The mixture lever dropped from another folder, then undone and redone.
    if (!example.drop("out/layout/elsewhere/Varnel_T8_MIX.gau", 140, 30)) return 1;
    example.status();
    example.capture();
    example.command(kMenuUndo, "undo");
    example.capture();
    example.command(kMenuRedo, "redo");
    example.title();
    example.command(kMenuSave, "save");
    example.title();
    example.capture();
    // The README's picture: layout mode, the selector picked with its handle.
    example.click(260, 100);
    example.capture();
    example.screenshot("layout_screenshot.bmp");
    // Outside layout mode the gauges take the mouse where they now are.
    example.layout(false);
    example.click(290, 90);
    example.capture();
    example.close();
    std::fclose(steps);
    return 0;
}

// The odd panel's steps follow the example's in the same file.
int workLayoutOdd(const std::string& gaugehost) {
    steps = std::fopen((out + "/layout_steps.txt").c_str(), "a");
    if (!steps) return 2;
    Session odd;
    if (!odd.openPanel(gaugehost, "window out/layout/odd/panel.cfg --gauges odd/gauges", "layout_odd")) return 1;
    odd.layout(true);
    // Window 00, two pixels a unit: gauge08 a unit right by the arrow key.
    odd.click(230, 90);
    odd.arrow(VK_RIGHT);
    odd.status();
    // Window 01: its mixture lever 20 right and 10 down; then back to 00.
    odd.window(1);
    odd.press(10, 10);
    odd.drag(30, 20);
    odd.release(30, 20);
    odd.status();
    odd.capture();
    odd.window(0);
    odd.capture();
    odd.title();
    odd.command(kMenuSave, "save");
    odd.title();
    // Another edit; the file changes on disk; the save is refused and the edit stays.
    odd.click(230, 90);
    odd.arrow(VK_DOWN);
    odd.modify("out/layout/odd/panel.cfg");
    PostMessageA(odd.main, WM_COMMAND, MAKEWPARAM(kMenuSave, 0), 0);
    if (!odd.answer(IDOK, "save refused")) return 1;
    odd.title();
    odd.capture();
    // Closing asks: Cancel keeps the window, Don't Save leaves the file as it is.
    PostMessageA(odd.main, WM_CLOSE, 0, 0);
    if (!odd.answer(IDCANCEL, "answer cancel")) return 1;
    odd.title();
    odd.close("", IDNO);
    std::fclose(steps);
    return 0;
}

int main(int argc, char** argv) {
    const std::string part = argc == 5 ? argv[4] : "";
    const char* parts[] = {"gauges", "panels", "panels-odd", "panels-refused", "layout", "layout-odd"};
    bool known = false;
    for (const char* p : parts) known = known || part == p;
    if (argc != 5 || !known) {
        std::fprintf(stderr,
                     "usage: window_driver GAUGEHOST GAUGEHOSTW OUT gauges|panels|panels-odd|panels-refused|layout|layout-odd\n");
        return 2;
    }
    const std::string gaugehost = argv[1], gaugehostw = argv[2];
    out = argv[3];
    CreateDirectoryA(out.c_str(), nullptr);
    // Several command lines, each well inside the PC's limit of one command.
    if (part == "panels") return workPanels(gaugehost);
    if (part == "panels-odd") return workOddPanel(gaugehost);
    if (part == "panels-refused") return workPanelsRefused(gaugehost, gaugehostw);
    if (part == "layout") return workLayoutExample(gaugehost);
    if (part == "layout-odd") return workLayoutOdd(gaugehost);
    steps = std::fopen((out + "/window_steps.txt").c_str(), "w");
    if (!steps) return 2;

    Session throttle;
    if (!throttle.open(gaugehost, "Ostrin.Lark_Throttle.gau", "throttle")) return 1;
    throttle.capture();
    throttle.setTrack(0, 8192);
    throttle.capture();
    // A press on the shaft, then a drag down it: the area takes drags only.
    throttle.press(45, 40);
    throttle.drag(45, 40);
    throttle.drag(45, 50);
    throttle.capture();
    throttle.drag(45, 70);
    throttle.release(45, 70);
    throttle.capture();
    throttle.close();

    Session mixture;
    if (!mixture.open(gaugehost, "Varnel_T8_MIX.gau", "mixture")) return 1;
    mixture.setTrack(0, 4096);
    mixture.capture();
    mixture.press(10, 38);
    mixture.release(10, 38);
    mixture.capture();
    mixture.press(20, 5);
    mixture.drag(20, 60);
    mixture.release(20, 60);
    mixture.capture();
    mixture.close();

    Session selector;
    if (!selector.open(gaugehost, "Varnel_T8_FSEL.gau", "selector")) return 1;
    selector.capture();
    selector.press(60, 30);
    selector.release(60, 30);
    selector.capture();
    selector.press(20, 30);
    selector.release(20, 30);
    selector.capture();
    selector.press(40, 30);
    selector.release(40, 30);
    selector.setTrack(0, 1);
    selector.capture();
    selector.setTrack(0, 3);
    selector.capture();
    selector.zoom(2);
    selector.capture();
    selector.close("window_screenshot.bmp");

    Session refused;
    if (!refused.openRefused(gaugehost, "no_linkage.gau", "refused")) return 1;
    refused.close();
    // A library whose entry point never returns: stopped inside the loader
    // after the runaway limit, reported, and the window goes on.
    Session runaway;
    if (!runaway.openRefused(gaugehost, "hangs_at_load.gau", "runaway")) return 1;
    runaway.close();
    std::fclose(steps);
    return 0;
}
