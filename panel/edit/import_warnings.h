// What the imports of one edit command line (or of the window's Import
// window...) say after the changes are listed: the notes made while the
// other panels were read (an alias followed, a background found nowhere),
// and the warnings of their gauge lines, those in the same words one warning
// naming all its lines as check names a group ("lines 17, 28 (2 lines)"),
// where the saved panel has them. The other panel is named from the target's
// panel folder or its simulator's folder, and that folder is said once.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/text.h"
#include "panel/config/panel_config.h"

namespace panel {

struct ImportWarnings {
    static constexpr int kMaxImports = 16, kMaxNotes = 64;
    Text notes[kMaxNotes];  // the alias lines and warnings, said after the changes
    int noteCount = 0;
    int notesLeftOut = 0;  // past kMaxNotes: counted, and said so in one line
    // The warnings that say the same of several gauge lines of one import (a
    // library found nowhere), one with all their lines, by their gaugeNN.
    struct LineWarning {
        int import = 0, count = 0;
        Text words;
        int numbers[PanelWindowConfig::kMaxGauges] = {};
    };
    LineWarning lineWarnings[kMaxNotes];
    int lineWarningCount = 0;
    // Each import's OTHER.cfg:NN as the warnings name it (detail::shownImport),
    // and whether that is from the simulator's folder.
    char shown[kMaxImports][kJoinedPathChars + 8] = {};
    bool fromSimulator[kMaxImports] = {};
    char simulator[kJoinedPathChars] = {};  // the target's, when an import is named from it
    mutable bool simulatorSaid = false;     // said once, before the first line that needs it

    // A line to say, or a spare one past the last that is only counted.
    Text& note() {
        if (noteCount == kMaxNotes) return ++notesLeftOut, spare_.clear(), spare_;
        return notes[noteCount++];
    }
    // A warning of gauge line gaugeNN (`number`) of import `k`, beside those
    // of its other lines in the same words.
    void lineWarning(int k, int number, const char* words) {
        for (int i = 0; i < lineWarningCount; ++i) {
            LineWarning& w = lineWarnings[i];
            if (w.import != k || !sameText(w.words.c_str(), words)) continue;
            if (w.count < PanelWindowConfig::kMaxGauges) w.numbers[w.count++] = number;
            return;
        }
        if (lineWarningCount == kMaxNotes) return void(++notesLeftOut);
        LineWarning& w = lineWarnings[lineWarningCount++];
        w.import = k;
        w.count = 1;
        w.numbers[0] = number;
        w.words.str(words);
    }
    // The simulator's folder the other panels are named from, said once.
    template <Lines Out>
    void saySimulator(Out& out, const char* path) const {
        bool from = false;
        for (bool f : fromSimulator) from = from || f;
        if (!from || simulatorSaid) return;
        simulatorSaid = true;
        Text t;
        out.line(t.str(baseNameOf(path)).str(": the other panels are named from the simulator's folder, ").str(simulator));
    }
    // "warning: NAME: --import-window OTHER.cfg:NN: " of import `k`, the folder said first.
    template <Lines Out>
    Text& warning(Out& out, Text& t, const char* path, int k) const {
        saySimulator(out, path);
        return t.str("warning: ").str(baseNameOf(path)).str(": --import-window ").str(shown[k]).str(": ");
    }
    // The notes said of the panel `path`, and how many more were left out.
    template <Lines Out>
    void sayNotes(Out& out, const char* path) const {
        if (noteCount) saySimulator(out, path);
        for (int i = 0; i < noteCount; ++i) out.line(notes[i]);
        if (!notesLeftOut) return;
        Text t;
        out.line(t.str("warning: ").str(baseNameOf(path)).str(": ").dec(notesLeftOut).str(
            " more warnings of the imported windows are left out"));
    }
    // The gauge lines' warnings, on `c`, the panel as edited: import k's
    // window is window placedAs[k] there (-1: none). A line an edit after the
    // import took out is not named; a warning of no line left is not said.
    template <Lines Out>
    void sayLineWarnings(Out& out, const char* path, const PanelConfig& c, const int* placedAs) const {
        for (int i = 0; i < lineWarningCount; ++i) {
            const LineWarning& w = lineWarnings[i];
            const int n = placedAs[w.import];
            if (n < 0 || n >= c.windowCount) continue;
            const PanelWindowConfig& window = c.windows[n];
            int lines[PanelWindowConfig::kMaxGauges] = {}, count = 0;
            const GaugeLine* one = nullptr;
            for (int g = 0; g < window.gaugeCount; ++g)
                for (int k = 0; k < w.count; ++k) {
                    if (window.gauges[g].number != w.numbers[k]) continue;
                    one = &window.gauges[g];
                    int at = count++;
                    for (; at > 0 && lines[at - 1] > one->line; --at) lines[at] = lines[at - 1];
                    lines[at] = one->line;
                    break;
                }
            if (!count) continue;
            Text t;
            warning(out, t, path, w.import);
            if (count == 1)
                t.str(one->key.p, one->key.n).str(": ").str(w.words.c_str()).str("; the line is copied all the same");
            else
                lineRuns(t, lines, count).str(": ").str(w.words.c_str()).str("; the lines are copied all the same");
            out.line(t);
        }
    }

private:
    Text spare_;
};

}  // namespace panel
