// Test driver for gaugehost's preview window, run under Wine with an X
// virtual frame buffer: opens the window on each gauge, works it as a user
// would (messages to its trackbars and gauge view, as the system sends them),
// and after each step captures the gauge's part of the screen. It writes what
// it did to OUT/window_steps.txt, so the test can replay every step in the
// bench and compare the pictures and the log.
//
//   window_driver.exe GAUGEHOST OUT
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

#include "winhost/dib.h"
#include "winhost/panel_window.h"

namespace {

std::string out;
FILE* steps = nullptr;

void note(const std::string& line) {
    std::fprintf(steps, "%s\n", line.c_str());
    std::fflush(steps);
}

bool saveScreen(const RECT& r, const std::string& name) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO bi = topDown32(w, h);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr), mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    const BOOL ok = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + DWORD(w * h * 4);
    FILE* f = std::fopen((out + "/" + name).c_str(), "wb");
    if (f) {
        std::fwrite(&fh, sizeof fh, 1, f);
        std::fwrite(&bi.bmiHeader, sizeof(BITMAPINFOHEADER), 1, f);
        std::fwrite(bits, 4, size_t(w) * size_t(h), f);
        std::fclose(f);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok && f;
}

struct Session {
    PROCESS_INFORMATION process = {};
    HWND main = nullptr, view = nullptr;
    std::string stem;
    int captures = 0;

    // Starts "gaugehost window LIBRARY".
    bool start(const std::string& gaugehost, const std::string& library, const std::string& name) {
        stem = name;
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::string line = "\"" + gaugehost + "\" window " + library;
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back(0);
        return CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process);
    }

    // The window is ready once it is shown; its children exist by then.
    bool waitForWindow(int tenthsOfSeconds) {
        for (int i = 0; i < tenthsOfSeconds && !(main && IsWindowVisible(main)); ++i) {
            Sleep(100);
            main = FindWindowA(kMainClass, nullptr);
        }
        return main != nullptr;
    }

    bool open(const std::string& gaugehost, const std::string& library, const std::string& name) {
        if (!start(gaugehost, library, name) || !waitForWindow(300)) return false;
        view = GetDlgItem(main, kIdView);
        SetForegroundWindow(main);
        Sleep(500);
        note("open " + library);
        return view != nullptr;
    }

    void setTrack(int index, int value) {
        HWND track = GetDlgItem(main, kIdTrackFirst + index);
        SendMessageA(track, TBM_SETPOS, TRUE, value);
        SendMessageA(main, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, value), reinterpret_cast<LPARAM>(track));
        note("track " + std::to_string(index) + " " + std::to_string(value));
    }

    // The View menu's zoom, as the menu or its key sends it.
    void zoom(int factor) {
        SendMessageA(main, WM_COMMAND, MAKEWPARAM(kMenuZoomFirst + factor - 1, 0), 0);
        note("zoom " + std::to_string(factor));
    }

    void mouse(UINT message, WPARAM keys, int x, int y) { SendMessageA(view, message, keys, MAKELPARAM(x, y)); }
    void press(int x, int y) {
        mouse(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        note("press " + std::to_string(x) + " " + std::to_string(y));
    }
    void drag(int x, int y) {
        mouse(WM_MOUSEMOVE, MK_LBUTTON, x, y);
        note("drag " + std::to_string(x) + " " + std::to_string(y));
    }
    void release(int x, int y) { mouse(WM_LBUTTONUP, 0, x, y); }

    void capture() {
        Sleep(400);
        RECT r;
        GetWindowRect(view, &r);
        const std::string name = "window_" + stem + "_" + std::to_string(++captures) + ".bmp";
        saveScreen(r, name);
        note("capture " + name);
    }

    // A library the host cannot use: the window reports it in a message box,
    // and once that is answered, the window is there for the next gauge.
    bool openRefused(const std::string& gaugehost, const std::string& library, const std::string& name) {
        if (!start(gaugehost, library, name)) return false;
        note("refuse " + library);
        HWND box = nullptr;
        for (int i = 0; i < 300 && !box; ++i) {
            Sleep(100);
            box = FindWindowA("#32770", "gaugehost");
        }
        if (!box) return false;
        char text[512] = {};
        SendMessageA(GetDlgItem(box, 0xFFFF), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        note(std::string("message ") + text);
        SendMessageA(box, WM_COMMAND, IDOK, 0);
        return waitForWindow(100);
    }

    void close(bool screenshot) {
        if (screenshot) {
            // The client area with the menu bar above it: no window manager
            // runs on the virtual display to draw a frame.
            Sleep(400);
            RECT r;
            GetClientRect(main, &r);
            POINT corner = {0, 0};
            ClientToScreen(main, &corner);
            OffsetRect(&r, corner.x, corner.y);
            r.top -= GetSystemMetrics(SM_CYMENU);
            saveScreen(r, "window_screenshot.bmp");
        }
        // Another process's control: ask it for its text with the messages themselves.
        const int length = int(SendMessageA(GetDlgItem(main, kIdLog), WM_GETTEXTLENGTH, 0, 0));
        std::string log(size_t(length) + 1, '\0');
        SendMessageA(GetDlgItem(main, kIdLog), WM_GETTEXT, WPARAM(length + 1), reinterpret_cast<LPARAM>(log.data()));
        log.resize(size_t(length));
        FILE* f = std::fopen((out + "/window_" + stem + ".log").c_str(), "wb");
        if (f) {
            std::fwrite(log.data(), 1, log.size(), f);
            std::fclose(f);
        }
        note("log window_" + stem + ".log");
        PostMessageA(main, WM_CLOSE, 0, 0);
        WaitForSingleObject(process.hProcess, 20000);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        note("closed " + std::to_string(status));
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_driver GAUGEHOST OUT\n");
        return 2;
    }
    const std::string gaugehost = argv[1];
    out = argv[2];
    CreateDirectoryA(out.c_str(), nullptr);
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
    throttle.close(false);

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
    mixture.close(false);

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
    selector.close(true);

    Session refused;
    if (!refused.openRefused(gaugehost, "no_linkage.gau", "refused")) return 1;
    refused.close(false);
    // A library whose entry point never returns: stopped inside the loader
    // after the runaway limit, reported, and the window goes on.
    Session runaway;
    if (!runaway.openRefused(gaugehost, "hangs_at_load.gau", "runaway")) return 1;
    runaway.close(false);
    std::fclose(steps);
    return 0;
}
