// The preview window's state and the few steps its parts share: the window
// itself (preview_window.cpp: the picture, the controls, the message loop),
// its menus and keys (window_menus.cpp) and layout mode's edits of a panel
// (layout_commands.cpp). One window per process.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include "winhost/window_document.h"

namespace preview {

constexpr int kMaxVariables = 4;

struct PreviewWindow final : WindowLog {
    WindowDocument* doc = nullptr;
    HWND main = nullptr, viewport = nullptr, view = nullptr, log = nullptr, status = nullptr;
    int scrollX = 0, scrollY = 0;  // where the picture is scrolled to in the viewport
    HWND labels[kMaxVariables] = {}, tracks[kMaxVariables] = {}, readouts[kMaxVariables] = {};
    uint32_t tokens[kMaxVariables] = {};
    int variables = 0;
    int zoom = 1;
    bool pressed = false;  // the left button went down in the view and is not up yet
    bool layoutMode = false;
    HFONT font = nullptr;
    HMENU windowMenu = nullptr;
    char gauges[MAX_PATH] = {};  // where a panel's gauges are, when given

    // Every line of the documents goes to the log pane.
    void line(const panel::Text& t) override {
        const int end = GetWindowTextLengthA(log);
        SendMessageA(log, EM_SETSEL, WPARAM(end), LPARAM(end));
        panel::Text l;
        l.str(t.c_str()).str("\r\n");
        SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(l.c_str()));
    }
};

// A failure the document has logged: a message box says it too.
void report(PreviewWindow& w, const char* sentence);
// After any change: the picture, the variables' controls and the status bar.
void refresh(PreviewWindow& w);
// A new document, another window of the panel, or an edit: the caption, the
// menus and everything around the picture anew.
void rebuild(PreviewWindow& w);
bool askForFile(HWND owner, char* path, size_t capacity, const char* filter, const char* title);
// Client pixels of the view to picture pixels.
int32_t toPicture(int client, int zoom);

// window_menus.cpp
HMENU makeMenu(PreviewWindow& w);
HACCEL makeAccelerators();
void checkMenus(PreviewWindow& w);
void fillWindowMenu(PreviewWindow& w);

// layout_commands.cpp
// Edit > Copy gauge line, Remove gauge, Add gauge..., Undo, Redo and File >
// Save; false for any other command.
bool layoutCommand(PreviewWindow& w, int id);
// A file dropped in layout mode at a point of the main window's client area:
// a library is added there; false when the drop is not layout mode's.
bool dropInLayout(PreviewWindow& w, const char* path, POINT at);
// Before the window closes or another file is opened: unsaved edits are
// saved, dropped or kept as the builder answers. False: stay as it is.
bool mayLeave(PreviewWindow& w);
// The status bar in layout mode: the picked gauge's line, or what to do.
void showLayoutStatus(PreviewWindow& w);

}  // namespace preview
