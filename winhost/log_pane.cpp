// The log pane's double-click: a line of Tools > Check panel's findings shows
// what it is about, the window its line is in, and on a gauge line that
// gauge picked in layout mode, as a click there picks it. Any other line
// only beeps, as the window's other refusals do. The edit control is
// subclassed: its own procedure runs first (the caret then lies on the line
// clicked) and does everything else as before.
// clang-format off
#include <windows.h>
// clang-format on

#include "winhost/preview_state.h"
#include "winhost/runtime.h"

using panel::Text;

namespace preview {
namespace {

PreviewWindow* g_owner = nullptr;  // the window whose log is watched: one per process
WNDPROC g_editProc = nullptr;      // the edit control's own procedure

// The log's line under the caret as it was written, however the pane wraps
// it: from the ending before the caret's row to the next ending. False when
// there is no memory to read the log in.
bool caretLine(HWND log, Text& line) {
    const int length = GetWindowTextLengthA(log);
    char* text = static_cast<char*>(rt::allocate(size_t(length) + 1));
    if (!text) return false;
    SendMessageA(log, WM_GETTEXT, WPARAM(length + 1), reinterpret_cast<LPARAM>(text));
    const LRESULT row = SendMessageA(log, EM_LINEFROMCHAR, WPARAM(-1), 0);
    LRESULT start = SendMessageA(log, EM_LINEINDEX, WPARAM(row), 0);
    if (start < 0 || start > length) start = length;
    while (start > 0 && text[start - 1] != '\n') --start;
    LRESULT end = start;
    while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
    line.str(text + start, size_t(end - start));
    rt::release(text);
    return true;
}

// The finding's window shown, as the Window menu shows it; on a gauge line
// layout mode on, as View > Layout turns it on, and the gauge picked with
// the keys on the picture, as a click there leaves them.
void showFinding(PreviewWindow& w, const char* line) {
    PanelSession* p = w.panel();
    panel::LineTarget::Kind found = panel::LineTarget::Kind::Nothing;
    const bool shown = p && p->showFinding(line, found);
    if (found == panel::LineTarget::Kind::Nothing) {
        MessageBeep(MB_OK);
        return;
    }
    rebuild(w);
    if (!shown) return report(w, p->failure());
    if (found == panel::LineTarget::Kind::Gauge) SetFocus(w.view);
}

LRESULT CALLBACK logProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const LRESULT result = CallWindowProcA(g_editProc, h, msg, wp, lp);
    if (msg != WM_LBUTTONDBLCLK || !g_owner) return result;
    Text line;
    if (caretLine(h, line))
        showFinding(*g_owner, line.c_str());
    else
        MessageBeep(MB_OK);
    return result;
}

}  // namespace

void watchLog(PreviewWindow& w) {
    g_owner = &w;
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongA(w.log, GWL_WNDPROC, reinterpret_cast<LONG>(logProc)));
}

}  // namespace preview
