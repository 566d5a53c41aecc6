// The check command: a table of broken files, one fault each, with the exact
// finding and the exact bytes --fix leaves; every fault at once; the example
// panel and a panel of many windows clean; damaged, truncated and random
// files never crashing, never written without --fix and, with it, losing no
// byte that is not a listed fix; each step of the save failing in turn.
#include <functional>
#include <map>
#include <random>

#include "bench/panel_host.h"
#include "panel/check/check_command.h"
#include "edit_support.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// What one run gave back: the status runCheck returned, the text it sent to its output, and its
// error as a copy. The defaults matter in the save test, where a run that is stopped by an
// exception never fills one in.
struct Checked {
    int status = 0;
    std::string output, error;
};

// Several tests ask for the same name again and again ("hint", "faults"), so they rely on
// emptyFolder clearing what the last round left: a panel.cfg.bak1 from an earlier round would fail
// the checks that look for a backup or for its absence.
fs::path freshFolder(const std::string& name) { return emptyFolder("gauge-check", name); }

// Runs the check command inside the test process, so that a test can hand in its own host and read
// output and error apart. With no host given it makes one of the type Files; given a FaultyHost,
// Files is deduced from the argument, and the run goes through the caller's object.
template <class Files = bench::PanelHost>
Checked check(const fs::path& cfg, const std::string& gauges, bool fix, bool dryRun = false, Files* host = nullptr) {
    // The request holds bare pointers into these two strings, so both are named locals that live
    // until runCheck has returned; a temporary in their place would leave the request pointing at
    // freed memory.
    const std::string text = readFile(cfg), path = cfg.string();
    panel::CheckRequest r;
    r.path = path.c_str();
    r.text = text.data();
    r.length = text.size();
    // An empty string means that no gauges folder is given, and the command gets null for it.
    // Tests that pass "" lay out a small simulator tree with a Gauges folder beside Aircraft, and
    // expect the libraries to be found from the panel's own place.
    r.gaugesFolder = gauges.empty() ? nullptr : gauges.c_str();
    r.fix = fix;
    r.dryRun = dryRun;
    Files own;
    Collect out;
    panel::Text error;
    Checked c;
    // Both arms are objects of the type Files, so this binds to the caller's host itself and
    // copies nothing. The save test needs that: it reads the host's call count afterwards, even
    // when the run ended in an exception and no result came back.
    c.status = panel::runCheck(host ? *host : own, out, r, error);
    c.output = out.text;
    c.error = error.c_str();
    return c;
}

// Writes the byte order mark, then two bytes for each code unit: U+20AC becomes AC 20, or 20 AC
// when bigEndian is set. Since the mark is put in front on each call, a caller that joins two
// pieces has to cut it off the second with substr(2), or it would stand in the middle of the text.
std::string utf16(const std::u16string& s, bool bigEndian = false) {
    std::string b = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : s) {
        b += char(bigEndian ? c >> 8 : c & 0xFF);
        b += char(bigEndian ? c & 0xFF : c >> 8);
    }
    return b;
}

// One fault: the file, the finding line it gives, and the bytes after --fix ("" when there is no fix).
struct OneFault {
    // Serves both as the trace shown when the row fails and as the name of the row's folder.
    const char* name;
    // In finding, the word GAUGES stands for the gauges folder, which is put in when the row is
    // run. A finding that holds ": note: " is expected to count as a note and to leave the status
    // at kDone, so that text must not slip into the words of a real finding.
    std::string file, finding, fixed;
    std::string background = "";  // back.bmp's bytes, when the case has one
    const char* library = nullptr;  // a fixture library put beside our gauges in GAUGES, when the case has one
};

const std::string kTitles = "[Window Titles]\r\nWindow00=Main\r\n\r\n";
// The one gauge line that is right in the rows that use it. The LF twin below serves the rows
// whose file has bare line feeds, where the title lines added by --fix must end as the rest of the
// file does.
const std::string kMix = "gauge00=Varnel_T8_MIX, 0, 0\r\n";
const std::string kMixLf = "gauge00=Varnel_T8_MIX, 0, 0\n";

// A row may differ from a clean panel in one thing only, because the test compares the whole
// output with one finding and its count. A second slip in a row's file, such as a missing title
// line, would add a finding and fail the row.
std::vector<OneFault> faults() {
    const std::string panel = kTitles + "[Window00]\r\n" + kMix;
    // Sizes in the rows can be worked out by hand. The truncated background keeps 54 bytes of
    // headers, 4 * 256 = 1024 of palette and 40 of pixels, 1118 in all, so one row of 40 pixels
    // remains where the header promises 30 rows.
    return {
        {"utf8_mark", "\xEF\xBB\xBF" + panel,
         "panel.cfg:1: the file starts with a UTF-8 byte order mark; the simulator reads its three bytes as part of "
         "line 1, which then means nothing to it; --fix: the three bytes go",
         panel},
        {"utf16", utf16(u"[Window Titles]\r\nWindow00=Caf\u00e9 \u20ac\r\n\r\n[Window00]\r\n") + utf16(u"gauge00=Varnel_T8_MIX, 0, 0\r\n").substr(2),
         "panel.cfg:1: the file is UTF-16 text, which the simulator does not read: to it the file holds no line it "
         "knows; --fix: rewritten as Windows ANSI (code page 1252), every character kept",
         "[Window Titles]\r\nWindow00=Caf\xE9 \x80\r\n\r\n[Window00]\r\n" + kMix},
        // Code page 1252's upper half beyond Latin-1: the right single quote is its byte 0x92.
        {"utf16_right_quote", utf16(u"[Window Titles]\r\nWindow00=Pilot\u2019s\r\n\r\n[Window00]\r\n" + std::u16string(kMix.begin(), kMix.end())),
         "panel.cfg:1: the file is UTF-16 text, which the simulator does not read: to it the file holds no line it "
         "knows; --fix: rewritten as Windows ANSI (code page 1252), every character kept",
         "[Window Titles]\r\nWindow00=Pilot\x92s\r\n\r\n[Window00]\r\n" + kMix},
        {"utf16_big_endian", utf16(u"[Window Titles]\r\nWindow00=Caf\u00e9 \u20ac\r\n\r\n[Window00]\r\n" + std::u16string(kMix.begin(), kMix.end()), true),
         "panel.cfg:1: the file is UTF-16 text, which the simulator does not read: to it the file holds no line it "
         "knows; --fix: rewritten as Windows ANSI (code page 1252), every character kept",
         "[Window Titles]\r\nWindow00=Caf\xE9 \x80\r\n\r\n[Window00]\r\n" + kMix},
        // Half a character: what its lost byte was is not known, so the file is not rewritten.
        {"utf16_half", utf16(u"[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\n") + "A",
         "panel.cfg:1: the file is UTF-16 text, which the simulator does not read: to it the file holds no line it "
         "knows; no fix: the file ends in half a character",
         ""},
        {"utf16_unmappable", utf16(u"[Window Titles]\r\nWindow00=\u4e2d\r\n\r\n[Window00]\r\n"),
         "panel.cfg:1: the file is UTF-16 text, which the simulator does not read: to it the file holds no line it "
         "knows; no fix: line 2 holds U+4E2D, which code page 1252 has no byte for; save the file as ANSI in an editor "
         "and mend that character",
         ""},
        {"not_a_panel", "this is a letter, not a panel\r\n",
         "panel.cfg:1: there is no [WindowNN] section: this is not a panel, and the simulator shows none from it", ""},
        {"window_gap", "[Window Titles]\r\nWindow00=Main\r\nWindow02=Radio\r\n\r\n[Window00]\r\n" + kMix + "\r\n[Window02]\r\n",
         "panel.cfg:8: [Window02] follows a gap in the window numbers (none is numbered 01); the simulator reads no "
         "window from here on; --fix: the sections and titles from here on are renumbered (02 becomes 01)",
         "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radio\r\n\r\n[Window00]\r\n" + kMix + "\r\n[Window01]\r\n"},
        {"title_without_section", "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radio\r\n\r\n[Window00]\r\n" + kMix,
         "panel.cfg:3: the title Window01 names a window with no [Window01] section; the simulator has no window to "
         "open by it",
         ""},
        {"section_without_title", panel + "\r\n[Window01]\r\n",
         "panel.cfg:7: [Window01] has no title line in [Window Titles]; the simulator names its windows by those lines "
         "and has none for this one; --fix: the line Window01=Window 01 is added",
         "[Window Titles]\r\nWindow00=Main\r\nWindow01=Window 01\r\n\r\n[Window00]\r\n" + kMix + "\r\n[Window01]\r\n"},
        {"section_without_title_lf", "[Window Titles]\nWindow00=Main\n\n[Window00]\n" + kMixLf + "\n[Window01]\n",
         "panel.cfg:7: [Window01] has no title line in [Window Titles]; the simulator names its windows by those lines "
         "and has none for this one; --fix: the line Window01=Window 01 is added",
         "[Window Titles]\nWindow00=Main\nWindow01=Window 01\n\n[Window00]\n" + kMixLf + "\n[Window01]\n"},
        {"no_titles_lf", "[Window00]\n" + kMixLf,
         "panel.cfg:1: [Window00] has no title line in [Window Titles]; the simulator names its windows by those lines "
         "and has none for this one; --fix: the line Window00=Window 00 is added",
         "[Window Titles]\nWindow00=Window 00\n\n[Window00]\n" + kMixLf},
        {"section_twice", panel + "\r\n[Window00]\r\nvisible=1\r\n",
         "panel.cfg:7: [Window00] is given again (first on line 4); the simulator reads the first one and none of "
         "this one's lines",
         ""},
        {"ident_twice",
         "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radio\r\n\r\n[Window00]\r\nident=MAIN\r\n" + kMix +
             "\r\n[Window01]\r\nident=main\r\n",
         "panel.cfg:10: ident=main is also the ident of the window on line 5; the simulator reaches only one of the "
         "two by it",
         ""},
        {"position", panel + "position=9\r\n",
         "panel.cfg:6: position=9 is not a whole number from 0 to 8; the simulator cannot place the window by it", ""},
        {"position_negative", panel + "position=-1\r\n",
         "panel.cfg:6: position=-1 is not a whole number from 0 to 8; the simulator cannot place the window by it", ""},
        {"visible", panel + "visible=yes\r\n",
         "panel.cfg:6: visible=yes is not 0 or 1; the simulator cannot tell whether the window opens with the panel",
         ""},
        {"size_mm", panel + "size_mm=0\r\n",
         "panel.cfg:6: size_mm=0 is not one or two whole numbers above zero; the simulator cannot size the window's "
         "gauges by it",
         ""},
        {"window_size", panel + "window_size=0.5,1.25\r\n",
         "panel.cfg:6: window_size=0.5,1.25 is not one or two numbers from 0 to 1 (fractions of the screen); the "
         "simulator cannot size the window by it",
         ""},
        {"window_pos", panel + "window_pos=0.1,0.2,0.3\r\n",
         "panel.cfg:6: window_pos=0.1,0.2,0.3 is not one or two numbers from 0 to 1 (fractions of the screen); the "
         "simulator cannot place the window by it",
         ""},
        {"gauge_gap", panel + "gauge02=Varnel_T8_FSEL, 100, 0\r\n",
         "panel.cfg:6: gauge02 follows a gap in the window's gauge numbers (none is numbered 01); the simulator reads "
         "no gauge of the window from here on; --fix: the window's gauges are renumbered, as edit --renumber does",
         panel + "gauge01=Varnel_T8_FSEL, 100, 0\r\n"},
        {"gauge_twice", panel + "gauge00=Varnel_T8_FSEL, 100, 0\r\n",
         "panel.cfg:6: gauge00 is given again (first on line 5); the first one counts", ""},
        {"no_place", panel + "gauge01=Varnel_T8_FSEL, left, 0\r\n",
         "panel.cfg:6: gauge01 has no whole number for its X place; the line is skipped", ""},
        {"no_size", panel + "gauge01=Varnel_T8_FSEL, 1, 0, -5\r\n",
         "panel.cfg:6: gauge01 has a width of -5, not above zero; the line is skipped", ""},
        {"not_found", panel + "gauge01=Varnel_T8_FSLE, 100, 0\r\n",
         "panel.cfg:6: gauge01: there is no Varnel_T8_FSLE.gau, nor a library whose gauge is named \"Varnel_T8_FSLE\", "
         "in the gauges folder given; the simulator leaves the gauge out",
         ""},
        {"one_letter_off", panel + "gauge01=varnel_t8_fse!Varnel_T8_FSEL, 100, 0\r\n",
         "panel.cfg:6: gauge01: there is no varnel_t8_fse.gau in the gauges folder given; the simulator leaves the gauge out; the "
         "nearest name there is Varnel_T8_FSEL.gau (in the gauges folder given)",
         ""},
        {"holds_another", panel + "gauge01=Varnel_T8_FSEL!Fuel_Selector, 100, 0\r\n",
         "panel.cfg:6: gauge01: Varnel_T8_FSEL.gau in the gauges folder given holds the gauge \"Varnel_T8_FSEL\", not \"Fuel_Selector\"; "
         "the simulator leaves the gauge out",
         ""},
        // A library of two gauges: a line may name either, case aside; our hosts run only the first.
        {"holds_neither_of_two", panel + "gauge01=two_gauges!Twin_Middle, 100, 0\r\n",
         "panel.cfg:6: gauge01: two_gauges.gau in the gauges folder given holds the gauges \"Twin_Left\" and \"Twin_Right\", not "
         "\"Twin_Middle\"; the simulator leaves the gauge out",
         "", "", "two_gauges"},
        {"names_the_second_of_two", panel + "gauge01=two_gauges!twin_RIGHT, 100, 0\r\n",
         "panel.cfg:6: note: gauge01: two_gauges.gau in the gauges folder given holds \"Twin_Right\" as its second gauge, which the "
         "simulator shows; our hosts run a library's first gauge only (\"Twin_Left\"), so they list this line as "
         "not found and show a box in its place",
         "", "", "two_gauges"},
        {"places_both_of_two",
         panel + "gauge01=two_gauges!Twin_Left, 100, 0\r\ngauge02=two_gauges!Twin_Right, 200, 0\r\n",
         "panel.cfg:7: note: gauge02: two_gauges.gau in the gauges folder given holds \"Twin_Right\" as its second gauge, which the "
         "simulator shows; our hosts run a library's first gauge only (\"Twin_Left\"), so they list this line as "
         "not found and show a box in its place",
         "", "", "two_gauges"},
        {"placed_twice", panel + "gauge01=Varnel_T8_MIX, 100, 0\r\n",
         "panel.cfg:6: gauge01: Varnel_T8_MIX.gau is placed again (first on line 5); the simulator shows a library at "
         "one place only: to show it here too, remove this line and place a copy: install GAUGES/Varnel_T8_MIX.gau "
         "panel.cfg --at 100,0 --as Varnel_T8_MIX_2.gau --gauges GAUGES",
         ""},
        {"outside", kTitles + "[Window00]\r\nfile=back.bmp\r\ngauge00=Varnel_T8_MIX, 40, 0\r\n",
         "panel.cfg:6: gauge00 at 40,0 lies wholly outside its window (40 by 30 units); the simulator draws none of it",
         "", bitmap(40, 30, 8)},
        // size_mm=80 alone: the 40 by 30 background scaled to 80 units wide is 60 high.
        {"outside_scaled", kTitles + "[Window00]\r\nfile=back.bmp\r\nsize_mm=80\r\ngauge00=Varnel_T8_MIX, 0, 60\r\n",
         "panel.cfg:7: gauge00 at 0,60 lies wholly outside its window (80 by 60 units); the simulator draws none of it",
         "", bitmap(40, 30, 8)},
        {"background_missing", kTitles + "[Window00]\r\nfile=back.bmp\r\n" + kMix,
         "panel.cfg:5: file=back.bmp: there is no such file in the panel folder; the simulator shows the window without a "
         "background",
         ""},
        {"background_not_bitmap", kTitles + "[Window00]\r\nfile=back.bmp\r\n" + kMix,
         "panel.cfg:5: file=back.bmp: back.bmp in the panel folder is not a BMP picture; the hosts show the window without a "
         "background, and what the simulator shows is not known to us",
         "", "this is text"},
        {"background_truncated", kTitles + "[Window00]\r\nfile=back.bmp\r\n" + kMix,
         "panel.cfg:5: file=back.bmp: back.bmp in the panel folder is truncated; the hosts show the window without a background, "
         "and what the simulator shows is not known to us",
         "", bitmap(40, 30, 8).substr(0, 54 + 4 * 256 + 40)},  // its first row only
        {"background_24_bits", kTitles + "[Window00]\r\nfile=back.bmp\r\n" + kMix,
         "panel.cfg:5: note: file=back.bmp is 24 bits a pixel, not 8; our hosts show it, and our reading of the "
         "format says nothing of what the simulator of this era does with it",
         "", bitmap(40, 30, 24)},
    };
}

// Replaces all occurrences of what. When there is none the text comes back unchanged and nothing
// is reported, so a mistyped pattern shows up only in the comparison that follows. An empty what
// would be found at any position, so callers must pass some text.
std::string replaced(std::string s, const std::string& what, const std::string& with) {
    // The search goes on behind the text just put in, not inside it. A folder path that itself
    // holds the word GAUGES is thus not replaced again, which would otherwise go on without end.
    for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += with.size()) s.replace(at, what.size(), with);
    return s;
}

}  // namespace

// Each row is run without --fix first and its output compared whole, then with --fix. A row
// without a fix ends there, with the file untouched; a row with one is compared byte for byte,
// backup included, and run a third time to show that the mended file gives no finding and no
// further save.
TEST(Check, EachFaultIsOneFindingAndFixesOnlyItsBytes) {
    for (const OneFault& f : faults()) {
        SCOPED_TRACE(f.name);
        const fs::path dir = freshFolder(f.name), cfg = dir / "panel.cfg";
        writeFile(cfg, f.file);
        if (!f.background.empty()) writeFile(dir / "back.bmp", f.background);
        std::string gauges = GAUGE_DIR;
        // A row with a fixture library gets a gauges folder of its own, holding our three gauges
        // and the fixture. The three have to come along because such rows still place
        // Varnel_T8_MIX, which would otherwise be a finding of its own. The copies keep their file
        // names, as the findings quote them.
        if (f.library) {
            gauges = (dir / "gauges").string();
            fs::create_directories(gauges);
            for (const std::string& g : {kThrottle, kMixture, kSelector, fixture(f.library)})
                fs::copy_file(g, fs::path(gauges) / fs::path(g).filename());
        }
        // The folder can be put in only here, since for rows with a library it lies inside the
        // row's own fresh folder.
        const std::string finding = replaced(f.finding, "GAUGES", gauges);
        const Checked listed = check(cfg, gauges, false);
        // A note is told by its mark in the expected text. Notes alone leave the status at kDone,
        // while one finding is enough for kFindings.
        const bool note = finding.find(": note: ") != std::string::npos;
        EXPECT_EQ(listed.status, note ? panel::kDone : panel::kFindings) << listed.error;
        // The last line of the output has three forms here: a note alone gives "0 findings, 1
        // note", a finding without a fix "1 finding", and one with a fix "1 finding (1 with a
        // fix)". Whether a fix is expected follows from fixed being empty or not.
        const std::string count = note ? "0 findings, 1 note\n" : f.fixed.empty() ? "1 finding\n" : "1 finding (1 with a fix)\n";
        // A finding that names a folder by its words has the folders said once, before it.
        const bool folders = finding.find("the gauges folder given") != std::string::npos ||
                             finding.find("the panel folder") != std::string::npos;
        const std::string said = "panel.cfg: the gauges folder given is " + gauges + "; the panel folder is " + dir.string() + "\n";
        // The whole output is compared, so an extra finding, a changed order or a folder line
        // where none belongs fails the row, not just a wrong wording.
        EXPECT_EQ(listed.output, (folders ? said : "") + finding + "\n" + count);
        EXPECT_EQ(readFile(cfg), f.file) << "nothing written without --fix";

        const Checked fixed = check(cfg, gauges, true);
        // Nothing can be mended, so --fix has to act as the plain listing does: the same words,
        // the same bytes, and no backup made for a save that did not happen. The row stops here,
        // as the checks below expect a saved file.
        if (f.fixed.empty()) {
            EXPECT_EQ(fixed.output, listed.output);
            EXPECT_EQ(readFile(cfg), f.file);
            EXPECT_FALSE(fs::exists(dir / "panel.cfg.bak1"));
            continue;
        }
        // The row's one fault is mended, so nothing is left to report in the status. Where faults
        // without a fix remain the status stays kFindings even after a save, as EveryFaultAtOnce
        // shows.
        EXPECT_EQ(fixed.status, panel::kDone) << fixed.error << fixed.output;
        EXPECT_EQ(readFile(cfg), f.fixed);
        EXPECT_EQ(readFile(dir / "panel.cfg.bak1"), f.file);
        EXPECT_NE(fixed.output.find("saved panel.cfg; the file as it was is panel.cfg.bak1\n"), std::string::npos);
        // Mending must come to rest: a second --fix finds nothing and saves nothing. Were the file
        // saved again with the same bytes, a second backup, panel.cfg.bak2, would appear.
        const Checked again = check(cfg, gauges, true);
        EXPECT_EQ(again.status, panel::kDone);
        EXPECT_EQ(again.output, "nothing found\n");
        EXPECT_FALSE(fs::exists(dir / "panel.cfg.bak2")) << "nothing written when nothing changes";
    }
}

// A background both hosts refuse is refused by check in the same words: the
// bench's panel host (and gaugehost, by the same rule) says why it shows no
// background as check's finding says it, for each way a BMP file goes wrong.
TEST(Check, ABackgroundTheHostsRefuseIsTheFindingInTheirWords) {
    // Writes the low n bytes of v at a place in the file, lowest byte first, as BMP headers hold
    // their numbers: 257 over four bytes gives 01 01 00 00. It does not make the string longer, so
    // at + n must lie within it, and n may be four at most.
    auto put = [](std::string& b, size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = char(v >> (8 * i));
    };
    // Each case starts from a good 40 by 30 picture of 8 bits and spoils one thing. In the BMP
    // header, byte 10 holds where the pixels start, 14 the header's length, 18 and 22 width and
    // height, 28 the bits a pixel, 30 the compression and 46 the number of colours. The height
    // 0x80000000 is the lowest 32-bit number, which has no positive twin, and the cut to 53 bytes
    // is one short of the 54 the two headers take.
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
        // Only the words after the file's name, so that the same text can be looked for in the
        // host's reason and in the finding, which puts "in the panel folder" between the name and
        // these words.
        const char* why;
    } cases[] = {
        {"no_mark", [&](std::string& b) { b[1] = 'A'; }, "is not a BMP picture"},
        {"core_header", [&](std::string& b) { put(b, 14, 12, 4); }, "is not a BMP picture"},
        {"header_cut", [&](std::string& b) { b.resize(53); }, "is not a BMP picture"},
        {"no_width", [&](std::string& b) { put(b, 18, 0, 4); }, "has an unusable size"},
        {"no_height", [&](std::string& b) { put(b, 22, 0, 4); }, "has an unusable size"},
        {"height_unnegatable", [&](std::string& b) { put(b, 22, 0x80000000u, 4); }, "has an unusable size"},
        {"sixteen_bits", [&](std::string& b) { put(b, 28, 16, 2); }, "is not an uncompressed 8-bit or 24-bit BMP picture"},
        {"run_length", [&](std::string& b) { put(b, 30, 1, 4); }, "is not an uncompressed 8-bit or 24-bit BMP picture"},
        {"last_row_cut", [&](std::string& b) { b.pop_back(); }, "is truncated"},
        {"palette_too_long", [&](std::string& b) { put(b, 46, 257, 4); }, "is truncated"},
        {"pixels_past_end", [&](std::string& b) { put(b, 10, uint32_t(b.size()) + 1, 4); }, "is truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = freshFolder(std::string("background_") + c.name), cfg = dir / "panel.cfg";
        std::string bytes = bitmap(40, 30, 8);
        c.damage(bytes);
        writeFile(dir / "back.bmp", bytes);
        writeFile(cfg, kTitles + "[Window00]\r\nfile=back.bmp\r\n");
        // The host is asked directly first, then check is run on a panel that uses the same
        // picture. The host's answer is "back.bmp is truncated" where the finding reads "back.bmp
        // in the panel folder is truncated", so a wording changed on one side alone fails the
        // case.
        bench::PanelHost host;
        int32_t width = 0, height = 0;
        panel::Text why;
        EXPECT_FALSE(host.loadBackground((dir / "back.bmp").string().c_str(), width, height, why));
        EXPECT_EQ(std::string(why.c_str()), std::string("back.bmp ") + c.why);
        const Checked listed = check(cfg, GAUGE_DIR, false);
        EXPECT_NE(listed.output.find("back.bmp in the panel folder " + std::string(c.why) + "; the hosts show the window without"),
                  std::string::npos)
            << listed.output;
    }
}

// One gauge of a library of two, placed twice: placed again, as a library of one gauge is.
TEST(Check, TheSecondGaugeOfALibraryPlacedTwiceIsPlacedAgain) {
    // One folder serves as panel folder and gauges folder at once. That is why the output names
    // the same path for both, and why the copy command gives two_gauges.gau without a path: it
    // lies beside panel.cfg.
    const fs::path dir = freshFolder("twins"), cfg = dir / "panel.cfg";
    fs::copy_file(fixture("two_gauges"), dir / "two_gauges.gau");
    writeFile(cfg, kTitles + "[Window00]\r\ngauge00=two_gauges!Twin_Right, 0, 0\r\ngauge01=Two_Gauges.gau!TWIN_RIGHT, 9, 0\r\n");
    const Checked c = check(cfg, dir.string(), false);
    EXPECT_EQ(c.status, panel::kFindings);
    const std::string note = ": note: NN: two_gauges.gau in the gauges folder given holds \"Twin_Right\" as its second gauge, which the simulator shows; our hosts run a "
                             "library's first gauge only (\"Twin_Left\"), so they list this line as not found and show "
                             "a box in its place\n";
    // The two notes say the same of two lines: one finding, naming both.
    EXPECT_EQ(c.output, "panel.cfg: the gauges folder given is " + dir.string() + "; the panel folder is " + dir.string() +
                            "\npanel.cfg:5" + replaced(note, "NN: ", "lines 5-6 (2 lines): ") +
                            "panel.cfg:6: gauge01: two_gauges.gau is placed again (first on line 5); the simulator "
                            "shows a library at one place only: to show it here too, remove this line and place a "
                            "copy: install two_gauges.gau panel.cfg --at 9,0 --as two_gauges_2.gau --gauges " +
                            dir.string() + "\n1 finding, 1 note\n");
}

// A library placed again: the hint names the copy by the one rule (the first
// NAME_N.gau that no gauge line names and no different file in the folder
// install copies into holds; an identical copy there and unplaced first), and
// ends in the command that places it, run in the panel's folder. Following it
// (the line removed, the command run) places a second copy, and check is then
// quiet.
TEST(Check, APlacedAgainHintNamesTheCopyByTheOneRuleAndCanBeFollowed) {
    const std::string kLarkTitles = "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radio\r\n\r\n";
    const std::string mixture = readFile(kMixture), throttle = readFile(kThrottle);
    // The rows try the naming rule from several sides. A name is passed over when a gauge line
    // already uses it, whether as FILE!GAUGE or plain and whatever its capitals, or when a
    // different file holds it in the Gauges folder. An identical file that no line places is taken
    // before a free number, in its own spelling: varnel_t8_mix_4.GAU.
    const struct {
        const char* name;
        std::string panel;  // its [Window00] and [Window01] sections
        std::map<std::string, std::string> files;  // under sim/, beside the mixture lever in Gauges
        int window;         // of the line placed again
        const char* key;    // its key
        int line;           // its line
        const char* command;  // after "place a copy: install ../../../Gauges/Varnel_T8_MIX.gau panel.cfg"
    } table[] = {
        {"_2 placed already (a FILE!GAUGE line of another window): _3",
         "[Window00]\r\ngauge00=Varnel_T8_MIX, 10, 20\r\ngauge01=Varnel_T8_MIX, 100, 20\r\n"
         "[Window01]\r\ngauge00=VARNEL_T8_MIX_2!Varnel_T8_MIX, 1, 1\r\n",
         {{"Gauges/Varnel_T8_MIX_2.gau", mixture}}, 0, "gauge01", 7, " --at 100,20 --as Varnel_T8_MIX_3.gau"},
        {"_2 named by a plain line, case aside, not there: _3",
         "[Window00]\r\ngauge00=Varnel_T8_MIX, 10, 20\r\ngauge01=Varnel_T8_MIX, 100, 20\r\n"
         "[Window01]\r\ngauge00=varnel_t8_mix_2, 1, 1\r\n",
         {{"Aircraft/Lark/panel/varnel_t8_mix_2.gau", mixture}}, 0, "gauge01", 7,
         " --at 100,20 --as Varnel_T8_MIX_3.gau"},
        {"_2 a different file: _3",
         "[Window00]\r\ngauge00=Varnel_T8_MIX, 10, 20\r\ngauge01=Varnel_T8_MIX, 100, 20\r\n[Window01]\r\n",
         {{"Gauges/Varnel_T8_MIX_2.gau", throttle}}, 0, "gauge01", 7, " --at 100,20 --as Varnel_T8_MIX_3.gau"},
        {"an identical unplaced _4 comes before a free _2",
         "[Window00]\r\ngauge00=Varnel_T8_MIX, 10, 20\r\ngauge01=Varnel_T8_MIX, 100, 20\r\n[Window01]\r\n",
         {{"Gauges/Varnel_T8_MIX_3.gau", throttle}, {"Gauges/varnel_t8_mix_4.GAU", mixture}}, 0, "gauge01", 7,
         " --at 100,20 --as varnel_t8_mix_4.GAU"},
        {"in window 01, sized: the command names the window and the size",
         "[Window00]\r\ngauge00=Varnel_T8_MIX, 10, 20\r\n[Window01]\r\ngauge00=Varnel_T8_FSEL, 0, 0\r\n"
         "gauge01=Varnel_T8_MIX!Varnel_T8_MIX, 30, 40, 50, 60\r\n",
         {{"Gauges/Varnel_T8_FSEL.gau", readFile(kSelector)}}, 1, "gauge01", 9,
         " --window 01 --at 30,40 --size 50,60 --as Varnel_T8_MIX_2.gau"},
        {"a different _2 in the panel folder only, where install does not copy: _2",
         "[Window00]\r\ngauge00=Varnel_T8_MIX, 10, 20\r\ngauge01=Varnel_T8_MIX, 100, 20\r\n[Window01]\r\n",
         {{"Aircraft/Lark/panel/Varnel_T8_MIX_2.gau", throttle}}, 0, "gauge01", 7,
         " --at 100,20 --as Varnel_T8_MIX_2.gau"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        // The tree has the simulator's shape, as no gauges folder is passed to check. From
        // sim/Aircraft/Lark/panel three steps up lead to sim, which makes the library's path in
        // the command ../../../Gauges/Varnel_T8_MIX.gau.
        const fs::path sim = freshFolder("hint") / "sim", panelDir = sim / "Aircraft/Lark/panel", cfg = panelDir / "panel.cfg";
        fs::create_directories(panelDir);
        fs::create_directories(sim / "Gauges");
        writeFile(sim / "Gauges/Varnel_T8_MIX.gau", mixture);
        for (const auto& [path, bytes] : c.files) writeFile(sim / path, bytes);
        writeFile(cfg, kLarkTitles + c.panel);
        const Checked listed = check(cfg, "", false);
        const std::string hint = "panel.cfg:" + std::to_string(c.line) + ": " + c.key +
                                 ": Varnel_T8_MIX.gau is placed again (first on line 6); the simulator shows a library "
                                 "at one place only: to show it here too, remove this line and place a copy: ";
        // This same string is first compared with the hint and then run as it stands, so the test
        // fails when the words are right but the command does not work, as well as the other way
        // round.
        const std::string command = std::string("install ../../../Gauges/Varnel_T8_MIX.gau panel.cfg") + c.command;
        EXPECT_EQ(listed.output, hint + command + "\n1 finding\n") << listed.error;

        // Followed: the line removed, the command run where the panel is.
        const std::string window = c.window ? " --window 01" : "";
        // The line has to go before the copy is placed, as the hint says. Were it left in, the
        // library would still stand on two lines, and the check at the end would find it placed
        // again.
        CommandResult r = runBench("edit panel.cfg" + window + " --remove " + c.key, panelDir);
        ASSERT_EQ(r.status, 0) << r.output;
        r = runBench(command, panelDir);
        ASSERT_EQ(r.status, 0) << r.output;
        // The copy's name is the last word of the command, which holds because no gauges folder
        // was given: with one, --gauges and its folder would follow the name.
        const std::string copy = command.substr(command.rfind(' ') + 1);
        // The copy must hold the mixture lever's bytes under the new name. In the row with an
        // identical file already there, this shows that it still holds them after the install.
        EXPECT_EQ(readFile(sim / "Gauges" / copy), mixture);
        const Checked after = check(cfg, "", false);
        EXPECT_EQ(after.output, "nothing found\n") << readFile(cfg);
        EXPECT_EQ(after.status, panel::kDone);
    }
}

// No name free up to NAME_999.gau: the words say so, and offer none.
TEST(Check, APlacedAgainHintWithNoCopyNameFreeSaysSo) {
    const fs::path sim = freshFolder("hint-none") / "sim", panelDir = sim / "Aircraft/Lark/panel", cfg = panelDir / "panel.cfg";
    fs::create_directories(panelDir);
    fs::create_directories(sim / "Gauges");
    fs::copy_file(kMixture, sim / "Gauges/Varnel_T8_MIX.gau");
    // Takes all 998 names the rule may try, from _2 to _999, with bytes that differ from the
    // library's. Both ends matter: one name left free, or one file identical to the library, would
    // give the hint a name to offer.
    for (int n = 2; n <= 999; ++n) writeFile(sim / "Gauges" / ("Varnel_T8_MIX_" + std::to_string(n) + ".gau"), "other");
    writeFile(cfg, kTitles + "[Window00]\r\ngauge00=Varnel_T8_MIX, 10, 20\r\ngauge01=Varnel_T8_MIX, 100, 20\r\n");
    const Checked listed = check(cfg, "", false);
    EXPECT_EQ(listed.output,
              "panel.cfg:6: gauge01: Varnel_T8_MIX.gau is placed again (first on line 5); the simulator shows a library "
              "at one place only, and no copy of it can be named: every name from Varnel_T8_MIX_2.gau to "
              "Varnel_T8_MIX_999.gau is named by a gauge line of the panel or held by a different file\n1 finding\n")
        << listed.error;
}

// Every fault of the table in one file, in file order, and --fix making every safe one in one save.
TEST(Check, EveryFaultAtOnce) {
    const fs::path dir = freshFolder("all"), cfg = dir / "panel.cfg";
    const std::string file =
        "\xEF\xBB\xBF[Window Titles]\r\nWindow00=Main\r\nWindow02=Radio\r\nWindow07=Gone\r\n\r\n"
        "[Window00]\r\nfile=back.bmp\r\nposition=9\r\nvisible=yes\r\nident=A\r\n"
        "gauge00=Varnel_T8_MIX, 0, 0\r\ngauge00=Varnel_T8_FSEL, 1, 1\r\ngauge02=Varnel_T8_MIX, 5, 5\r\n"
        "gauge03=Nope, 1, 1\r\ngauge04=Varnel_T8_FSEL!Other, 1, 1\r\ngauge05=Ostrin.Lark_Throttle, 500, 0\r\n"
        "gauge06=Varnel_T8_FSEL, x, 1\r\n\r\n"
        "[Window02]\r\nident=a\r\nsize_mm=0\r\nwindow_size=2\r\nwindow_pos=x\r\n\r\n[Window02]\r\n\r\n[Window03]\r\n";
    writeFile(cfg, file);
    writeFile(dir / "back.bmp", bitmap(40, 30, 24));
    const Checked listed = check(cfg, GAUGE_DIR, false);
    EXPECT_EQ(listed.status, panel::kFindings);
    std::vector<int> lines;
    // Collects the line number of each finding, to check their order. "panel.cfg:" is ten
    // characters long, so l[10] is what follows the colon: a digit in a finding, a space in the
    // line that names the folders, which is left out. The walk needs the output to end in a line
    // feed, as it steps on from the one it found.
    for (size_t at = 0; at < listed.output.size();) {
        const size_t end = listed.output.find('\n', at);
        const std::string l = listed.output.substr(at, end - at);
        if (l.rfind("panel.cfg:", 0) == 0 && std::isdigit(static_cast<unsigned char>(l[10])))
            lines.push_back(std::stoi(l.substr(10)));
        at = end + 1;
    }
    // The folders the findings name by their words, said once, first.
    EXPECT_EQ(listed.output.rfind("panel.cfg: the gauges folder given is " + std::string(GAUGE_DIR) + "; the panel folder is " +
                                      dir.string() + "\n",
                                  0),
              0u)
        << listed.output;
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << listed.output;
    // Cuts out the last line. The search for the line feed before it starts two characters from
    // the end, so as to step over the one that closes the output. The three fixes are the byte
    // order mark, the gap in the gauge numbers and the missing title of window 03.
    EXPECT_EQ(listed.output.substr(listed.output.rfind('\n', listed.output.size() - 2) + 1),
              "18 findings (3 with a fix), 1 note\n")
        << listed.output;
    // These are the beginnings of the 18 findings and the one note. Together with the count above
    // they leave no room for an unexpected finding. Their order in this list does not matter, as
    // the order was checked by line number.
    for (const char* want : {"panel.cfg:1: the file starts with a UTF-8", "panel.cfg:4: the title Window07",
                             "panel.cfg:8: position=9", "panel.cfg:9: visible=yes", "panel.cfg:12: gauge00 is given again",
                             "panel.cfg:13: gauge02 follows a gap", "panel.cfg:13: gauge02: Varnel_T8_MIX.gau is placed again",
                             "panel.cfg:14: gauge03: there is no Nope.gau", "panel.cfg:15: gauge04: ",
                             "panel.cfg:16: gauge05 at 500,0 lies wholly outside", "panel.cfg:17: gauge06 has no whole number",
                             "panel.cfg:19: [Window02] follows a gap in the window numbers",
                             "panel.cfg:20: ident=a is also", "panel.cfg:21: size_mm=0", "panel.cfg:22: window_size=2",
                             "panel.cfg:23: window_pos=x", "panel.cfg:25: [Window02] is given again",
                             "panel.cfg:27: [Window03] has no title line", "panel.cfg:7: note: file=back.bmp is 24 bits"})
        EXPECT_NE(listed.output.find(want), std::string::npos) << want << "\n" << listed.output;
    // The window gap has no fix here: a title (Window07) names no section.
    EXPECT_NE(listed.output.find("no fix while a title line names a window without a section (line 4)"), std::string::npos);

    // Three findings are mended in one save and the rest stay, so the status is still kFindings
    // although the file was written.
    const Checked fixed = check(cfg, GAUGE_DIR, true);
    EXPECT_EQ(fixed.status, panel::kFindings) << fixed.error;
    EXPECT_EQ(readFile(dir / "panel.cfg.bak1"), file);
    const std::string after = readFile(cfg);
    // What has changed: the mark is gone, Window03=Window 03 stands behind the last title, and
    // gauges 02 to 06 are now 01 to 05. The second gauge00 keeps its number, as it was no part of
    // the gap, and Window02 keeps its own, as the window gap has no fix here.
    EXPECT_EQ(after,
              "[Window Titles]\r\nWindow00=Main\r\nWindow02=Radio\r\nWindow07=Gone\r\nWindow03=Window 03\r\n\r\n"
              "[Window00]\r\nfile=back.bmp\r\nposition=9\r\nvisible=yes\r\nident=A\r\n"
              "gauge00=Varnel_T8_MIX, 0, 0\r\ngauge00=Varnel_T8_FSEL, 1, 1\r\ngauge01=Varnel_T8_MIX, 5, 5\r\n"
              "gauge02=Nope, 1, 1\r\ngauge03=Varnel_T8_FSEL!Other, 1, 1\r\ngauge04=Ostrin.Lark_Throttle, 500, 0\r\n"
              "gauge05=Varnel_T8_FSEL, x, 1\r\n\r\n"
              "[Window02]\r\nident=a\r\nsize_mm=0\r\nwindow_size=2\r\nwindow_pos=x\r\n\r\n[Window02]\r\n\r\n[Window03]\r\n");
    // The findings are still reported as they were before the save, the mended ones included, so
    // the count is the same as in the listing.
    EXPECT_NE(fixed.output.find("18 findings (3 with a fix), 1 note\n"), std::string::npos);
}

TEST(Check, TheExamplePanelAndAPanelOfManyWindowsAreClean) {
    // The example is laid out as it would lie in a simulator, with its background beside panel.cfg
    // and the gauges in sim/Gauges, because check gets no gauges folder and has to find them from
    // there.
    const fs::path root = freshFolder("example"), panelDir = root / "sim/Aircraft/Example/panel";
    fs::create_directories(panelDir);
    fs::create_directories(root / "sim/Gauges");
    fs::copy_file(std::string(EXAMPLE_PANEL_DIR) + "/panel.cfg", panelDir / "panel.cfg");
    fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", panelDir / "panel_background.bmp");
    for (const std::string& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, root / "sim/Gauges" / fs::path(g).filename());
    const Checked example = check(panelDir / "panel.cfg", "", false);
    EXPECT_EQ(example.status, panel::kDone);
    EXPECT_EQ(example.output, "nothing found\n");

    const fs::path many = freshFolder("many"), cfg = many / "panel.cfg";
    writeFile(many / "main.bmp", bitmap(640, 200, 8));
    writeFile(many / "small.bmp", bitmap(120, 100, 8));
    writeFile(cfg,
              "// A panel of many windows, as aircraft have them.\n[Window Titles]\nWindow00=Main panel\n"
              "Window01=Throttle quadrant\nWindow02=Fuel\nWindow03=Radio stack\nWindow04=GPS\nWindow05=Overhead\n\n"
              "[Window00]\nfile=main.bmp\nsize_mm=640\nposition=7\nvisible=1\nident=MAIN_PANEL\n"
              "gauge00=Ostrin.Lark_Throttle.gau, 16, 16\n\n"
              "[Window01]\nfile=small.bmp\nsize_mm=120,100\nposition=8\nvisible=0\nident=10\n"
              "gauge00=Varnel_T8_MIX, 10, 10, 70\n\n"
              "[Window02]\nfile=small.bmp\nposition=6\nvisible=0\nident=11\nwindow_size=0.2,0.25\nwindow_pos=0.8,0.75\n"
              "gauge00=Varnel_T8_FSEL!Varnel_T8_FSEL, 10, 4\n\n"
              "[Window03]\nfile=small.bmp\nvisible=0\nident=12\n\n[Window04]\nfile=small.bmp\nvisible=0\nident=13\n\n"
              "[Window05]\nfile=main.bmp\nsize_mm=320,100\nvisible=0\nident=14\n");
    const Checked manyWindows = check(cfg, GAUGE_DIR, false);
    EXPECT_EQ(manyWindows.status, panel::kDone) << manyWindows.output;
    EXPECT_EQ(manyWindows.output, "nothing found\n");
}

// An alias: named as a note, the aliased panel checked after it, and --fix leaving both alone.
TEST(Check, AnAliasIsFollowedAndNotMended) {
    const fs::path root = freshFolder("alias"), mine = root / "Aircraft/Mine/panel", other = root / "Aircraft/Other/panel";
    fs::create_directories(mine);
    fs::create_directories(other);
    // The second panel has a gap that --fix would close if check were run on that file itself.
    // Reached through the alias it is reported with its fix, but the file belongs to another
    // aircraft's folder and must stay as it is.
    const std::string alias = "[fltsim]\r\nalias=Other\\panel\r\n", theirs = kTitles + "[Window00]\r\n" + kMix + "gauge02=Varnel_T8_FSEL, 1, 1\r\n";
    writeFile(mine / "panel.cfg", alias);
    writeFile(other / "panel.cfg", theirs);
    const Checked c = check(mine / "panel.cfg", GAUGE_DIR, true);
    EXPECT_EQ(c.status, panel::kFindings);
    // The note gives the full path of the panel the alias leads to, while the findings in that
    // panel start with its path as the alias writes it, backslashes and all. The last line counts
    // both files together: the note from the first, the finding from the second.
    EXPECT_EQ(c.output, "panel.cfg:2: note: this panel is an alias of " + (other / "panel.cfg").string() +
                            ": the simulator shows that panel, not this file's windows; it is checked below\n"
                            "Other\\panel\\panel.cfg:6: gauge02 follows a gap in the window's gauge numbers (none is "
                            "numbered 01); the simulator reads no gauge of the window from here on; --fix: the window's "
                            "gauges are renumbered, as edit --renumber does\n1 finding (1 with a fix), 1 note\n");
    EXPECT_EQ(readFile(mine / "panel.cfg"), alias);
    EXPECT_EQ(readFile(other / "panel.cfg"), theirs);
    EXPECT_FALSE(fs::exists(mine / "panel.cfg.bak1"));
    EXPECT_FALSE(fs::exists(other / "panel.cfg.bak1"));
}

// A UTF-16 file code page 1252 cannot hold whole is not rewritten, though
// its other findings would have a fix: written as ANSI it would lose what
// cannot be written.
TEST(Check, AUtf16FileThatCannotBeWrittenWholeIsNotRewritten) {
    const std::u16string gap = u"[Window00]\r\ngauge00=Varnel_T8_MIX, 0, 0\r\ngauge02=Varnel_T8_FSEL, 100, 0\r\n";
    // Takes the place of the "; --fix: ..." part that these findings end in elsewhere. No fix may
    // be offered, and the count must not say "with a fix".
    const std::string noFix = "; no fix while the file is UTF-16 text that code page 1252 cannot hold\n";
    const struct {
        const char* name;
        std::string file, output;
    } table[] = {
        {"half", utf16(u"[Window Titles]\r\nWindow00=Main\r\n\r\n" + gap) + "A",
         "panel.cfg:1: the file is UTF-16 text, which the simulator does not read: to it the file holds no line it "
         "knows; no fix: the file ends in half a character\n"
         "panel.cfg:6: gauge02 follows a gap in the window's gauge numbers (none is numbered 01); the simulator reads "
         "no gauge of the window from here on" + noFix + "2 findings\n"},
        {"unmappable", utf16(u"[Window Titles]\r\nWindow00=\u4e2d\r\n\r\n" + gap + u"\r\n[Window01]\r\n"),
         "panel.cfg:1: the file is UTF-16 text, which the simulator does not read: to it the file holds no line it "
         "knows; no fix: line 2 holds U+4E2D, which code page 1252 has no byte for; save the file as ANSI in an editor "
         "and mend that character\n"
         "panel.cfg:6: gauge02 follows a gap in the window's gauge numbers (none is numbered 01); the simulator reads "
         "no gauge of the window from here on" + noFix +
         "panel.cfg:8: [Window01] has no title line in [Window Titles]; the simulator names its windows by those lines "
         "and has none for this one" + noFix + "3 findings\n"},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        const fs::path dir = freshFolder(std::string("utf16_") + t.name), cfg = dir / "panel.cfg";
        writeFile(cfg, t.file);
        const Checked fixed = check(cfg, GAUGE_DIR, true);
        EXPECT_EQ(fixed.status, panel::kFindings) << fixed.error;
        EXPECT_EQ(fixed.output, t.output);
        EXPECT_EQ(readFile(cfg), t.file);
        EXPECT_FALSE(fs::exists(dir / "panel.cfg.bak1"));
        // Starts at -1, so that the zero expected below must have been set by mendText itself. The
        // call returns true all the same: a text with nothing it may mend is not an error.
        int fixes = -1;
        panel::MendedText mended;
        panel::Text error;
        EXPECT_TRUE(panel::mendText("panel.cfg", t.file.data(), t.file.size(), mended, fixes, error)) << error.c_str();
        EXPECT_EQ(fixes, 0) << "the window's Fix mends nothing either";
    }
}

// An alias whose panel cannot be read, an alias of an alias, aliases in a
// loop: the panel at the end checked, or a finding naming the file the
// aliases cannot lead past; never clean.
TEST(Check, AliasesAreFollowedToThePanelOrToAFinding) {
    // The target is written with a backslash, as in alias=Other\panel. The line is the second of
    // the file, which is where the ":2:" in the expected notes comes from.
    const auto alias = [](const std::string& to) { return "[fltsim]\r\nalias=" + to + "\\panel\r\n"; };
    const std::string theirs = kTitles + "[Window00]\r\n" + kMix + "gauge02=Varnel_T8_FSEL, 1, 1\r\n";
    // The first file is shown as plain panel.cfg, those reached through an alias as
    // Other\panel\panel.cfg, so the name to show is passed in. AIRCRAFT stands for the test's own
    // folder and is replaced before the comparison.
    const auto note = [](const std::string& shown, const std::string& to) {
        return shown + ":2: note: this panel is an alias of AIRCRAFT/" + to +
               "/panel/panel.cfg: the simulator shows that panel, not this file's windows; it is checked below\n";
    };
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> aircraft;  // Mine first
        std::string output;
    } table[] = {
        {"missing", {{"Mine", alias("Other")}},
         note("panel.cfg", "Other") + "panel.cfg:2: AIRCRAFT/Other/panel/panel.cfg cannot be read (there is no such "
                                      "file); the simulator finds no panel there\n1 finding, 1 note\n"},
        {"chain", {{"Mine", alias("Middle")}, {"Middle", alias("Other")}, {"Other", theirs}},
         note("panel.cfg", "Middle") + note("Middle\\panel\\panel.cfg", "Other") +
             "Other\\panel\\panel.cfg:6: gauge02 follows a gap in the window's gauge numbers (none is numbered 01); "
             "the simulator reads no gauge of the window from here on; --fix: the window's gauges are renumbered, as "
             "edit --renumber does\n1 finding (1 with a fix), 2 notes\n"},
        {"loop", {{"Mine", alias("Other")}, {"Other", alias("Mine")}},
         note("panel.cfg", "Other") + note("Other\\panel\\panel.cfg", "Mine") +
             "Other\\panel\\panel.cfg:2: its alias names AIRCRAFT/Mine/panel/panel.cfg, a file these aliases have "
             "led through already: they go round in a loop, and the simulator shows no panel from them\n"
             "1 finding, 2 notes\n"},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        const fs::path aircraft = freshFolder(std::string("aliases_") + t.name) / "Aircraft";
        for (const auto& [name, text] : t.aircraft) {
            fs::create_directories(aircraft / name / "panel");
            writeFile(aircraft / name / "panel/panel.cfg", text);
        }
        const Checked c = check(aircraft / "Mine/panel/panel.cfg", GAUGE_DIR, false);
        EXPECT_EQ(c.status, panel::kFindings) << c.error;
        EXPECT_EQ(c.output, replaced(t.output, "AIRCRAFT", aircraft.string()));
    }
}

TEST(Check, AFileOverTheSizeTheHostsReadIsAFinding) {
    const fs::path dir = freshFolder("large"), cfg = dir / "panel.cfg";
    // The size in the finding can be added up: 34 bytes of titles, 12 for [Window00], 29 for the
    // gauge line, then 2 + 1100000 + 2 for the long comment, 1100079 in all. The limit of 1 MiB is
    // 1048576. A change to kTitles or kMix changes the number expected.
    writeFile(cfg, kTitles + "[Window00]\r\n" + kMix + "; " + std::string(1100000, 'x') + "\r\n");
    const Checked c = check(cfg, GAUGE_DIR, false);
    EXPECT_EQ(c.status, panel::kFindings);
    EXPECT_EQ(c.output, "panel.cfg:1: the file is 1100079 bytes, over the 1 MiB our hosts read; they refuse it, and "
                        "what the simulator does with it is not known to us\n1 finding\n");
}

TEST(Check, TheCommandLinesAndStatuses) {
    const fs::path dir = freshFolder("cli"), cfg = dir / "panel.cfg";
    writeFile(cfg, "\xEF\xBB\xBF" + kTitles + "[Window00]\r\n" + kMix);
    // The order of the runs is part of the test. The dry run comes first, and the plain listing
    // after it must still report findings: had the dry run written the file, the mark would be
    // gone and the status kDone.
    CommandResult r = runBench("check " + cfg.string() + " --gauges " + GAUGE_DIR + " --dry-run");
    EXPECT_EQ(r.status, panel::kFindings) << r.output;
    EXPECT_NE(r.output.find("+1: [Window Titles]\ndry run; nothing written\n"), std::string::npos) << r.output;
    r = runBench("check " + cfg.string() + " --gauges " + GAUGE_DIR);
    EXPECT_EQ(r.status, panel::kFindings) << r.output;
    r = runBench("check " + cfg.string() + " --gauges " + GAUGE_DIR + " --fix");
    EXPECT_EQ(r.status, panel::kDone) << r.output;
    r = runBench("check " + (dir / "missing.cfg").string());
    EXPECT_EQ(r.status, panel::kUnusableFile);
    // The message gives the path as it was typed, where findings use the file's name alone.
    EXPECT_EQ(r.output, "gaugebench: " + (dir / "missing.cfg").string() + ": there is no such file\n");
    EXPECT_EQ(runBench("check " + cfg.string() + " --bogus").status, panel::kWrongCommandLine);
}

namespace {

// The lines of a text, without their endings and without digits: what --fix may change of a line.
std::vector<std::string> digitless(const std::string& text) {
    // "gauge02=X, 1, 1" and "gauge01=X, 1, 1" both become "gauge=X, , ", so renumbering does not
    // count as a change. It also means that a digit changed in a value, or a lost carriage return,
    // is not seen by the comparison that uses this.
    std::vector<std::string> out;
    std::string l;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(l);
            l.clear();
        } else if ((c < '0' || c > '9') && c != '\r') {
            l += c;
        }
    }
    // What follows the last line feed is added even when it is empty, so a text without a closing
    // line feed keeps its last line, and the result has one entry at the least.
    out.push_back(l);
    return out;
}

}  // namespace

// Damaged, truncated and random files: check ends, writes nothing without
// --fix, and with it keeps every line but the digits of renumbered keys and
// the added title lines (and a byte order mark).
TEST(Check, DamagedTruncatedAndRandomFilesNeverCrashNorLoseBytes) {
    // The seed is fixed, so a run makes the same files each time, and the number in the trace is
    // enough to find a failing one again.
    std::mt19937 random(20261214u);
    const std::vector<std::string> sources = {readFile(std::string(EXAMPLE_PANEL_DIR) + "/panel.cfg"),
                                              readFile(std::string(TESTS_DIR) + "/panels/odd_panel.cfg")};
    const fs::path dir = freshFolder("damaged"), cfg = dir / "panel.cfg";
    int mended = 0;
    for (int i = 0; i < 300; ++i) {
        // Two sources and five kinds of damage have no common factor, so each kind meets both
        // sources: over 300 files, each pairing comes up 30 times.
        std::string bytes = sources[size_t(i) % sources.size()];
        // In turn: up to eight bytes overwritten; the end cut off, by one byte at the least; up to
        // 3999 bytes of noise; eight pieces of panel grammar pushed in; and a cut file with a byte
        // order mark in front. The last kind gives 60 files with a mark that --fix can take away.
        switch (i % 5) {
            case 0:
                for (int k = 0; k < 8; ++k) bytes[random() % bytes.size()] = char(random());
                break;
            case 1: bytes.resize(random() % bytes.size()); break;
            case 2:
                bytes.assign(random() % 4000, '\0');
                for (char& c : bytes) c = char(random());
                break;
            case 3:
                for (int k = 0; k < 8; ++k) {
                    const char* pieces[] = {"\n[Window0", "\n[Window Titles]\n", "gauge", "=", "\r\n", "\n[Window05]\n",
                                            "Window09=x\n", ",", "\n[fltsim]\nalias=..\\..\n"};
                    // The + 1 allows a piece to land behind the last byte. The 9 is the number of
                    // pieces in the list and has to follow when one is added or taken out.
                    bytes.insert(random() % (bytes.size() + 1), pieces[random() % 9]);
                }
                break;
            default: bytes = "\xEF\xBB\xBF" + bytes.substr(0, random() % bytes.size());
        }
        SCOPED_TRACE("file " + std::to_string(i));
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(cfg, bytes);
        const Checked listed = check(cfg, GAUGE_DIR, false);
        EXPECT_TRUE(listed.status == panel::kDone || listed.status == panel::kFindings) << listed.error;
        EXPECT_EQ(readFile(cfg), bytes);
        // One entry in the folder means panel.cfg and nothing else: the listing left neither a
        // backup nor a temporary file behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        const Checked fixed = check(cfg, GAUGE_DIR, true);
        // With a usable host the save has to go through, whatever the bytes are. Findings that
        // remain are no failure here, so only the status of an unusable file ends the test.
        ASSERT_NE(fixed.status, panel::kUnusableFile) << fixed.error;
        const std::string after = readFile(cfg);
        if (after == bytes) continue;
        ++mended;
        // A changed file must have been announced: the listing made before the save has to offer
        // at least one fix.
        EXPECT_NE(listed.output.find("--fix: "), std::string::npos) << "a change no finding listed";
        EXPECT_EQ(readFile(dir / "panel.cfg.bak1"), bytes);
        // Every old line kept, in order, but for its digits; the new lines are title lines.
        const std::string old = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
        const auto was = digitless(old), is = digitless(after);
        // k is the old line waited for next. A new line either is that one, and k moves on, or
        // must be one that --fix adds: "Window01=Window 01" reads "Window=Window " without its
        // digits. An added blank line may be taken for an old one; the old one then passes as a
        // blank itself, so the count still comes out right.
        size_t k = 0;
        for (const std::string& l : is) {
            if (k < was.size() && l == was[k]) {
                ++k;
                continue;
            }
            EXPECT_TRUE(l == "Window=Window " || l == "[Window Titles]" || l.empty()) << "an unlisted line: " << l;
        }
        // When k has reached the end, the old lines have all been met in their old order. A line
        // lost on the way would hold k back at its place.
        EXPECT_EQ(k, was.size()) << "a line was lost";
    }
    // The comparisons of the loop's second half are skipped for files left unchanged. This bound
    // makes sure they were reached often enough to mean something.
    EXPECT_GT(mended, 50) << "files --fix changed";
}

namespace {

// Thrown to end a save on the spot, as when the program dies between two file calls. It is no
// std::exception, so a handler for those does not take it, and the test can catch it by its own
// type.
struct Stopped {};

// The bench's files with one save call failing (or the host stopping) at call N.
class FaultyHost : public bench::PanelHost {
public:
    // The call to fail is counted from 1 over the six overridden methods together. Zero plants no
    // fault, since the count is 1 at the first call already. The test reads calls after the run to
    // learn whether the fault was reached.
    int at = 0, calls = 0;
    // Chooses between the two ways to go wrong: false makes the call report failure, true ends the
    // run by throwing Stopped.
    bool stop = false;
    // As in the overrides below, the fault is asked for first, so the chosen call fails without
    // having touched a file; otherwise the real host does the work.
    bool same(const char* p, const char* b, size_t n, bool& equal, panel::Text& why) override {
        return fault(why) ? false : PanelHost::same(p, b, n, equal, why);
    }
    bool writeNew(const char* p, const char* b, size_t n, panel::Text& why) override {
        return fault(why) ? false : PanelHost::writeNew(p, b, n, why);
    }
    bool keepAsBackup(const char* p, const char* b, panel::Text& why) override {
        return fault(why) ? false : PanelHost::keepAsBackup(p, b, why);
    }
    bool replace(const char* f, const char* p, panel::Text& why) override {
        return fault(why) ? false : PanelHost::replace(f, p, why);
    }
    bool undoBackup(const char* p, const char* b, panel::Text& why) override {
        return fault(why) ? false : PanelHost::undoBackup(p, b, why);
    }
    // Clearing up is counted too, so a failure may fall on the removal of a file and not only on
    // the steps that write.
    bool remove(const char* p, panel::Text& why) override { return fault(why) ? false : PanelHost::remove(p, why); }

private:
    bool fault(panel::Text& why) {
        // Only the call whose number is at fails. Those after it work again, so what the save does
        // to clear up after the failure is really done on disk and can be checked.
        if (++calls != at) return false;
        if (stop) throw Stopped{};
        why.str("a planted fault");
        return true;
    }
};

}  // namespace

// check --fix's one save, each of its file calls failing or stopping in turn: the old bytes stay whole.
TEST(Check, EveryCallOfTheSaveFailingOrStoppingInTurnLeavesTheOldBytesWhole) {
    // Two faults that are mended together, the mark and the gap at gauge02, so the new bytes
    // differ from the old at the start of the file as well as near its end, and a half-finished
    // save could not pass for either.
    const std::string old = "\xEF\xBB\xBF" + kTitles + "[Window00]\r\n" + kMix + "gauge02=Varnel_T8_FSEL, 1, 1\r\n";
    const std::string fresh = kTitles + "[Window00]\r\n" + kMix + "gauge01=Varnel_T8_FSEL, 1, 1\r\n";
    for (const bool stop : {false, true}) {
        int calls = 0;
        // Has no upper bound: the fault moves one call further in each round until the save is
        // done before reaching it. If a save makes four calls, rounds 1 to 4 fail and round 5 runs
        // through undisturbed and ends the loop.
        for (int at = 1;; ++at) {
            SCOPED_TRACE((stop ? "stopped at call " : "failed at call ") + std::to_string(at));
            const fs::path dir = freshFolder("faults"), cfg = dir / "panel.cfg";
            writeFile(cfg, old);
            FaultyHost host;
            host.at = at;
            host.stop = stop;
            Checked c;
            bool stopped = false;
            try {
                c = check(cfg, GAUGE_DIR, true, false, &host);
            } catch (const Stopped&) {
                // The result c keeps its defaults here, as check never returned; the checks on
                // status and error are for the other case.
                stopped = true;
            }
            // Fewer calls than at means that the fault was never reached. This round is then the
            // plain success: the new bytes in place, the old ones in the backup.
            if (host.calls < at) {
                EXPECT_EQ(c.status, panel::kDone) << c.error;
                EXPECT_EQ(readFile(cfg), fresh);
                EXPECT_EQ(readFile(dir / "panel.cfg.bak1"), old);
                calls = host.calls;
                break;
            }
            // After a stop the old bytes may stand under either name, as the program can end
            // between keeping the backup and putting the new file in place. What may not happen is
            // that neither file holds them whole.
            const bool whole = (fs::exists(cfg) && readFile(cfg) == old) ||
                               (fs::exists(dir / "panel.cfg.bak1") && readFile(dir / "panel.cfg.bak1") == old);
            EXPECT_TRUE(whole);
            // A call that fails gives the command the chance to put things right, so more is asked
            // of it: the error names the cause in one line, and the old bytes are back under the
            // panel's own name, not just in the backup.
            if (!stopped) {
                EXPECT_EQ(c.status, panel::kUnusableFile);
                EXPECT_NE(c.error.find("a planted fault"), std::string::npos) << c.error;
                EXPECT_EQ(c.error.find('\n'), std::string::npos);
                if (c.status == panel::kUnusableFile) {
                    EXPECT_EQ(readFile(cfg), old);
                }
            }
        }
        // Makes sure that the loop has planted faults at all: a save that made no calls through
        // this host would pass its first round and test nothing.
        EXPECT_GE(calls, 3);
    }
}

// One grammar of comments: a // after a value ends it after every key as
// after a gauge line, for check, the panel's reading and the editor, in CR LF
// and LF files with tabs. An edit of such a value keeps the comment after the
// new value; a new value holding // is refused, nothing written; the gauges
// listing shows the gauge line as written.
TEST(Check, ACommentAfterAnyValueIsACommentForEveryReader) {
    for (const std::string eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(eol.size());
        // Each line ending gets its own folder, told apart by its length: two characters for CR
        // LF, one for LF.
        const fs::path root = freshFolder(eol.size() == 2 ? "comments-crlf" : "comments-lf");
        const fs::path dir = root / "Aircraft" / "Lark" / "panel", gauges = root / "Gauges";
        fs::create_directories(dir);
        fs::create_directories(gauges);
        fs::copy_file(kMixture, gauges / "Varnel_T8_MIX.gau");
        const std::string panel = "[Window Titles]" + eol + "Window00=Main\t// the big one" + eol + eol +
                                  "[Window00]" + eol + "size_mm=360 // wide" + eol + "position=7   // bottom" + eol +
                                  "visible=1\t//shown" + eol + "ident=10 // mine" + eol +
                                  "gauge00=Varnel_T8_MIX,\t1, 1 // lever" + eol;
        const fs::path cfg = dir / "panel.cfg";
        writeFile(cfg, panel);
        const Checked checked = check(cfg, gauges.string(), false);
        EXPECT_EQ(checked.status, panel::kDone) << checked.output << checked.error;
        EXPECT_EQ(checked.output, "nothing found\n");
        CommandResult r = runBench("panel " + cfg.string() + " --gauges " + gauges.string());
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
        // The values come without their comments and without the space in front of them:
        // "position=7   // bottom" is read as 7.
        EXPECT_NE(r.output.find("\n  size_mm=360 (line 5)\n  position=7 (line 6)\n  visible=1 (line 7)\n  ident=10 (line 8)\n"),
                  std::string::npos)
            << r.output;

        // The listing shows the gauge line as written.
        r = runBench("gauges " + root.string());
        EXPECT_NE(r.output.find("Aircraft/Lark/panel/panel.cfg:9: gauge00=Varnel_T8_MIX,\t1, 1 // lever\n"),
                  std::string::npos)
            << r.output;

        // Edits keep each comment after the new value, and change no other byte.
        r = runBench("edit " + cfg.string() + " --set size_mm=400 --set position=3 --title Big --move gauge00=5,6");
        EXPECT_EQ(r.status, 0) << r.output;
        // The expected file is made from the old one, and the patterns take in the space before
        // //. That way the three blanks after position=7 and the tab after Main are checked to be
        // still there. The gauge's tab after the comma must stay as well.
        std::string edited = panel;
        edited = replaced(edited, "size_mm=360 //", "size_mm=400 //");
        edited = replaced(edited, "position=7   //", "position=3   //");
        edited = replaced(edited, "Window00=Main\t//", "Window00=Big\t//");
        edited = replaced(edited, "MIX,\t1, 1 //", "MIX,\t5, 6 //");
        EXPECT_EQ(readFile(cfg), edited);

        // A new value holding // would read as a value and a comment: refused, nothing written.
        const auto before = readFile(cfg);
        // The quotes hand over value and comment as one argument. Without this refusal the file
        // would take the text, and a reader would see 0.5 as the value and drop the rest.
        r = runBench("edit " + cfg.string() + " --set 'window_pos=0.5 // centre'");
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("the value holds \"//\", and the simulator would read what follows it as a comment"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(readFile(cfg), before);
    }
}

// A panel of virtual cockpit sections alone: every command that needs a 2D
// window says it is one, in one sentence, status 2 and the tree unchanged;
// check notes it (status 0), as the simulator shows such a panel in 3D.
TEST(Check, AVirtualCockpitOnlyPanelIsNamedSoByEveryCommandThatNeedsA2DWindow) {
    const fs::path root = freshFolder("vc-only");
    const fs::path vc = root / "Aircraft/Vc/panel", other = root / "Aircraft/Other/panel", gauges = root / "Gauges";
    fs::create_directories(vc);
    fs::create_directories(other);
    fs::create_directories(gauges);
    fs::copy_file(kMixture, gauges / "Varnel_T8_MIX.gau");
    writeFile(vc / "panel.cfg", "// 3D only\r\n[VCockpit01]\r\nsize_mm=512,512\r\npixel_size=512,512\r\ntexture=$VC01\r\n"
                                "gauge00=Varnel_T8_MIX, 1, 1\r\n");
    writeFile(other / "panel.cfg", "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=100\n");
    const std::string cfg = (vc / "panel.cfg").string();
    const std::string says = "panel.cfg: is a virtual cockpit only (a [VCockpitNN] section on line 2 and no [Window00]): "
                             "the simulator shows its gauges in the 3D cockpit, and there is no 2D window to show or edit";
    // The last command edits a panel that is in order and only takes its window from the cockpit
    // panel. The refusal must then speak of the file the window comes from, and the file being
    // edited must stay unchanged too.
    for (const std::string& command :
         {"panel " + cfg, "edit " + cfg + " --move gauge00=5,5", "edit " + cfg + " --add-window Radio",
          "install " + (gauges / "Varnel_T8_MIX.gau").string() + " " + cfg + " --at 1,1",
          "edit " + (other / "panel.cfg").string() + " --import-window " + cfg + ":0"}) {
        SCOPED_TRACE(command);
        const auto before = treeOf(root);
        const CommandResult r = runBench(command);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
        // One line feed in the whole output means that the sentence is all there is, with no
        // second message behind it.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_EQ(treeOf(root), before);
    }
    // Unlike the commands above, check can do its work on such a panel: having no 2D window is no
    // fault of it, so this is a note and the status stays 0.
    const CommandResult r = runBench("check " + cfg);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "panel.cfg:2: note: the panel is a virtual cockpit only ([VCockpitNN] sections and no "
                        "[Window00]): the simulator shows its gauges in the 3D cockpit; its 2D windows are all there "
                        "is to check, and it has none\n0 findings, 1 note\n");
}

// A line that means no library whose file another aircraft's panel folder
// holds (named case aside): check and the gauges listing name that folder
// and the copy that mends it, in place of a nearest name; once copied the
// line means the library.
TEST(Check, ALibraryInAnotherAircraftsPanelFolderIsNamedWithTheCopyThatMendsIt) {
    const fs::path root = freshFolder("other-aircraft");
    const fs::path lark = root / "Aircraft/Lark/panel", wren = root / "Aircraft/Wren/Panel";
    fs::create_directories(lark);
    fs::create_directories(wren);
    fs::create_directories(root / "Gauges");
    // The capitals of the file and of its folder differ from those in the gauge line and in the
    // Lark's path. The library must be found all the same, and the hint must spell both as they
    // are on disk.
    fs::copy_file(kMixture, wren / "varnel_t8_mix.gau");
    fs::copy_file(kSelector, root / "Gauges/Varnel_T8_MIZ.gau");  // one letter off: the nearest name, not said
    writeFile(lark / "panel.cfg", "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\ngauge00=Varnel_T8_MIX, 1, 1\r\n");
    // Paths in this hint start from the simulator's folder and use backslashes, so the copy
    // command is meant to be run there, not in the panel's folder.
    const std::string said = "Aircraft\\Wren\\Panel holds varnel_t8_mix.gau, another aircraft's: copy it beside this "
                             "panel, in the simulator's folder: copy Aircraft\\Wren\\Panel\\varnel_t8_mix.gau "
                             "Aircraft\\Lark\\panel";
    CommandResult r = runBench("check " + (lark / "panel.cfg").string());
    EXPECT_EQ(r.status, 4) << r.output;
    EXPECT_NE(r.output.find("the simulator leaves the gauge out; " + said + "\n"), std::string::npos) << r.output;
    // Varnel_T8_MIZ.gau is put into Gauges so that there is a near name to offer. Once the library
    // itself is found elsewhere, the guess must not be made.
    EXPECT_EQ(r.output.find("nearest name"), std::string::npos) << r.output;
    r = runBench("gauges " + root.string());
    EXPECT_NE(r.output.find("the simulator leaves the gauge out; " + said + "\n"), std::string::npos) << r.output;
    // Following it mends the line.
    fs::copy_file(wren / "varnel_t8_mix.gau", lark / "varnel_t8_mix.gau");
    r = runBench("check " + (lark / "panel.cfg").string());
    EXPECT_EQ(r.status, 0) << r.output;
}

// The findings of one kind that say the same of different lines are one
// finding, naming its lines in runs, counted once; --each lists one a line.
TEST(Check, FindingsThatSayTheSameOfManyLinesAreOne) {
    const fs::path dir = freshFolder("grouped");
    std::string panel = "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\nsize_mm=100\r\n";
    for (int i = 0; i < 9; ++i) panel += "gauge0" + std::to_string(i) + "=Radio!Stack,\t" + std::to_string(i) + ", 1\r\n";
    panel += "gauge09=Varnel_T8_MIX, 50, 1 // lever\r\ngauge10=Radio!Stack, 60, 1\r\n";
    writeFile(dir / "panel.cfg", panel);
    const std::string says = "there is no Radio.gau in the gauges folder given; the simulator leaves the gauge out";
    // The folders are said once, before the findings that name them by their words.
    const std::string folders = "panel.cfg: the gauges folder given is " + std::string(GAUGE_DIR) + "; the panel folder is " +
                                dir.string() + "\n";
    // The group's label takes the place of the gauge's key, since the ten lines have different
    // keys, and the finding stands at the first of its lines. The ten lines count as one finding.
    Checked c = check(dir / "panel.cfg", GAUGE_DIR, false);
    EXPECT_EQ(c.status, panel::kFindings);
    EXPECT_EQ(c.output, folders + "panel.cfg:6: lines 6-14, 16 (10 lines): " + says + "\n1 finding\n");
    const CommandResult each = runBench("check " + (dir / "panel.cfg").string() + " --gauges " + GAUGE_DIR + " --each");
    EXPECT_EQ(each.status, panel::kFindings);
    std::string listed;
    for (int line : {6, 7, 8, 9, 10, 11, 12, 13, 14, 16})
        listed += "panel.cfg:" + std::to_string(line) + ": gauge" + (line == 16 ? std::string("10") : "0" + std::to_string(line - 6)) +
                  ": " + says + "\n";
    EXPECT_EQ(each.output, folders + listed + "10 findings\n");
}

// A library placed again in three windows: one finding, as its words differ
// only by the command that places each line's copy, which the group gives for
// its first line; --each gives each line its own.
TEST(Check, APlacedAgainGroupGivesTheCommandOfItsFirstLine) {
    const fs::path dir = freshFolder("grouped-again");
    writeFile(dir / "panel.cfg", "[Window Titles]\r\nWindow00=Main\r\nWindow01=A\r\nWindow02=B\r\n\r\n"
                                 "[Window00]\r\ngauge00=Varnel_T8_MIX, 1, 1\r\n"
                                 "[Window01]\r\ngauge00=Varnel_T8_MIX, 2, 2\r\n"
                                 "[Window02]\r\ngauge00=Varnel_T8_MIX, 3, 3, 40\r\n");
    // The part the two findings share. What differs comes after it: window, place, size and the
    // copy's name. The gauges folder that was passed in appears twice in a command, once in the
    // library's path and once as --gauges.
    const std::string again = "Varnel_T8_MIX.gau is placed again (first on line 7); the simulator shows a library at "
                              "one place only: to show it here too, remove this line and place a copy: install " +
                              std::string(GAUGE_DIR) + "/Varnel_T8_MIX.gau panel.cfg";
    Checked c = check(dir / "panel.cfg", GAUGE_DIR, false);
    EXPECT_EQ(c.status, panel::kFindings);
    EXPECT_EQ(c.output, "panel.cfg:9: lines 9, 11 (2 lines): " + again + " --window 01 --at 2,2 --as Varnel_T8_MIX_2.gau --gauges " +
                            GAUGE_DIR + " (for line 9; check again for the next)\n1 finding\n");
    const CommandResult each = runBench("check " + (dir / "panel.cfg").string() + " --gauges " + GAUGE_DIR + " --each");
    EXPECT_EQ(each.output, "panel.cfg:9: gauge00: " + again + " --window 01 --at 2,2 --as Varnel_T8_MIX_2.gau --gauges " +
                               GAUGE_DIR + "\npanel.cfg:11: gauge00: " + again +
                               " --window 02 --at 3,3 --size 40 --as Varnel_T8_MIX_2.gau --gauges " + GAUGE_DIR +
                               "\n2 findings\n");
}
