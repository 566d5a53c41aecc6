// The preview window's state and the few steps its parts share: the window
// itself (preview_window.cpp: the picture, the controls, the message loop),
// where its children go (window_placement.cpp), its actions' table, which
// makes its menus, keys and commands (window_menus.cpp), and layout mode's
// edits of a panel (layout_commands.cpp), and its log (log_pane.cpp). One
// window per process.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include "winhost/window_document.h"

namespace preview {

constexpr int kMaxVariables = 4;
constexpr int kMargin = 8;  // around the picture, the controls and the log

struct PreviewWindow final : WindowLog {
    WindowDocument* doc = nullptr;
    HWND main = nullptr, viewport = nullptr, view = nullptr, log = nullptr, status = nullptr;
    int scrollX = 0, scrollY = 0;  // where the picture is scrolled to in the viewport
    HWND labels[kMaxVariables] = {}, tracks[kMaxVariables] = {}, readouts[kMaxVariables] = {};
    uint32_t tokens[kMaxVariables] = {};
    int variables = 0;
    int zoom = 1;
    bool pressed = false;  // the left button went down in the view and is not up yet
    HFONT font = nullptr;
    HMENU windowMenu = nullptr;
    char gauges[MAX_PATH] = {};  // where a panel's gauges are, when given

    // The panel's windows, layout mode and edits; null with a gauge or nothing open.
    PanelSession* panel() const { return doc ? doc->panel() : nullptr; }
    // The panel in layout mode, where the pointer picks, moves and sizes gauges; null otherwise.
    PanelSession* inLayout() const {
        PanelSession* p = panel();
        return p && p->layoutMode() ? p : nullptr;
    }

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
// After an edit of the panel, done or refused: rebuilt, and a refusal said.
void edited(PreviewWindow& w, PanelSession& p, bool ok);
// What the common file dialog of Windows 95 is asked, by every Open and
// Browse... (file_dialogs.cpp).
struct FileQuestion {
    const char* filter = "";       // pairs of a name and its patterns, each ended by a 0
    const char* title = "";
    const char* suggested = "";    // the name it starts with
    const char* folder = nullptr;  // the folder it opens in; null: Windows' choice
    bool saving = false;           // a name to write, which need not exist yet
    bool keepsFolder = true;       // the process's current folder left as it was
};
// The path chosen, into `path`; false when none was.
bool askForFile(HWND owner, char* path, size_t capacity, const FileQuestion& q);
// A path asked for into a dialog's field (saving: the folder of the name
// chosen); false when none was.
bool browseInto(HWND dialog, int field, const FileQuestion& q);
// Client pixels of the view to picture pixels.
int32_t toPicture(int client, int zoom);

// The window's own actions (preview_window.cpp), as the table calls them.
void openByDialog(PreviewWindow& w);  // File > Open
// A gauge or a panel opened in the window; `asked`: the question before
// unsaved edits are lost was asked already.
void openPath(PreviewWindow& w, const char* path, bool asked = false);
// The same, a panel with its gauges in `gauges` (null: the runner's choice);
// the one above hands it the window's --gauges.
void openPath(PreviewWindow& w, const char* path, bool asked, const char* gauges);
void closeWindow(PreviewWindow& w);   // File > Exit, and the close box
// new_gauge_window.cpp: File > New gauge... and File > Reload gauge.
void newGaugeByDialog(PreviewWindow& w);
void reloadGauge(PreviewWindow& w);
bool madeGaugeShown(PreviewWindow& w);  // the window shows the gauge it last made
void setZoom(PreviewWindow& w, int zoom);
void toggleLayout(PreviewWindow& w);  // View > Layout
void toggleStill(PreviewWindow& w);   // View > Still pictures
// overlay_commands.cpp
void toggleSeeThrough(PreviewWindow& w);  // View > See-through
void toggleMouseAreas(PreviewWindow& w);  // View > Mouse areas
void mendStrayBlack(PreviewWindow& w);    // Tools > Mend stray black
// The pointer over the picture, no button down: the status line over a dead area, with mouse areas shown.
void hoverStatus(PreviewWindow& w, int32_t x, int32_t y);
void showPanelWindow(PreviewWindow& w, int i);

// window_placement.cpp
// Places the children in a client area of the given size.
void layout(PreviewWindow& w, int clientWidth, int clientHeight);
// Sizes the window to show the picture, its controls, the log and the status
// bar, as far as the screen's work area allows.
void fitWindow(PreviewWindow& w);
// A scroll bar of the viewport moved (WM_HSCROLL, WM_VSCROLL): its new position.
int scrolled(HWND viewport, int bar, WPARAM wp);

// window_menus.cpp
HMENU makeMenu(PreviewWindow& w);
HACCEL makeAccelerators();
void checkMenus(PreviewWindow& w);
void fillWindowMenu(PreviewWindow& w);
// A menu item chosen or its key pressed (WM_COMMAND): its action.
void menuCommand(PreviewWindow& w, int id);

// layout_commands.cpp: layout mode's actions, as the table calls them.
void copyLine(PreviewWindow& w);     // Edit > Copy gauge line
void removeGauge(PreviewWindow& w);  // Edit > Remove gauge
void addByDialog(PreviewWindow& w);  // the gallery's Browse...: a library from any folder
void galleryByDialog(PreviewWindow& w);  // Edit > Add gauge... (gallery_dialog.cpp)
void undoEdit(PreviewWindow& w);     // Edit > Undo
void redoEdit(PreviewWindow& w);     // Edit > Redo
void saveEdits(PreviewWindow& w);    // File > Save
void checkPanel(PreviewWindow& w);   // Tools > Check panel
void fixPanel(PreviewWindow& w);     // Tools > Fix panel
void newWindow(PreviewWindow& w);           // Window > New window... (window_dialogs.cpp)
void windowProperties(PreviewWindow& w);    // Window > Properties...
void removeShownWindow(PreviewWindow& w);   // Window > Remove window
void importByDialog(PreviewWindow& w);      // Window > Import window...
void newPanelByDialog(PreviewWindow& w);    // File > New panel... (file_dialogs.cpp)
// A file dropped in layout mode at a point of the main window's client area:
// a library is added there; false when the drop is not layout mode's.
bool dropInLayout(PreviewWindow& w, const char* path, POINT at);
// Before the window closes or another file is opened: unsaved edits are
// saved, dropped or kept as the builder answers. False: stay as it is.
bool mayLeave(PreviewWindow& w);

// log_pane.cpp: a finding double-clicked in the log shows what it is about.
void watchLog(PreviewWindow& w);

}  // namespace preview
