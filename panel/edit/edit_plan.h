// One edit planned as changes to lines the reader found, and the text written
// with them: the editor's gauge edits (panel_edit.cpp) and its window edits
// (window_edit.cpp) plan through it, so both patch only the bytes they name
// and every new line takes its ending by the same rule.
//
// A new line takes the ending of the line it follows (or precedes); after a
// last line without one, that line gets the file's ending (CR LF if any line
// has it, else LF) and the new last line none.
//
// Internal to the editor: not for the hosts.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/config/config_lines.h"
#include "panel/basics/text.h"

namespace panel {

struct PanelEdit;
struct PanelConfig;
struct ImportedWindow;
enum class EditKind;

namespace edit {

struct LineOp {
    enum Kind { Replace, Delete, InsertAfter, InsertBefore, InsertLinesAfter } kind = Replace;
    int line = 0, lastLine = 0;  // Delete: the lines [line, lastLine] go
    size_t from = 0, to = 0;     // Replace: the bytes replaced, as offsets into the text
    size_t at = 0, length = 0;   // what replaces them, or the new line, in the plan's pool
    const char* lines = nullptr; // InsertLinesAfter: the new lines, the caller's (`length` bytes)
};

class EditPlan {
public:
    static constexpr int kMaxOps = 320;
    static constexpr size_t kPoolBytes = 8 * 1024;

    void begin(const char* text, size_t length) {
        text_ = text;
        length_ = length;
        count_ = 0;
        pooled_ = 0;
        full_ = false;
    }
    const char* text() const { return text_; }
    size_t offset(Slice s) const { return size_t(s.p - text_); }

    // The bytes [from, to) of `line` (or `what` on it) become `with`.
    void replace(int line, size_t from, size_t to, const char* with, size_t n);
    void replace(int line, size_t from, size_t to, const Text& with) { replace(line, from, to, with.c_str(), with.size()); }
    void replace(int line, Slice what, const Text& with) { replace(line, offset(what), offset(what) + what.n, with); }
    // Lines [first, last] go.
    void remove(int first, int last);
    // A new line after (or before) `line`; several after one line come in the order given.
    void insertAfter(int line, const Text& newLine);
    void insertBefore(int line, const Text& newLine);
    // New lines after `line`, in the order of the others after it: each line
    // of `lines` (the caller's, alive until write()) without its own ending,
    // ended as the line it follows is.
    void insertLinesAfter(int line, const char* lines, size_t length);

    // The text with the planned changes; the origins follow. False when the
    // room (or the plan's own) was too small.
    bool write(const int32_t* origin, char* out, size_t capacity, int32_t* outOrigin, size_t lineCapacity,
               size_t& outLength, size_t& outLines) const;

private:
    LineOp* op(LineOp::Kind kind, int line, const char* with, size_t n);

    const char* text_ = "";
    size_t length_ = 0;
    LineOp ops_[kMaxOps];
    int count_ = 0;
    char pool_[kPoolBytes];
    size_t pooled_ = 0;
    bool full_ = false;
};

// The edits of a window's title and properties, and of the windows themselves.
bool isWindowEdit(EditKind kind);
// Plans one of them on the configuration as read (the edit's window is one
// of its windows, but for add-window and import-window, whose window read
// from the other panel is `import`); false with the reason.
bool planWindowEdit(const PanelEdit& e, const PanelConfig& c, const ImportedWindow* import, EditPlan& plan, Text& why);

}  // namespace edit
}  // namespace panel
