/*
 * Records edits against a text as a list of operations, then produces the changed text in one pass
 * over its lines. The recording calls all go through op(), which copies replacement bytes into the
 * plan's pool; write() looks up each line's operations by number and leaves the source text
 * untouched. Running out of operations or pool is remembered rather than reported at once, so it
 * surfaces as write() returning false.
 */
#include "panel/edit/edit_plan.h"

namespace panel {
namespace edit {
namespace {

// The ending a new line takes when it follows a last line without one: the
// file's own (CR LF if any line has it, else LF).
const char* fileEnding(const char* text, size_t length) {
    // Starts at 1 because each step looks back one byte; an empty or one-byte text falls through
    // to LF.
    for (size_t i = 1; i < length; ++i)
        if (text[i] == '\n' && text[i - 1] == '\r') return "\r\n";
    return "\n";
}

}  // namespace

LineOp* EditPlan::op(LineOp::Kind kind, int line, const char* with, size_t n) {
    // Subtracting from the pool size, never below pooled_, keeps the test from overflowing. Once
    // set, full_ stays until begin(), so a plan missing one edit is never written.
    if (count_ == kMaxOps || n > kPoolBytes - pooled_) {
        full_ = true;
        return nullptr;
    }
    LineOp& o = ops_[count_++];
    // begin() resets only the count, so a reused slot may still hold an earlier plan's fields.
    o = LineOp{};
    o.kind = kind;
    o.line = o.lastLine = line;
    o.at = pooled_;
    o.length = n;
    for (size_t i = 0; i < n; ++i) pool_[pooled_++] = with[i];
    return &o;
}

void EditPlan::replace(int line, size_t from, size_t to, const char* with, size_t n) {
    if (LineOp* o = op(LineOp::Replace, line, with, n)) {
        o->from = from;
        o->to = to;
    }
}

void EditPlan::remove(int first, int last) {
    if (LineOp* o = op(LineOp::Delete, first, "", 0)) o->lastLine = last;
}

void EditPlan::insertAfter(int line, const Text& newLine) { op(LineOp::InsertAfter, line, newLine.c_str(), newLine.size()); }
void EditPlan::insertBefore(int line, const Text& newLine) { op(LineOp::InsertBefore, line, newLine.c_str(), newLine.size()); }
void EditPlan::insertLinesAfter(int line, const char* lines, size_t length) {
    if (LineOp* o = op(LineOp::InsertLinesAfter, line, "", 0)) {
        o->lines = lines;
        // Here length counts the caller's bytes, not pool bytes, so a large block uses none of the
        // pool.
        o->length = length;
    }
}

bool EditPlan::write(const int32_t* origin, char* out, size_t capacity, int32_t* outOrigin, size_t lineCapacity,
                     size_t& outLength, size_t& outLines) const {
    size_t n = 0, lines = 0;
    bool fits = !full_;
    // A piece that does not fit is skipped whole, so after a failure out may have gaps and must
    // not be used.
    auto put = [&](const char* p, size_t count) {
        if (n + count > capacity) {
            fits = false;
            return;
        }
        for (size_t i = 0; i < count; ++i) out[n + i] = p[i];
        n += count;
    };
    auto newLine = [&](int32_t from) {
        if (lines < lineCapacity)
            outOrigin[lines++] = from;
        else
            fits = false;
    };
    const char* ending = fileEnding(text_, length_);
    ConfigLines all(text_, length_);
    for (ConfigLine l; all.next(l);) {
        const bool ended = l.endingLength() > 0;
        const char* ownEnding = ended ? text_ + l.textEnd : ending;
        const size_t ownLength = ended ? l.endingLength() : lengthOf(ending);
        for (int i = 0; i < count_; ++i) {
            const LineOp& o = ops_[i];
            if (o.line != l.number || o.kind != LineOp::InsertBefore) continue;
            put(pool_ + o.at, o.length);
            put(ownEnding, ownLength);
            newLine(0);
        }
        bool deleted = false;
        for (int i = 0; i < count_; ++i)
            deleted = deleted || (ops_[i].kind == LineOp::Delete && ops_[i].line <= l.number && l.number <= ops_[i].lastLine);
        // Lines inserted before a deleted line are already out; its replacements and lines
        // inserted after it are dropped.
        if (deleted) continue;
        newLine(origin[l.number - 1]);
        size_t at = l.start;
        for (int i = 0; i < count_; ++i) {
            const LineOp& o = ops_[i];
            if (o.line != l.number || o.kind != LineOp::Replace) continue;
            // Replacements on one line must be recorded left to right without overlap, since this
            // unsigned difference would wrap. With "x=12" at offset 10 and [12, 14) replaced by
            // "7", this copies "x=", then "7", and resumes at 14.
            put(text_ + at, o.from - at);
            put(pool_ + o.at, o.length);
            at = o.to;
        }
        put(text_ + at, l.textEnd - at);
        for (int i = 0; i < count_; ++i) {
            const LineOp& o = ops_[i];
            if (o.line != l.number) continue;
            // The line before gets its ending (a last line without one, the
            // file's); the new line ends as the line it follows did.
            if (o.kind == LineOp::InsertAfter) {
                put(ownEnding, ownLength);
                put(pool_ + o.at, o.length);
                newLine(0);
            } else if (o.kind == LineOp::InsertLinesAfter) {
                ConfigLines added(o.lines, o.length);
                for (ConfigLine a; added.next(a);) {
                    put(ownEnding, ownLength);
                    put(o.lines + a.start, a.textEnd - a.start);
                    newLine(0);
                }
            }
        }
        // Written after the insertions: "a" without an ending plus "b" gives "a", LF, "b" and
        // nothing more.
        put(text_ + l.textEnd, l.endingLength());
    }
    if (!fits) return false;
    outLength = n;
    outLines = lines;
    return true;
}

}  // namespace edit
}  // namespace panel
