// The gauges listing's parts below the command (gauges_command.h): the
// lines it keeps beside the libraries, each panel's gauge lines read and set
// under the library they mean, and the words printed.
#pragma once

#include "panel/basics/grown.h"
#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/check/gauge_shelf.h"
#include "panel/check/panel_check_disk.h"
#include "panel/config/panel_alias.h"
#include "panel/config/panel_config.h"

namespace panel {

struct GaugesRequest;

// The listing's lines beside the libraries: each gauge line under the
// library it means, and the sentences about files and lines that mean none.
class GaugeLines {
public:
    GaugeLines() = default;
    ~GaugeLines() { releaseMemory(chars_); }
    GaugeLines(const GaugeLines&) = delete;
    GaugeLines& operator=(const GaugeLines&) = delete;

    struct Use {
        int library = 0, text = 0;
    };
    // False when there is no memory for the line.
    bool use(int library, const Text& t) {
        Use* u = uses_.add();
        return u && keep(t, (*u = Use{library, 0}).text);
    }
    bool problem(const Text& t, bool meansNothing = false) {
        Problem* at = problems_.add();
        return at && keep(t, (*at = Problem{0, meansNothing}).text);
    }
    bool meansNothing(const Text& t) {
        ++nothing_;
        return problem(t, true);
    }
    int meaningNothing() const { return nothing_; }
    int useCount() const { return uses_.count(); }
    const Use& useAt(int i) const { return uses_.at(i); }
    int problemCount() const { return problems_.count(); }
    const char* problemAt(int i) const { return chars_ + problems_.at(i).text; }
    // A gauge line's that means no library, in check's form "FILE:LINE: gaugeNN: WORDS".
    bool meansNothingAt(int i) const { return problems_.at(i).nothing; }
    const char* text(const Use& u) const { return chars_ + u.text; }

private:
    bool keep(const Text& t, int& at) {
        const size_t need = used_ + t.size() + 1;
        if (need > capacity_) {
            size_t more = capacity_ ? capacity_ * 2 : 4096;
            while (more < need) more *= 2;
            char* bigger = makeArray<char>(more);
            if (!bigger) return false;
            for (size_t i = 0; i < used_; ++i) bigger[i] = chars_[i];
            releaseMemory(chars_);
            chars_ = bigger;
            capacity_ = more;
        }
        at = int(used_);
        copyText(chars_ + used_, t.size() + 1, t.c_str());
        used_ = need;
        return true;
    }

    struct Problem {
        int text = 0;
        bool nothing = false;
    };
    Grown<Use> uses_;
    Grown<Problem> problems_;
    char* chars_ = nullptr;
    size_t used_ = 0, capacity_ = 0;
    int nothing_ = 0;
};

namespace detail {

// A listing line about one gauge line, "FILE:LINE: gaugeNN: WORDS": its
// file, line and words; false for a line of another form.
inline bool problemLine(const char* text, Slice& file, int& line, const char*& about) {
    for (const char* p = text; *p; ++p) {
        if (p[0] != ':' || p[1] < '0' || p[1] > '9') continue;
        const char* q = p + 1;
        int64_t n = 0;
        while (*q >= '0' && *q <= '9' && n < 100000000) n = n * 10 + (*q++ - '0');
        if (q[0] != ':' || q[1] != ' ') continue;
        const char* words = findingAbout(q + 2);
        if (words == q + 2) return false;
        file = Slice{text, size_t(p - text)};
        line = int(n);
        about = words;
        return true;
    }
    return false;
}

// One panel's gauge lines, each under the library it means (an alias
// followed to the panel the simulator shows), or a sentence; false only
// when there is no memory (the sentence in `error`).
template <FindingFiles Files, FindingFiles Lookup>
bool readPanelLines(Files& files, Lookup& lookup, const GaugeShelf& shelf, const char* simulator,
                    const char* gaugesFolder, const char* path, uint64_t bytes, PanelConfig& config, GaugeLines& lines,
                    Text& error) {
    char shown[kJoinedPathChars] = {};
    shownPath(simulator, path, shown, sizeof shown);
    Text t;
    auto noMemory = [&] {
        error.str(shown).str(": there is no memory to list its gauge lines; nothing written");
        return false;
    };
    if (bytes > PanelConfig::kMaxFileBytes)
        return lines.problem(t.str(shown).str(": is ").udec(bytes).str(
                   " bytes, over the 1 MiB our hosts read; its gauge lines are not listed")) ||
               noMemory();
    Text why;
    size_t length = 0;
    OwnedArray<char> text(files.readAll(path, length, why));
    if (!text && find(Slice{why.c_str(), why.size()}, "there is no memory") == 0) return noMemory();
    if (!text)
        return lines.problem(
                   t.str(shown).str(": cannot be read (").str(why.c_str()).str("); its gauge lines are not listed")) ||
               noMemory();
    FollowedAlias alias;
    Text said;
    why.clear();
    if (!alias.follow(files, path, text.get(), length, said, why)) {
        if (find(Slice{why.c_str(), why.size()}, "(there is no memory") < why.size()) return noMemory();
        const char* base = baseNameOf(path);
        const size_t n = lengthOf(base);
        const bool named = find(Slice{why.c_str(), why.size()}, base) == 0;
        t.str(shown).str(named ? why.c_str() + n : ": ").str(named ? "" : why.c_str());
        return lines.problem(t) || noMemory();
    }
    const char* at = alias.followed() ? alias.path() : path;
    char atShown[kJoinedPathChars] = {};
    shownPath(simulator, at, atShown, sizeof atShown);
    why.clear();
    if (!readPanelConfig(alias.followed() ? alias.text() : text.get(), alias.followed() ? alias.length() : length,
                         atShown, config, why))
        return lines.problem(t.str(why.c_str()).str("; its gauge lines are not listed")) || noMemory();
    SearchFolders folders;
    chooseFolders(lookup, at, gaugesFolder, folders);
    for (int w = 0; w < config.windowCount; ++w)
        for (int k = 0; k < config.windows[w].gaugeCount; ++k) {
            const GaugeLine& g = config.windows[w].gauges[k];
            if (g.skipped) continue;
            t.clear();
            t.str(atShown).ch(':').dec(g.line).str(": ");
            char library[kJoinedPathChars] = {};
            if (!meantLibrary(lookup, folders, g, library, sizeof library)) {
                t.str(g.key.p, g.key.n).str(": ");
                if (!lines.meansNothing(noLibraryWords(lookup, folders, g, t))) return noMemory();
                continue;
            }
            const int found = shelf.find(library);
            if (found < 0) continue;  // a library outside the folders listed
            t.str(g.written.p, g.written.n);
            if (alias.followed()) t.str(" (the panel of ").str(shown).str(", an alias)");
            if (!lines.use(found, t)) return noMemory();
            // A copy of that name in a folder looked in later is the line's too, though never loaded: listed
            // under it, so that it does not read as used by no panel, with the copy the line loads.
            bool past = false;
            for (int i = 0; i < folders.count; ++i) {
                char other[kMaxPathChars] = {}, otherPath[kJoinedPathChars] = {};
                if (!fileNamed(lookup, folders.at[i].path, baseNameOf(library), other, sizeof other)) continue;
                lookup.join(folders.at[i].path, other, otherPath, sizeof otherPath);
                if (sameText(otherPath, library)) past = true;
                const int shadowed = past ? shelf.find(otherPath) : -1;
                if (shadowed < 0 || shadowed == found) continue;
                char loaded[kJoinedPathChars] = {};
                shownPath(simulator, library, loaded, sizeof loaded);
                t.clear();
                t.str(atShown).ch(':').dec(g.line).str(": ").str(g.written.p, g.written.n);
                t.str(" (not loaded: the line loads ").str(loaded).str(", found first)");
                if (!lines.use(shadowed, t)) return noMemory();
            }
        }
    return true;
}

// How our hosts show a library, from its facts.
inline Text& shownAs(Text& t, const ShelfLibrary& l) {
    switch (l.state) {
        case ShelfLibrary::State::Gauge:
            break;
        default:
            return t.str(l.why);
    }
    gaugeList(t, l.names);
    if (l.face)
        t.str(", ").dec(l.width).ch('x').dec(l.height).str("; our hosts run it, and show it still where it cannot run");
    else
        t.str(
             ", its size not known without running it; our hosts run it, and box it where it cannot run (no still "
             "picture: ")
            .str(l.why)
            .ch(')');
    if (l.leftOut)
        t.str(" (").dec(l.leftOut).str(l.leftOut == 1 ? " element" : " elements").str(" of other kinds left out)");
    return t;
}

// Every library in name order with the lines that mean it, the sentences,
// then the count, which counts a group of lines meaning no library once, as
// check counts its findings; false when there is no memory to order the lines.
template <Lines Out>
bool printGauges(Out& out, const GaugeShelf& shelf, const GaugeLines& lines, int aircraft) {
    // The uses grouped by library, in the order they were found (panel by panel, line by line).
    OwnedArray<int> first(makeArray<int>(size_t(shelf.count()) + 1)),
        order(makeArray<int>(size_t(lines.useCount()) + 1));
    if (!first || !order) return false;
    for (int i = 0; i < lines.useCount(); ++i) ++first.get()[lines.useAt(i).library + 1];
    for (int i = 0; i < shelf.count(); ++i) first.get()[i + 1] += first.get()[i];
    {
        OwnedArray<int> next(makeArray<int>(size_t(shelf.count()) + 1));
        if (!next) return false;
        for (int i = 0; i < shelf.count(); ++i) next.get()[i] = first.get()[i];
        for (int i = 0; i < lines.useCount(); ++i) order.get()[next.get()[lines.useAt(i).library]++] = i;
    }
    for (int n = 0; n < shelf.count(); ++n) {
        const int i = shelf.ordered(n);
        const ShelfLibrary& l = shelf.at(i);
        Text t;
        out.line(shownAs(t.str(l.shown).str(": "), l));
        if (first.get()[i] == first.get()[i + 1]) {
            t.clear();
            out.line(t.str("  used by no panel"));
        }
        for (int u = first.get()[i]; u < first.get()[i + 1]; ++u) {
            t.clear();
            out.line(t.str("  ").str(lines.text(lines.useAt(order.get()[u]))));
        }
    }
    // The lines of one panel that mean no library in the same words are one
    // line naming them all, as check groups its findings.
    OwnedArray<bool> said(makeArray<bool>(size_t(lines.problemCount()) + 1));
    OwnedArray<int> numbers(makeArray<int>(size_t(lines.problemCount()) + 1));
    if (!said || !numbers) return false;
    int groups = 0;
    for (int i = 0; i < lines.problemCount(); ++i) {
        if (said.get()[i]) continue;
        Text t;
        Slice file;
        int line = 0;
        const char* about = nullptr;
        groups += lines.meansNothingAt(i);
        if (!lines.meansNothingAt(i) || !problemLine(lines.problemAt(i), file, line, about)) {
            out.line(t.str(lines.problemAt(i)));
            continue;
        }
        int count = 0;
        numbers.get()[count++] = line;
        for (int k = i + 1; k < lines.problemCount(); ++k) {
            Slice otherFile;
            int otherLine = 0;
            const char* otherAbout = nullptr;
            if (said.get()[k] || !lines.meansNothingAt(k) ||
                !problemLine(lines.problemAt(k), otherFile, otherLine, otherAbout) ||
                !sameFolded(otherFile, file) || !sameText(otherAbout, about))
                continue;
            said.get()[k] = true;
            numbers.get()[count++] = otherLine;
        }
        if (count == 1) {
            out.line(t.str(lines.problemAt(i)));
            continue;
        }
        t.str(file.p, file.n).ch(':').dec(line).str(": ");
        out.line(lineRuns(t, numbers.get(), count).str(": ").str(about));
    }
    Text t;
    t.dec(shelf.count()).str(shelf.count() == 1 ? " library, " : " libraries, ").dec(aircraft);
    t.str(" aircraft; ");
    const int nothing = lines.meaningNothing();
    if (groups != nothing) t.dec(groups).str(groups == 1 ? " finding: " : " findings: ");
    out.line(t.dec(nothing).str(nothing == 1 ? " gauge line means no library" : " gauge lines mean no library"));
    return true;
}

}  // namespace detail
}  // namespace panel
