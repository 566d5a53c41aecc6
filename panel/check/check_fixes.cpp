/*
 * Makes check's fixes to a panel text in memory and hands back a new text, never touching the one
 * it was given. mendText goes through the text-only reading and ends there when no finding has a
 * fix; applyFixes, which already holds a reading, goes straight to mendFromCheck. There the gauge
 * renumbering is done first, as ordinary edits, and the missing titles are added to its result.
 * The room, the decoded and the renumbered text must all come from the same original, since the
 * facts and flags describe those texts.
 */
#include "panel/check/check_fixes.h"

#include "panel/edit/edit_command.h"
#include "panel/check/panel_check.h"
#include "panel/check/panel_check_disk.h"

namespace panel {

// What the editor keeps room for; the mend makes its own room, and the editor
// refuses a mended text larger than its room.
static_assert(TextFacts::kMaxSections + 2 <= EditRoom::kMostLinesAFixAdds, "a title line a section, a header, a blank");
static_assert((TextFacts::kMaxSections + 2) * 40 + 32 <= EditRoom::kMostBytesAFixAdds, "titleRoom() at its largest");

bool mendFromCheck(const char* fileName, const char* text, size_t length, const CheckRoom& room, const char* decoded,
                   size_t decodedLength, const char* renumbered, size_t renumberedLength, MendedText& out, Text& error) {
    auto noMemory = [&] {
        error.str(fileName).str(": there is no memory to mend it in; nothing written");
        return false;
    };
    const TextFacts& facts = room.facts;
    // The windows renumbered only when that moves no title onto another window.
    const char* base = facts.renumberSafe ? renumbered : decoded;
    const size_t baseLength = facts.renumberSafe ? renumberedLength : decodedLength;
    PanelEdit edits[PanelConfig::kMaxWindows];
    int count = 0;
    // The flags go by the window's own number, not its place in the record, and each number gives
    // at most one edit, so edits cannot overflow.
    for (int n = 0; n < PanelConfig::kMaxWindows; ++n)
        if (room.renumber[n]) {
            edits[count].kind = EditKind::Renumber;
            edits[count++].window = n;
        }
    EditRequest edit;
    edit.path = fileName;
    edit.text = base;
    edit.length = baseLength;
    edit.edits = edits;
    edit.count = count;
    OwnedEditRoom editRoom(edit);
    EditResult edited;
    if (!editRoom.apply(edited, error)) return false;
    const size_t titles = titleRoom(facts);
    const size_t lines = size_t(lineCount(edited.text, edited.length));
    out.text = makeArray<char>(edited.length + titles + 1);
    // An entry for each edited line, one for each section that may gain a title, and eight spare:
    // 200 lines and 3 sections make 211.
    out.origin = makeArray<int32_t>(lines + size_t(facts.sectionCount) + 8);
    if (!out.text || !out.origin) return noMemory();
    out.length = addTitles(edited.text, edited.length, count ? edited.origin : nullptr, facts, out.text, out.origin,
                           out.lines);
    // Measured against the original bytes, not the decoded ones, so a dropped mark counts as a
    // change by itself. The loop runs only when the lengths are equal and so stays inside text.
    out.changed = out.length != length;
    for (size_t i = 0; i < out.length && !out.changed; ++i) out.changed = out.text[i] != text[i];
    return true;
}

bool mendText(const char* fileName, const char* text, size_t length, MendedText& out, int& fixes, Text& error) {
    fixes = 0;
    Owned<CheckRoom> room(make<CheckRoom>());
    OwnedArray<char> decoded(makeArray<char>(length + 1)), renumbered(makeArray<char>(length + 1));
    if (!room || !decoded || !renumbered) {
        error.str(fileName).str(": there is no memory to mend it in; nothing written");
        return false;
    }
    room->reset();
    const size_t decodedLength = decodePanelText(text, length, decoded.get(), room->facts, room->found);
    const size_t renumberedLength = renumberWindows(decoded.get(), decodedLength, renumbered.get(), room->facts, room->found);
    Text why;
    // An alias's own windows are not the simulator's: check mends none of them.
    if (!room->facts.aliasLine && readPanelConfig(renumbered.get(), renumberedLength, fileName, room->config, why))
        checkRecord(room->config, room->facts, room->found, room->renumber);
    // Must come before the count, which goes by the kinds this step leaves.
    withoutFixesUnlessWhole(room->facts, room->found);
    fixes = room->found.counted(FindingKind::Fixable);
    return !fixes || mendFromCheck(fileName, text, length, *room, decoded.get(), decodedLength, renumbered.get(),
                                   renumberedLength, out, error);
}

}  // namespace panel
