// The window driver's session: one gaugehost process and its window, worked
// by messages as the system sends them, every step noted in the steps file
// and every capture saved as a bitmap under the output folder.
#pragma once
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

#include "winhost/dib.h"
#include "winhost/preview_window.h"

namespace driver {

inline std::string out;
inline FILE* steps = nullptr;

// The session's name, and when its last step was noted: every step's time
// goes to OUT/step_times.txt ("SESSION MILLISECONDS STEP"), apart from the
// steps files the test replays, so that the run can say where its time goes.
inline std::string sessionName;
inline DWORD lastNote = 0;

inline void note(const std::string& line) {
    std::fprintf(steps, "%s\n", line.c_str());
    std::fflush(steps);
    const DWORD now = GetTickCount();
    if (FILE* times = std::fopen((out + "/step_times.txt").c_str(), "ab")) {
        std::fprintf(times, "%s %lu %s\n", sessionName.c_str(), static_cast<unsigned long>(now - lastNote), line.c_str());
        std::fclose(times);
    }
    lastNote = now;
}

// The top-level window of a class that belongs to one process: a window of
// the session before may still be closing.
struct WindowSearch {
    DWORD process;
    const char *cls, *title;
    HWND found;
};

inline BOOL CALLBACK matchWindow(HWND h, LPARAM lp) {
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

inline HWND windowOf(DWORD process, const char* cls, const char* title) {
    WindowSearch search = {process, cls, title, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Another process's control: its text, asked for with the messages themselves.
inline std::string textOf(HWND control) {
    const int length = int(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
    std::string text(size_t(length) + 1, '\0');
    SendMessageA(control, WM_GETTEXT, WPARAM(length + 1), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

inline std::string clipboardText() {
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
inline std::vector<uint32_t> grab(const RECT& r) {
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

// Every paint the window owes is done. A step sent to the window returns
// once its handler has marked what must be painted again; the paint itself
// comes later, when the window's thread finds its queue empty, and on a busy
// PC it may come seconds later. A message sent first is answered only once a
// paint the window began by itself is over; then RedrawWindow's update-now
// sends WM_PAINT to each of the window's children that still owes one, the
// parent first, and returns when the last is painted.
inline void paintsDone(HWND top) {
    SendMessageA(top, WM_NULL, 0, 0);
    RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Saves what the screen shows once the window `top` has painted: every paint
// it owes done (paintsDone), then two grabs alike, a moment apart, since Wine
// copies a window's painted pixels to the display once its thread goes idle.
// Two grabs alike alone prove nothing: a window that has not painted yet
// shows the same blank grey twice (a zoomed and scrolled panel was once
// captured so on a loaded PC).
inline bool saveScreen(HWND top, const RECT& r, const std::string& name) {
    paintsDone(top);
    std::vector<uint32_t> pixels = grab(r);
    for (int tries = 0; tries < 20; ++tries) {
        Sleep(100);
        paintsDone(top);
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
        // themselves keep their state in the other process): the handlers
        // moved it before the calls returned.
        RECT picture;
        GetWindowRect(view, &picture);
        POINT corner = {0, 0};
        ClientToScreen(port, &corner);
        note("scrolled " + std::to_string(corner.x - picture.left) + " " + std::to_string(corner.y - picture.top));
    }
    // What the room shows of the picture, scroll bars left out.
    void captureVisible() {
        HWND port = GetParent(view);
        RECT r;
        GetClientRect(port, &r);
        POINT corner = {0, 0};
        ClientToScreen(port, &corner);
        OffsetRect(&r, corner.x, corner.y);
        const std::string name = "window_" + stem + "_" + std::to_string(++captures) + ".bmp";
        saveScreen(main, r, name);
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
    // A double-click on the log's line that begins with `prefix` (a finding,
    // "panel.cfg:20:"). The press before a double-click puts the caret on the
    // line; the caret is put there by the message itself, the line scrolled
    // into view, so no reckoning of where the line is drawn can miss it.
    bool doubleClickFinding(const std::string& prefix) {
        HWND log = GetDlgItem(main, kIdLog);
        const std::string text = textOf(log);
        // The last such line: a check run again lists its findings again.
        const size_t later = text.rfind("\n" + prefix);
        const size_t at = later != std::string::npos ? later + 1 : text.rfind(prefix, 0) == 0 ? 0 : std::string::npos;
        if (at == std::string::npos) return false;
        SendMessageA(log, EM_SETSEL, WPARAM(at + 1), LPARAM(at + 1));
        SendMessageA(log, EM_SCROLLCARET, 0, 0);
        const LRESULT point = SendMessageA(log, EM_POSFROMCHAR, WPARAM(at + 1), 0);
        const LPARAM p = point == -1 ? MAKELPARAM(2, 2) : MAKELPARAM(LOWORD(point) + 1, HIWORD(point) + 2);
        SendMessageA(log, WM_LBUTTONDBLCLK, MK_LBUTTON, p);
        SendMessageA(log, WM_LBUTTONUP, 0, p);
        const size_t end = text.find_first_of("\r\n", at);
        note("dblclick " + text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        return true;
    }

    // ---- The Window menu's dialogs ----
    // The dialog the window shows now, by its caption; null when none comes.
    HWND dialog(const char* caption) {
        HWND box = nullptr;
        for (int i = 0; i < 300 && !box; ++i) {
            box = windowOf(process.dwProcessId, "#32770", caption);
            if (box && !IsWindowVisible(box)) box = nullptr;  // shown once its fields are filled
            if (!box) Sleep(100);
        }
        return box;
    }
    // OK pressed; done once the window is done with what the dialog was for.
    void pressOk(HWND box) {
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(100);
        SendMessageA(main, WM_NULL, 0, 0);
    }
    void type(HWND box, int field, const std::string& text) {
        SendMessageA(GetDlgItem(box, field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Window > New window..., the title typed, OK.
    bool newWindow(const std::string& title) {
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(kMenuNewWindow, 0), 0);
        HWND box = dialog(kNewWindowCaption);
        if (!box) return false;
        type(box, kIdFieldTitle, title);
        pressOk(box);
        note("new-window " + title);
        return true;
    }
    // The fields of the properties dialog; -1: a choice left as it is (or, read, none made).
    struct Properties {
        std::string title, file, size, ident;
        int position = -1, visible = -1;
    };
    Properties read(HWND box) {
        Properties p;
        p.title = textOf(GetDlgItem(box, kIdFieldTitle));
        p.file = textOf(GetDlgItem(box, kIdFieldFile));
        p.size = textOf(GetDlgItem(box, kIdFieldSize));
        p.ident = textOf(GetDlgItem(box, kIdFieldIdent));
        for (int i = 0; i < 9; ++i)
            if (SendMessageA(GetDlgItem(box, kIdFieldPositionFirst + i), BM_GETCHECK, 0, 0) == BST_CHECKED) p.position = i;
        const LRESULT v = SendMessageA(GetDlgItem(box, kIdFieldVisible), BM_GETCHECK, 0, 0);
        p.visible = v == BST_CHECKED ? 1 : v == BST_UNCHECKED ? 0 : -1;
        return p;
    }
    static std::string said(const Properties& p) {
        return "title=" + p.title + "|file=" + p.file + "|size_mm=" + p.size + "|position=" + std::to_string(p.position) +
               "|visible=" + std::to_string(p.visible) + "|ident=" + p.ident;
    }
    // Window > Properties...: what it shows noted, the fields filled, OK.
    bool properties(const Properties& want) {
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(kMenuWindowProperties, 0), 0);
        HWND box = dialog(kPropertiesCaption);
        if (!box) return false;
        note("dialog-shows " + said(read(box)));
        type(box, kIdFieldTitle, want.title);
        type(box, kIdFieldFile, want.file);
        type(box, kIdFieldSize, want.size);
        type(box, kIdFieldIdent, want.ident);
        for (int i = 0; want.position >= 0 && i < 9; ++i)
            SendMessageA(GetDlgItem(box, kIdFieldPositionFirst + i), BM_SETCHECK, i == want.position ? BST_CHECKED : BST_UNCHECKED, 0);
        if (want.visible >= 0)
            SendMessageA(GetDlgItem(box, kIdFieldVisible), BM_SETCHECK, want.visible ? BST_CHECKED : BST_UNCHECKED, 0);
        const std::string left = said(read(box));
        pressOk(box);
        note("properties " + left);
        return true;
    }

    // Edit > Add gauge...: the gallery, the filter typed (one item should be
    // left, picked), how many items and its details noted, then Place. A
    // library placed already asks first: the question noted, answered with
    // `ifPlaced` (IDYES a copy, IDNO the library again); 0 when none is
    // expected. Done once the window has placed the gauge.
    bool gallery(const std::string& filter, int ifPlaced) {
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(kMenuAdd, 0), 0);
        HWND box = dialog(kGalleryCaption);
        if (!box) return false;
        HWND edit = GetDlgItem(box, kIdGalleryFilter), list = GetDlgItem(box, kIdGalleryList);
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(filter.c_str()));
        SendMessageA(box, WM_COMMAND, MAKEWPARAM(kIdGalleryFilter, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
        const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        note("gallery " + filter + "|" + std::to_string(count) + "|" + textOf(GetDlgItem(box, kIdGalleryDetails)));
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        std::string question;
        if (ifPlaced) {
            HWND asked = nullptr;
            for (int i = 0; i < 300 && !asked; ++i) {
                asked = windowOf(process.dwProcessId, "#32770", "gaugehost");
                if (!asked) Sleep(100);
            }
            if (!asked) return false;
            question = textOf(GetDlgItem(asked, 0xFFFF));
            PostMessageA(asked, WM_COMMAND, MAKEWPARAM(ifPlaced, BN_CLICKED), 0);
        }
        for (int i = 0; i < 300 && IsWindow(box); ++i) Sleep(100);
        SendMessageA(main, WM_NULL, 0, 0);
        note("gallery-place " + filter + "|" + (ifPlaced == IDYES ? "copy" : "itself") + "|" + question);
        return true;
    }

    // Window > Import window...: the other panel typed and its windows
    // listed (their titles noted), one picked, OK.
    bool importWindow(const std::string& panel, int window) {
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(kMenuImportWindow, 0), 0);
        HWND box = dialog(kImportWindowCaption);
        if (!box) return false;
        type(box, kIdFieldPanel, panel);
        HWND show = GetDlgItem(box, kIdFieldShowWindows), list = GetDlgItem(box, kIdFieldWindows);
        SendMessageA(box, WM_COMMAND, MAKEWPARAM(kIdFieldShowWindows, BN_CLICKED), reinterpret_cast<LPARAM>(show));
        note("import-list " + panel);
        std::string titles;
        const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // Asked for in UTF-16: Wine hands another process's list text
            // over as UTF-16 even to LB_GETTEXT's ANSI form, which read as
            // ANSI ends after the first letter.
            std::wstring wide(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
            SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(wide.data()));
            char narrow[512] = {};
            WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow, sizeof narrow - 1, nullptr, nullptr);
            const std::string t = narrow;
            titles += (i ? "|" : "") + t;
        }
        note("import-shows " + titles);
        SendMessageA(list, LB_SETCURSEL, WPARAM(window), 0);
        SendMessageA(box, WM_COMMAND, MAKEWPARAM(kIdFieldWindows, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        pressOk(box);
        note("import-window " + panel + " " + std::to_string(window));
        return count > window;
    }

    // File > New panel...: the picture and the folder typed (the title left as offered), OK.
    bool newPanel(const std::string& picture, const std::string& folder) {
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(kMenuNewPanel, 0), 0);
        HWND box = dialog(kNewPanelCaption);
        if (!box) return false;
        type(box, kIdFieldPicture, picture);
        type(box, kIdFieldFolder, folder);
        pressOk(box);
        note("new-panel " + picture + " " + folder);
        return true;
    }

    void title() { note("title " + textOf(main)); }

    // ---- A gauge made from a description ----
    // File > New gauge...: the common file dialog's name field given the
    // description's full path (edt1 in Wine's dialog and Windows 95's; the
    // later Windows hold it in the combo box cmb13), then Open. Done once the
    // window has made the gauge and shows it (or says why not).
    bool newGauge(const std::string& description) {
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(kMenuNewGauge, 0), 0);
        HWND box = dialog(kNewGaugeCaption);
        if (!box) return false;
        char full[MAX_PATH] = {};
        GetFullPathNameA(description.c_str(), sizeof full, full, nullptr);
        HWND name = GetDlgItem(box, edt1);
        SendMessageA(name ? name : GetDlgItem(box, cmb13), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(full));
        pressOk(box);
        note("new-gauge " + description);
        return true;
    }
    // The builder edits a file in Notepad: its first FROM becomes TO
    // ("change FILE|FROM|TO" in the steps, the bench makes the same edit).
    bool change(const std::string& path, const std::string& from, const std::string& to) {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
            std::fclose(f);
        }
        const size_t at = text.find(from);
        if (at == std::string::npos) return false;
        text.replace(at, from.size(), to);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        note("change " + path + "|" + from + "|" + to);
        return true;
    }
    // A picture drawn anew: another file copied over it.
    bool copyOver(const std::string& from, const std::string& to) {
        if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) return false;
        note("copy " + from + " " + to);
        return true;
    }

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
        RECT r;
        GetClientRect(main, &r);
        POINT corner = {0, 0};
        ClientToScreen(main, &corner);
        OffsetRect(&r, corner.x, corner.y);
        r.top -= GetSystemMetrics(SM_CYMENU);
        saveScreen(main, r, name);
    }
    void copyLine() {
        menu(kMenuCopyLine);
        note("copy");
        note("clipboard " + clipboardText());
    }

    void capture() {
        RECT r;
        GetWindowRect(view, &r);
        const std::string name = "window_" + stem + "_" + std::to_string(++captures) + ".bmp";
        saveScreen(main, r, name);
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

}  // namespace driver

// The sessions of the Window menu's dialogs and of check in the window (window_edit_sessions.cpp).
int workWindowEdits(const std::string& gaugehost);
int workWindowRemove(const std::string& gaugehost);
int workWindowImport(const std::string& gaugehost);
int workCheckAndFix(const std::string& gaugehost);
int workGallery(const std::string& gaugehost);
int workOverlays(const std::string& gaugehost);  // window_overlay_sessions.cpp
int workNewGauge(const std::string& gaugehost);  // window_new_gauge_sessions.cpp
