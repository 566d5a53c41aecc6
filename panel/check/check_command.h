// The check command of both hosts, in the same words and statuses: every
// fault of a panel.cfg the simulator is silent about, one a line in file
// order ("panel.cfg:LINE: what is wrong; what the simulator does with it",
// and "; --fix: what it changes" where a fix is safe), then a count. With
// --fix every safe fix is made in one save by the editor's rules (only the
// bytes it must, a backup, nothing written when nothing changes); --dry-run
// lists the changed lines and writes nothing.
//
// A panel.cfg that is an alias ([fltsim] alias=AIRCRAFT\panel) is a note,
// and the aliased file, where the simulator takes the panel from, is checked
// after it; --fix mends only the file named.
//
// Status 0 nothing left to mend (notes aside), kFindings findings remain, 2
// a file that cannot be read at all or no memory, with one sentence and
// nothing written. The host's files are CheckFiles, the output Lines
// (host_contracts.h).
#pragma once

#include "panel/check/check_fixes.h"
#include "panel/edit/edit_command.h"
#include "panel/config/gauge_lookup.h"
#include "panel/basics/host_contracts.h"
#include "panel/edit/install_command.h"
#include "panel/check/panel_check.h"
#include "panel/check/panel_check_disk.h"
#include "panel/edit/panel_file_view.h"
#include "panel/basics/statuses.h"

namespace panel {

// The most a host reads for check: more than a panel (1 MiB), so that an
// oversized one is named as such, and little enough to hold in memory.
constexpr size_t kMaxCheckedBytes = 8u << 20;

struct CheckRequest {
    const char* path = "";  // absolute: the folders searched and the backgrounds are found from it
    const char* text = "";  // its bytes, as read
    size_t length = 0;
    const char* gaugesFolder = nullptr;  // absolute, or null
    bool fix = false, dryRun = false;
    bool each = false;  // one finding a line, not grouped
    uint64_t strayBlack = kStrayBlackPixels;  // --stray-black N: pure-black regions smaller than N are stray
    // The files a window's edits bring, not yet copied: seen where they will
    // be (panel_file_view.h), so that the findings are those of the panel saved.
    const PendingCopies* pending = nullptr;
};

namespace detail {

struct CheckTally {
    int faults = 0, fixable = 0, notes = 0, leftOut = 0;
    void add(FindingKind kind) { (kind == FindingKind::Fault ? faults : kind == FindingKind::Fixable ? fixable : notes) += 1; }
};

// The findings, each group on one line: the findings of one kind that say
// the same of different lines (ten gauge lines of one missing library) are
// one, naming its lines as "lines 6-14, 40 (10 lines)" after the first, so
// that the window's double-click shows the first. With `each`, one finding a
// line. Each line printed counts once in the tally. The findings name the
// folders by their words ("the panel folder"); where they are is said once,
// before them, on a line of the file's name alone.
template <Lines Out>
void printFindings(Out& out, const char* shownName, const Findings& found, bool each, CheckTally& tally) {
    if (found.count && found.folders.size()) {
        Text t;
        out.line(t.str(shownName).str(": ").str(found.folders.c_str()));
    }
    bool said[Findings::kMax] = {};
    int lines[Findings::kMax] = {};
    const auto sameSlice = [](Slice a, Slice b) {
        if (a.n != b.n) return false;
        for (size_t i = 0; i < a.n; ++i)
            if (a.p[i] != b.p[i]) return false;
        return true;
    };
    // What a finding must share with another to be of its group.
    const auto shared = [](const Finding& f, const char* about) {
        const size_t n = lengthOf(about);
        const size_t own = f.sameUpTo > size_t(about - f.text) ? f.sameUpTo - size_t(about - f.text) : n;
        return Slice{about, own < n ? own : n};
    };
    for (int i = 0; i < found.count; ++i) {
        if (said[i]) continue;
        const Finding& f = found.at[i];
        const char* about = findingAbout(f.text);
        const Slice words = shared(f, about);
        int count = 0;
        lines[count++] = f.line;
        for (int k = i + 1; k < found.count && !each && about != f.text; ++k) {
            const Finding& g = found.at[k];
            const char* other = findingAbout(g.text);
            if (said[k] || g.kind != f.kind || other == g.text || (g.sameUpTo != 0) != (f.sameUpTo != 0) ||
                !sameSlice(shared(g, other), words))
                continue;
            said[k] = true;
            if (found.at[k].line != lines[count - 1]) lines[count++] = found.at[k].line;  // in line order already
        }
        Text t;
        t.str(shownName).ch(':').dec(f.line).str(": ").str(f.kind == FindingKind::Note ? "note: " : "");
        if (count == 1) {
            t.str(f.text);
        } else {
            lineRuns(t, lines, count).str(": ").str(about);
            // Done for the first line, the next one's words change (a copy
            // name is then taken): said afresh by check.
            if (f.sameUpTo) t.str(" (for line ").dec(f.line).str("; check again for the next)");
        }
        out.line(t);
        tally.add(f.kind);
    }
    tally.leftOut += found.leftOut;
}

// One file's findings into room.found; false with the sentence when there is no memory or a file cannot be read.
template <FindingFiles Files>
bool checkOneFile(Files& files, const char* path, const char* text, size_t length, const char* gaugesFolder,
                  CheckRoom& room, char* decoded, char* renumbered, size_t& decodedLength, size_t& renumberedLength,
                  Text& error, const PendingCopies* pending = nullptr) {
    room.reset();
    decodedLength = decodePanelText(text, length, decoded, room.facts, room.found);
    renumberedLength = renumberWindows(decoded, decodedLength, renumbered, room.facts, room.found);
    Text why;
    // An alias's own windows are not shown, so not checked: the aliased file's are.
    if (room.facts.aliasLine) {
    } else if (readPanelConfig(renumbered, renumberedLength, baseNameOf(path), room.config, why)) {
        checkRecord(room.config, room.facts, room.found, room.renumber);
        PanelFileView<Files> seen(files, pending);
        if (!checkOnDisk(seen, path, gaugesFolder, room, error)) return false;
    } else if (const int vc = virtualCockpitLine(renumbered, renumberedLength)) {
        // Not a fault: the simulator shows such a panel in the 3D cockpit.
        why.clear();
        room.found.add(vc, FindingKind::Note,
                       why.str("the panel is a virtual cockpit only ([VCockpitNN] sections and no [Window00]): the "
                               "simulator shows its gauges in the 3D cockpit; its 2D windows are all there is to check, "
                               "and it has none"));
    } else if (room.facts.encoding != TextFacts::Encoding::Utf16 || room.facts.decodedWhole) {
        why.clear();
        room.found.add(1, FindingKind::Fault,
                       why.str("there is no [WindowNN] section: this is not a panel, and the simulator shows none "
                               "from it"));
    }
    if (room.facts.aliasLine) {
        char target[kJoinedPathChars] = {};
        AliasFollower::target(files, path, room.facts.alias, target, sizeof target);
        why.clear();
        room.found.add(room.facts.aliasLine, FindingKind::Note,
                       why.str("this panel is an alias of ").str(target).str(
                           ": the simulator shows that panel, not this file's windows; it is checked below"));
    }
    if (length > PanelConfig::kMaxFileBytes) {
        why.clear();
        room.found.add(1, FindingKind::Fault,
                       why.str("the file is ").udec(length).str(" bytes, over the 1 MiB our hosts read; they refuse "
                                                              "it, and what the simulator does with it is not known to us"));
    }
    withoutFixesUnlessWhole(room.facts, room.found);
    room.found.sortByLine();
    return true;
}

// The file with every safe fix: listed as edit lists its changes, saved or not; 0 or 2.
template <SaveFiles Files, Lines Out>
int applyFixes(Files& files, Out& out, const CheckRequest& r, CheckRoom& room, const char* decoded,
               size_t decodedLength, const char* renumbered, size_t renumberedLength, bool& saved, Text& error) {
    MendedText mended;
    if (!mendFromCheck(baseNameOf(r.path), r.text, r.length, room, decoded, decodedLength, renumbered,
                       renumberedLength, mended, error))
        return kUnusableFile;
    EditResult done;
    done.text = mended.text;
    done.length = mended.length;
    done.origin = mended.origin;
    done.lines = mended.lines;
    done.changed = mended.changed;
    const bool utf16 = room.facts.encoding == TextFacts::Encoding::Utf16;
    listChanges(utf16 ? decoded : r.text, utf16 ? decodedLength : r.length, done, out);
    // Saved as edit saves, in its words.
    EditRequest save;
    save.path = r.path;
    save.text = r.text;
    save.length = r.length;
    save.dryRun = r.dryRun;
    const int status = saveEdited(files, out, save, done, error);
    saved = status == kDone && done.changed && !r.dryRun;
    return status;
}

}  // namespace detail

template <CheckFiles Files, Lines Out>
int runCheck(Files& files, Out& out, const CheckRequest& r, Text& error) {
    auto noMemory = [&] {
        error.str(baseNameOf(r.path)).str(": there is no memory to check it; nothing written");
        return kUnusableFile;
    };
    Owned<CheckRoom> room(make<CheckRoom>());
    OwnedArray<char> decoded(makeArray<char>(r.length + 1)), renumbered(makeArray<char>(r.length + 1));
    if (!room || !decoded || !renumbered) return noMemory();
    room->strayBlack = r.strayBlack;
    size_t decodedLength = 0, renumberedLength = 0;
    if (!detail::checkOneFile(files, r.path, r.text, r.length, r.gaugesFolder, *room, decoded.get(), renumbered.get(),
                              decodedLength, renumberedLength, error, r.pending))
        return kUnusableFile;
    detail::CheckTally tally;
    detail::printFindings(out, baseNameOf(r.path), room->found, r.each, tally);
    const int fixableHere = tally.fixable;

    // An aliased file is checked after the file named, in a room of its own;
    // the fixes are the named file's only.
    Owned<CheckRoom> aliased(room->facts.aliasLine ? make<CheckRoom>() : nullptr);
    if (room->facts.aliasLine && !aliased) return noMemory();
    if (aliased) aliased->strayBlack = r.strayBlack;
    // Two followers in turn: the file checked last holds the next alias's name.
    AliasFollower alias[2];
    AliasTrail trail(r.path);
    const char* fromPath = r.path;
    const char* fromName = baseNameOf(r.path);
    const CheckRoom* from = room.get();
    for (int depth = 0; from->facts.aliasLine; ++depth) {
        AliasFollower& next = alias[depth % 2];
        Text said;
        const AliasFollower::Read read = next.follow(files, fromPath, from->facts, trail, said);
        if (read == AliasFollower::Read::NoMemory) return noMemory();
        if (read == AliasFollower::Read::Not) {
            Text t;
            out.line(t.str(fromName).ch(':').dec(from->facts.aliasLine).str(": ").str(said.c_str()));
            ++tally.faults;
            break;
        }
        size_t ignored = 0, ignoredToo = 0;
        if (!detail::checkOneFile(files, next.path, next.text, next.length, r.gaugesFolder, *aliased, next.decoded,
                                  next.renumbered, ignored, ignoredToo, error))
            return kUnusableFile;
        detail::printFindings(out, next.shownName, aliased->found, r.each, tally);
        fromPath = next.path;
        fromName = next.shownName;
        from = aliased.get();
    }

    Text t;
    const int findings = tally.faults + tally.fixable;
    if (!findings && !tally.notes) {
        t.str("nothing found");
    } else {
        t.dec(findings).str(findings == 1 ? " finding" : " findings");
        if (tally.fixable) t.str(" (").dec(tally.fixable).str(" with a fix)");
        if (tally.notes) t.str(", ").dec(tally.notes).str(tally.notes == 1 ? " note" : " notes");
        if (tally.leftOut) t.str(", and ").dec(tally.leftOut).str(" more not listed");
    }
    out.line(t);
    bool saved = false;
    if ((r.fix || r.dryRun) && fixableHere) {
        const int status = detail::applyFixes(files, out, r, *room, decoded.get(), decodedLength, renumbered.get(),
                                              renumberedLength, saved, error);
        if (status != kDone) return status;
    }
    const int remaining = tally.faults + tally.fixable - (saved ? fixableHere : 0) + tally.leftOut;
    return remaining ? kFindings : kDone;
}

}  // namespace panel
