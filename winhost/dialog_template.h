// A dialog template in memory, as DialogBoxIndirectParam takes it: gaugehost
// has no resources of its own to add dialogs to, and a template is a few
// lines where its dialog is. The Window menu's dialogs (window_dialogs.cpp),
// the file dialogs of the panel window (file_dialogs.cpp) and the gauge
// gallery (gallery_dialog.cpp) are built with it.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

namespace preview {

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083;  // the predefined classes' atoms

// A dialog template in memory, as DialogBoxIndirectParam takes it: the
// header, then each item on a DWORD boundary. Texts are ASCII here; a
// field's own text (a title, a path) is set once the dialog is made.
class Template {
public:
    explicit Template(const char* caption, short cx, short cy) {
        dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        dword(0);
        count_ = at_;
        word(0);  // items, counted as they are added
        word(0), word(0), word(WORD(cx)), word(WORD(cy));
        word(0), word(0);  // no menu, the dialog class
        text(caption);
        word(8);
        text("MS Sans Serif");
    }
    void item(WORD atom, DWORD style, int id, short x, short y, short cx, short cy, const char* label = "") {
        if (at_ % 2) word(0);
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        word(WORD(x)), word(WORD(y)), word(WORD(cx)), word(WORD(cy)), word(WORD(id));
        word(0xFFFF), word(atom);
        text(label);
        word(0);  // no creation data
        ++words_[count_];
    }
    void label(short x, short y, short cx, const char* text) { item(kStatic, SS_LEFT, -1, x, y, cx, 9, text); }
    void field(int id, short x, short y, short cx) { item(kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, id, x, y, cx, 12); }
    void okCancel(short y) {
        item(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 136, y, 50, 14, "OK");
        item(kButton, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 194, y, 50, 14, "Cancel");
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_); }

private:
    void word(WORD w) { words_[at_++] = w; }
    void dword(DWORD d) { word(WORD(d & 0xFFFF)), word(WORD(d >> 16)); }
    void text(const char* s) {
        while (*s) word(WORD(static_cast<unsigned char>(*s++)));
        word(0);
    }
    alignas(4) WORD words_[2048] = {};
    int at_ = 0, count_ = 0;
};

}  // namespace preview
