// Editing panel.cfg in place: the editor on small odd files against their
// exact expected bytes, refusals, damaged files, saving with every call of the
// file interface failing or stopping in turn, and the edit and install
// commands of the bench on staged panels.
#include <map>
#include <random>

#include "bench/panel_files.h"
#include "panel/edit/edit_command.h"
#include "panel/edit/edit_history.h"
#include "panel/edit/panel_edit.h"
#include "edit_support.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using K = panel::EditKind;

// ---- The editor ---------------------------------------------------------------

TEST(PanelEditor, ChangesOnlyTheBytesEachEditMust) {
    // The edits of a row are applied in order, each to the result of the one before. In the last
    // row the add makes gauge02, then removing gauge00 lowers the later keys by one, so both
    // gauge01 lines become gauge00 and the new line gauge01. Remove keeps gaps, turning Gauge4
    // into Gauge3, whereas renumber closes them by the order of the numbers: 0, 5, 2, 100 become
    // 0, 2, 1, 3, and GAUGE100 keeps its three digits as GAUGE003.
    const struct {
        const char* name;
        // Literals with "R\xE4" "dio" are in two pieces because a hex escape takes in each hex
        // digit that follows it, and the d of dio is one.
        std::string before;
        std::vector<panel::PanelEdit> edits;
        // The whole file and not just the edited line, so a changed line ending, blank or byte
        // above 127 elsewhere fails the row.
        std::string after;
    } table[] = {
        {"CR LF: a move changes X and Y only, the comment and spacing stay",
         "[Window00]\r\nfile=back.bmp\r\ngauge00 = Varnel_T8_MIX,  10 ,20 // lever\r\n",
         {edit(K::Move, "gauge00=-3,125")},
         "[Window00]\r\nfile=back.bmp\r\ngauge00 = Varnel_T8_MIX,  -3 ,125 // lever\r\n"},
        {"LF: a size after Y, before the comment; W alone keeps H; W,H adds H",
         "[Window00]\ngauge00=A, 1, 2 // a\ngauge01=B, 1, 2, 30, 40, more\ngauge02=C, 1, 2, 30\n",
         {edit(K::Size, "gauge00=25"), edit(K::Size, "gauge01=35"), edit(K::Size, "gauge02=50,60"),
          edit(K::Size, "gauge00=26,27")},
         "[Window00]\ngauge00=A, 1, 2, 26, 27 // a\ngauge01=B, 1, 2, 35, 40, more\ngauge02=C, 1, 2, 50, 60\n"},
        {"mixed endings: the new line takes the ending of the line it follows",
         "[Window00]\r\ngauge00=A,1,2\ngauge01=B,3,4\r\n[Window01]\r\n",
         {edit(K::Add, "Varnel_T8_MIX=5,6"), edit(K::Add, "Varnel_T8_FSEL!Varnel_T8_FSEL=7,8,9,10")},
         "[Window00]\r\ngauge00=A,1,2\ngauge01=B,3,4\r\ngauge02=Varnel_T8_MIX, 5, 6\r\n"
         "gauge03=Varnel_T8_FSEL!Varnel_T8_FSEL, 7, 8, 9, 10\r\n[Window01]\r\n"},
        {"no ending on the last line: it takes the file's (CR LF), the new last line none",
         "[Window00]\r\ngauge00=A,1,2", {edit(K::Add, "B=3,4")}, "[Window00]\r\ngauge00=A,1,2\r\ngauge01=B, 3, 4"},
        {"no ending on the last line of an LF file", "[Window00]\ngauge00=A,1,2", {edit(K::Add, "B=3,4")},
         "[Window00]\ngauge00=A,1,2\ngauge01=B, 3, 4"},
        {"the second window; titles, unknown sections and bytes above 127 untouched",
         "; \xE9t\xE9\n[Window Titles]\nwindow00=Main\nwindow01=R\xE4" "dio\n[Window00]\ngauge00=A,1,2\n[Sound]\nx=y\n"
         "[Window01]\nfile=r.bmp\nunknown=\xFF\ngauge00=R\xE4" "dio!B, 5, 5\n\n[Tail]\nz=1\n",
         {edit(K::Move, "gauge00=6,7", 1), edit(K::Add, "C=1,1", 1)},
         "; \xE9t\xE9\n[Window Titles]\nwindow00=Main\nwindow01=R\xE4" "dio\n[Window00]\ngauge00=A,1,2\n[Sound]\nx=y\n"
         "[Window01]\nfile=r.bmp\nunknown=\xFF\ngauge00=R\xE4" "dio!B, 6, 7\ngauge01=C, 1, 1\n\n[Tail]\nz=1\n"},
        {"a window without gauge lines: after the last line with a key, before the blank and comment lines",
         "[Window00]\nfile=a.bmp\nsize_mm=100\n\n// radios\n[Window01]\n", {edit(K::Add, "A=1,2")},
         "[Window00]\nfile=a.bmp\nsize_mm=100\ngauge00=A, 1, 2\n\n// radios\n[Window01]\n"},
        {"a window of nothing but its section line", "[Window00]", {edit(K::Add, "A=1,2")},
         "[Window00]\ngauge00=A, 1, 2"},
        {"remove: the later keys' digits only, their width and case kept",
         "[Window00]\nGauge0=A,1,1\nGauge1=B,1,1\nGauge4=C,1,1\n",
         {edit(K::Remove, "gauge01")}, "[Window00]\nGauge0=A,1,1\nGauge3=C,1,1\n"},
        {"remove: gauge10 becomes gauge09",
         "[Window00]\ngauge08=A,1,1\ngauge09=B,1,1\ngauge10=C,1,1 // last\n", {edit(K::Remove, "gauge9")},
         "[Window00]\ngauge08=A,1,1\ngauge09=C,1,1 // last\n"},
        {"renumber closes every gap in order, lines out of order too",
         "[Window00]\ngauge00=A,1,1\ngauge05=C,1,1\ngauge02=B,1,1\nGAUGE100=D,1,1\n", {edit(K::Renumber)},
         "[Window00]\ngauge00=A,1,1\ngauge02=C,1,1\ngauge01=B,1,1\nGAUGE003=D,1,1\n"},
        {"a key given twice: the first line counts for a move, the second is left alone",
         "[Window00]\ngauge00=A,1,1\ngauge00=B,2,2\n", {edit(K::Move, "gauge00=9,9")},
         "[Window00]\ngauge00=A,9,9\ngauge00=B,2,2\n"},
        {"the new key is cased as the window's last gauge line writes it, one above the highest",
         "[Window00]\ngauge07=A,1,1\nGAUGE02=B,1,1\n", {edit(K::Add, "C=0,0")},
         "[Window00]\ngauge07=A,1,1\nGAUGE02=B,1,1\nGAUGE08=C, 0, 0\n"},
        {"long runs of blanks between the fields stay whole",
         "[Window00]\ngauge00=A," + std::string(80, ' ') + "1," + std::string(90, '\t') + "2, 3," + std::string(70, ' ') +
             "4\n",
         {edit(K::Move, "gauge00=-100000,200000"), edit(K::Size, "gauge00=30,40")},
         "[Window00]\ngauge00=A," + std::string(80, ' ') + "-100000," + std::string(90, '\t') + "200000, 30," +
             std::string(70, ' ') + "40\n"},
        {"gauge100 is three digits", "[Window00]\ngauge99=A,1,1\n", {edit(K::Add, "B=0,0")},
         "[Window00]\ngauge99=A,1,1\ngauge100=B, 0, 0\n"},
        {"a byte order mark stays", "\xEF\xBB\xBF; saved by an editor\n[Window00]\ngauge00=A,1,1\n",
         {edit(K::Move, "gauge00=2,2")}, "\xEF\xBB\xBF; saved by an editor\n[Window00]\ngauge00=A,2,2\n"},
        {"a removed last line without an ending leaves the line before it as it was",
         "[Window00]\r\ngauge00=A,1,1\r\ngauge01=B,1,1", {edit(K::Remove, "gauge01")}, "[Window00]\r\ngauge00=A,1,1\r\n"},
        {"an add goes right after the last gauge line, before the property lines that follow it",
         "[Window00]\nfile=a.bmp\ngauge00=A,1,1\ngauge01=B,2,2\nident=10\nvisible=1\n\n[Window01]\n",
         {edit(K::Add, "C=3,4")},
         "[Window00]\nfile=a.bmp\ngauge00=A,1,1\ngauge01=B,2,2\ngauge02=C, 3, 4\nident=10\nvisible=1\n\n[Window01]\n"},
        {"odd lines as the reader reads them: indented comments are no gauge lines, a section line without ']' "
         "opens and ends a window, every line of a number given twice is renumbered",
         "[Window00\r\n  ; gauge05=X,9,9\r\n\t// gauge09=Y,1,1\r\ngauge00=A, 1, 1\r\ngauge01=B, 2, 2 // first\r\n"
         "gauge01=C, 3, 3\r\nident=7\r\n\t[Window01\r\ngauge00=Z,1,1\r\n",
         {edit(K::Move, "gauge01=40,50"), edit(K::Add, "D=6,7"), edit(K::Remove, "gauge00")},
         "[Window00\r\n  ; gauge05=X,9,9\r\n\t// gauge09=Y,1,1\r\ngauge00=B, 40, 50 // first\r\n"
         "gauge00=C, 3, 3\r\ngauge01=D, 6, 7\r\nident=7\r\n\t[Window01\r\ngauge00=Z,1,1\r\n"},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        const Edited e = applied(t.before, t.edits);
        // A refusal ends the test at this row, as there is no result to compare then; the trace
        // above tells which row it was.
        ASSERT_TRUE(e.ok) << e.error;
        EXPECT_EQ(e.bytes, t.after);
    }
}

// One bad edit sinks the whole list: in the first row the move of gauge00 could be done, but the
// second edit names a line that is not there, and the sentence quotes that one.
TEST(PanelEditor, RefusesTheWholeListWithOneSentenceNamingTheEdit) {
    const std::string text = "[Window00]\ngauge00=A,1,1\ngauge01=B, x, 1\ngauge02=C,1,1\ngauge02=D,1,1\n";
    const struct {
        std::vector<panel::PanelEdit> edits;
        // A part of the sentence, looked for anywhere in the error; the closing words and the
        // absence of a line break are checked apart for each row.
        const char* says;
    } table[] = {
        {{edit(K::Move, "gauge00=2,2"), edit(K::Move, "gauge07=1,1")},
         "panel.cfg: --move gauge07=1,1: window 00 has no gauge07 line; nothing written"},
        {{edit(K::Move, "gauge01=1,1")}, "--move gauge01=1,1: gauge01 (line 3) is a line the reader skips"},
        {{edit(K::Size, "gauge01=10")}, "--size gauge01=10: gauge01 (line 3) is a line the reader skips"},
        {{edit(K::Move, "gauge00=1.5,2")}, "--move gauge00=1.5,2: '1.5' is not a whole number"},
        {{edit(K::Move, "gauge00=1")}, "'1' is not two whole numbers"},
        {{edit(K::Move, "gauge00=1,99999999999")}, "'99999999999' is not a whole number"},
        {{edit(K::Size, "gauge00=0")}, "--size gauge00=0: a width of 0 is not above zero"},
        {{edit(K::Size, "gauge00=10,-1")}, "a height of -1 is not above zero"},
        {{edit(K::Add, "E=1,2,0")}, "a width of 0 is not above zero"},
        {{edit(K::Add, "A,B=1,2")}, "is not a reference a gauge line can hold"},
        {{edit(K::Add, "=1,2")}, "names no gauge"},
        {{edit(K::Add, "A=1,2", 1)}, "--add A=1,2 in window 01: the panel has no window 01 (it has 1 window)"},
        {{edit(K::Remove, "gauge02")}, "--remove gauge02: gauge02 is given twice, on lines 4 and 5"},
        {{edit(K::Remove, "gauge05")}, "window 00 has no gauge05 line"},
        {{edit(K::Remove, "dial00")}, "'dial00' is not a gaugeNN key"},
    };
    for (const auto& t : table) {
        const Edited e = applied(text, t.edits);
        EXPECT_FALSE(e.ok) << t.says;
        EXPECT_NE(e.error.find(t.says), std::string::npos) << e.error;
        EXPECT_EQ(e.error.find('\n'), std::string::npos);
        EXPECT_NE(e.error.find("nothing written"), std::string::npos) << e.error;
    }
    // A file that is no panel refuses every edit with the reader's sentence.
    const Edited none = applied("[Window01]\n", {edit(K::Add, "A=1,2")});
    EXPECT_NE(none.error.find("has no [Window00] section"), std::string::npos) << none.error;
}

// Whether something changed is judged by the final bytes and not by the edits carried out: the
// second list moves gauge00 away and back, and changed has to be false. This relies on
// odd_panel.cfg writing the position of gauge00 as 10,10.
TEST(PanelEditor, NoEditsAndAMoveThereAndBackGiveTheFileByteForByte) {
    // Binary mode keeps CR LF as it is on disk, without which a comparison byte for byte would
    // mean little on Windows.
    std::ifstream in(std::string(TESTS_DIR) + "/panels/odd_panel.cfg", std::ios::binary);
    const std::string odd{std::istreambuf_iterator<char>(in), {}};
    for (const auto& edits : std::vector<std::vector<panel::PanelEdit>>{
             {}, {edit(K::Move, "gauge00=-40,999"), edit(K::Move, "gauge00=10,10")}}) {
        const Edited e = applied(odd, edits);
        ASSERT_TRUE(e.ok) << e.error;
        EXPECT_EQ(e.bytes, odd);
        EXPECT_FALSE(e.changed);
        EXPECT_EQ(e.changes, "");
    }
}

TEST(PanelEditor, ListsTheChangedLinesAsADiffDoes) {
    const Edited e = applied("[Window00]\ngauge00=A,1,1\ngauge01=B,1,1\ngauge02=C,1,1\n",
                             {edit(K::Remove, "gauge00"), edit(K::Add, "D=5,5")});
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_EQ(e.changes,
              "-2: gauge00=A,1,1\n-3: gauge01=B,1,1\n+2: gauge00=B,1,1\n-4: gauge02=C,1,1\n+3: gauge01=C,1,1\n"
              "+4: gauge02=D, 5, 5\n");
}

// The panel read back is the panel the edits describe, with no warnings but
// those the edits explain (the gap that renumber closes).
TEST(PanelEditor, ThePanelReadBackIsThePanelTheEditsDescribe) {
    // The numbers jump from gauge00 to gauge02, a gap the reader would warn of; the renumber among
    // the edits is why no warning is expected.
    const std::string text = "[Window00]\nsize_mm=200\ngauge00=A, 1, 1\ngauge02=B!C, 5, 5, 10 // note\n";
    // Each edit uses the numbers as the edits before it left them: gauge02 is moved, renumber
    // makes it gauge01, and the size is then asked for gauge01. The added E takes the next number,
    // 2.
    const Edited e = applied(text, {edit(K::Move, "gauge02=-7,8"), edit(K::Renumber), edit(K::Size, "gauge01=12,13"),
                                    edit(K::Add, "E=3,4,5")});
    ASSERT_TRUE(e.ok) << e.error;
    auto config = std::make_unique<panel::PanelConfig>();
    panel::Text why;
    ASSERT_TRUE(panel::readPanelConfig(e.bytes.data(), e.bytes.size(), "panel.cfg", *config, why));
    EXPECT_EQ(config->warningCount, 0) << config->warnings[0].text;
    const auto& w = config->windows[0];
    ASSERT_EQ(w.gaugeCount, 3);
    EXPECT_EQ(w.gauges[1].number, 1);
    EXPECT_EQ(w.gauges[1].x, -7);
    EXPECT_EQ(w.gauges[1].y, 8);
    // The line began with a width of 10 and no height, so the size edit has to replace the one and
    // add the other.
    EXPECT_TRUE(w.gauges[1].hasW && w.gauges[1].hasH);
    EXPECT_EQ(w.gauges[1].w, 12);
    EXPECT_EQ(w.gauges[1].h, 13);
    EXPECT_EQ(std::string(w.gauges[2].gauge.p, w.gauges[2].gauge.n), "E");
    EXPECT_EQ(w.gauges[2].number, 2);
    // E=3,4,5 gives a width after the position and no height.
    EXPECT_EQ(w.gauges[2].w, 5);
}

// Outside input: random edits on damaged files never lead the editor outside
// the text, and whatever it writes the reader reads again.
TEST(PanelEditor, RandomEditsOnDamagedFilesNeverLeadItOutsideTheText) {
    std::ifstream in(std::string(TESTS_DIR) + "/panels/odd_panel.cfg", std::ios::binary);
    const std::string original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A fixed seed, so a copy that fails comes up again when the same build is run again.
    std::mt19937 random(20261215);
    // Rich in characters that mean something to the reader, such as brackets, commas, comment
    // signs and line ends, with two bytes above 127 besides, so that the damage often hits the
    // structure of a line and not just a name in it.
    const std::string alphabet = "[]=,!;/ \r\n\t0123456789-+gaugeWindow_xyz\x80\xff";
    // Arguments for different kinds of edit, some of them malformed. The kind is drawn separately,
    // so a move may be given a bare key or an add the argument of a size, and refusals are tried
    // along with successes.
    const char* arguments[] = {"gauge00=1,2", "gauge01=-5,7", "gauge2=9", "gauge03=4,4", "gauge00", "gauge01",
                               "X=1,2",       "A!B=3,4,5,6",  "gauge1=x,1", ""};
    auto config = std::make_unique<panel::PanelConfig>();
    int applied_ = 0;
    for (int copy = 0; copy < 1500; ++copy) {
        const std::string text = damaged(original, random, 20, alphabet);
        std::vector<panel::PanelEdit> edits;
        // One or two edits: n starts at 0 or 1 and the loop runs until it falls below 0.
        for (int n = int(random() % 2); n >= 0; --n)
            edits.push_back(edit(K(random() % 5), arguments[random() % std::size(arguments)], random() % 4 ? 0 : 1));
        applied_ += appliedAndReadAgain(text, edits, *config);
    }
    // Guards the test itself: if nearly all copies were refused, the loop would say little about
    // edits that are carried out.
    EXPECT_GT(applied_, 100);
}

// The window's history: edits in two windows, undone and redone, give the
// bytes the edit command gives for the edits in effect.
TEST(EditHistory, UndoneAndRedoneEditsGiveTheEditCommandsBytes) {
    std::ifstream in(std::string(TESTS_DIR) + "/panels/odd_panel.cfg", std::ios::binary);
    const std::string odd{std::istreambuf_iterator<char>(in), {}};
    auto history = std::make_unique<panel::EditHistory>();
    // The history is a list of edits and not of file contents, so the bytes it stands for are
    // worked out from the original each time, here by the editor and in byCommand by the bench's
    // edit command.
    const auto bytesNow = [&] {
        // edits() up to count() are the ones in effect; an edit that was undone and waits for its
        // redo must not be among them.
        const Edited e = applied(odd, std::vector<panel::PanelEdit>(history->edits(), history->edits() + history->count()));
        EXPECT_TRUE(e.ok) << e.error;
        return e.bytes;
    };
    const fs::path dir = temporary("gauge-history");
    fs::create_directories(dir);
    const auto byCommand = [&](const std::string& args) {
        const std::string path = (dir / "panel.cfg").string();
        // Starts each command from the original bytes, so the edits of an earlier call do not add
        // up. The unnamed stream is closed at the end of this statement, before the command opens
        // the file.
        std::ofstream(path, std::ios::binary) << odd;
        EXPECT_EQ(runBench("edit " + path + " " + args).status, 0) << args;
        std::ifstream f(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(f), {}};
    };
    std::string argument = "gauge00=12,9";
    history->push(edit(K::Move, argument.c_str()));
    // The edit pushed above was made from a pointer into this string. A history that had stored
    // the pointer would now offer changed or freed characters as its argument.
    argument = "overwritten: the history keeps its own copy";
    history->push(edit(K::Add, "Varnel_T8_FSEL=10,20", 1));
    history->push(edit(K::Remove, "gauge04"));
    EXPECT_TRUE(history->windowEdited(0) && history->windowEdited(1) && !history->windowEdited(2));
    EXPECT_EQ(bytesNow(), byCommand("--move gauge00=12,9 --window 1 --add Varnel_T8_FSEL=10,20 --window 0 --remove gauge04"));
    // The two undos take back the removal and then the add, which leaves window 1 without an edit
    // and the first move alone in effect.
    ASSERT_TRUE(history->undo());
    ASSERT_TRUE(history->undo());
    EXPECT_FALSE(history->windowEdited(1));
    EXPECT_EQ(bytesNow(), byCommand("--move gauge00=12,9"));
    // Redo goes the other way: the add was undone last and so comes back first, while the removal
    // keeps waiting.
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(bytesNow(), byCommand("--move gauge00=12,9 --window 1 --add Varnel_T8_FSEL=10,20"));
    // A new edit drops what could have been redone.
    history->push(edit(K::Size, "gauge01=40"));
    EXPECT_FALSE(history->redo());
    EXPECT_EQ(bytesNow(), byCommand("--move gauge00=12,9 --window 1 --add Varnel_T8_FSEL=10,20 --window 0 --size gauge01=40"));
    // Also when edits were still waiting to be redone: two undone, one new
    // edit, and Redo has nothing to bring back (the stale add stays gone).
    ASSERT_TRUE(history->undo());
    ASSERT_TRUE(history->undo());
    history->push(edit(K::Move, "gauge01=3,4"));
    EXPECT_FALSE(history->canRedo());
    EXPECT_FALSE(history->redo());
    EXPECT_EQ(bytesNow(), byCommand("--move gauge00=12,9 --move gauge01=3,4"));
    // undo returns false once there is nothing left to take back, which ends the loop.
    while (history->undo()) {
    }
    EXPECT_EQ(bytesNow(), odd);
    // With each edit taken back the panel is the one on disk again, so there is nothing a save
    // would have to write.
    EXPECT_FALSE(history->unsaved());
}

// ---- Saving ---------------------------------------------------------------------

fs::path freshFolder(const std::string& name) { return emptyFolder("gauge-edit-test", name); }

// gaugehost's way on POSIX: the file moves to the backup's name and the new
// one moves to the file's, neither call replacing anything.
class MovingFiles : public bench::PanelFiles {
public:
    // After this call no file has the panel's own name until replace puts the new one there. If
    // the program ends in between, the old bytes survive under the backup's name alone.
    bool keepAsBackup(const char* path, const char* backup, panel::Text& why) override {
        return moveTo(path, backup, why);
    }
    // Works only once keepAsBackup has moved the old file away, since moveTo refuses a name that
    // is in use.
    bool replace(const char* from, const char* path, panel::Text& why) override { return moveTo(from, path, why); }
    // The way back when replace fails: the old file returns to the name it gave up, which has to
    // be vacant still.
    bool undoBackup(const char* path, const char* backup, panel::Text& why) override {
        return moveTo(backup, path, why);
    }

private:
    bool moveTo(const char* from, const char* to, panel::Text& why) {
        // On POSIX rename replaces an existing target silently, so the name is checked first. The
        // comma operator stores the reason and then makes false the value returned.
        if (exists(to)) return why.str("the file exists"), false;
        if (std::rename(from, to) != 0) return why.str("cannot move"), false;
        return true;
    }
};

// Thrown to leave saveReplacing without its remaining steps, much as an ended program would. It
// has no base class, so a handler for std::exception does not catch it.
struct Stopped {};

// A file interface whose call number `at` fails (or, stopping, never returns:
// the program was ended there).
template <class Files>
class FaultyFiles : public Files {
public:
    // Calls are counted from 1, and the one that raises calls to at is the faulty one. The default
    // 0 is never met, so an object left as it is behaves like Files.
    int at = 0, calls = 0;
    // When true, the chosen call throws Stopped instead of returning false.
    bool stop = false;
    std::string failedCall;

    // The fault is decided before the real call is made, here and in the other overrides, so a
    // failed or stopped step has changed nothing on disk; the failing writeNew is the exception.
    bool same(const char* p, const char* b, size_t n, bool& equal, panel::Text& why) override {
        return fault("same", why) ? false : Files::same(p, b, n, equal, why);
    }
    // A failing write leaves the first half of its bytes behind, so the save has to cope with an
    // incomplete file of its own making. When stopping, fault throws inside the condition and the
    // half file is not written.
    bool writeNew(const char* p, const char* b, size_t n, panel::Text& why) override {
        if (fault("writeNew", why)) {
            // A full disk: part of the bytes reached the file.
            std::ofstream(p, std::ios::binary).write(b, std::streamsize(n / 2));
            return false;
        }
        return Files::writeNew(p, b, n, why);
    }
    bool keepAsBackup(const char* p, const char* b, panel::Text& why) override {
        return fault("keepAsBackup", why) ? false : Files::keepAsBackup(p, b, why);
    }
    // With MovingFiles the panel's name is vacant when this is called, so a failure here puts the
    // save to the test: it has to bring the old file back before it reports the error.
    bool replace(const char* f, const char* p, panel::Text& why) override {
        return fault("replace", why) ? false : Files::replace(f, p, why);
    }
    bool placeNew(const char* f, const char* p, panel::Text& why) override {
        return fault("placeNew", why) ? false : Files::placeNew(f, p, why);
    }
    // Counted like the others, but a run has a single fault: an undo that follows a failed replace
    // is a later call and goes through.
    bool undoBackup(const char* p, const char* b, panel::Text& why) override {
        return fault("undoBackup", why) ? false : Files::undoBackup(p, b, why);
    }
    bool remove(const char* p, panel::Text& why) override {
        return fault("remove", why) ? false : Files::remove(p, why);
    }

private:
    // Only the calls that can fail in earnest: the questions (is it read-only,
    // does it exist) change nothing on disk.
    bool fault(const char* call, panel::Text& why) {
        // True for one call in a run, as calls only grows. Later calls work again, which gives the
        // save the chance to tidy up after a failure.
        if (++calls != at) return false;
        // Stored before the throw, so the messages can name the step in both modes.
        failedCall = call;
        if (stop) throw Stopped{};
        why.str("a planted fault");
        return true;
    }
};

// The old bytes whole under the file's name or a backup's.
bool oldBytesWhole(const fs::path& dir, const std::string& old) {
    // Comparing rfind(..., 0) with 0 asks whether the name begins with that text. A file under
    // another name does not count even with the right bytes, as the old panel has to be found
    // under its own name or a backup's.
    for (const auto& entry : fs::directory_iterator(dir))
        if ((entry.path().filename() == "panel.cfg" || entry.path().filename().string().rfind("panel.cfg.bak", 0) == 0) &&
            readFile(entry.path()) == old)
            return true;
    return false;
}

// Repeats one save with the fault at call 1, then at call 2 and so on, until a run ends with fewer
// calls than the fault's number and so has met none. The number of calls is found this way and not
// written down, so a further step in saveReplacing gets its turn without a change here, provided
// it goes through an overridden function. The series runs twice, first with calls that fail, then
// with calls that do not return.
template <class Files>
void everyCallFailsAndStopsInTurn() {
    const std::string old = "[Window00]\r\ngauge00=A, 1, 2\r\n", fresh = "[Window00]\r\ngauge00=A, 3, 4\r\n";
    for (const bool stop : {false, true}) {
        int calls = 0;
        for (int at = 1;; ++at) {
            SCOPED_TRACE((stop ? "stopped at call " : "failed at call ") + std::to_string(at));
            // A new start for each fault, so no backup or leftover of the run before can pass for
            // a result of this one.
            const fs::path dir = freshFolder("faults");
            const std::string path = (dir / "panel.cfg").string();
            writeFile(path, old);
            FaultyFiles<Files> files;
            files.at = at;
            files.stop = stop;
            panel::SaveName backup;
            panel::Text error;
            // Stays false when Stopped is thrown, because the assignment is then not reached; the
            // checks below need the stop flag to tell an end of the program from a failed save.
            bool saved = false;
            try {
                saved = panel::saveReplacing(files, path.c_str(), old.data(), old.size(), fresh.data(), fresh.size(),
                                             backup, error);
            } catch (const Stopped&) {
            }
            // The fault waited for a call that did not come, so this save ran undisturbed and has
            // to show the plain success: new bytes in place, old bytes in the first backup.
            if (files.calls < at) {
                // Every call has had its turn.
                EXPECT_TRUE(saved) << error.c_str();
                EXPECT_EQ(readFile(path), fresh);
                EXPECT_EQ(readFile(dir / "panel.cfg.bak1"), old);
                calls = files.calls;
                break;
            }
            // Asked after a failure, a stop and a success alike. After a success the old bytes are
            // in the backup; otherwise either name may hold them.
            EXPECT_TRUE(oldBytesWhole(dir, old)) << "after " << files.failedCall;
            // A save that failed while the host still ran has put the old
            // bytes back under the file's own name: the simulator finds its
            // panel.cfg, not only a backup of it.
            if (!stop && !saved) {
                EXPECT_EQ(readFile(path), old) << "after " << files.failedCall;
            }
            if (!stop && !saved) {
                const std::string said = error.c_str();
                EXPECT_EQ(said.find('\n'), std::string::npos);
                EXPECT_NE(said.find(path), std::string::npos) << said;
                EXPECT_NE(said.find("a planted fault"), std::string::npos) << files.failedCall << ": " << said;
            }
            // A fault need not fail the save: it may hit a step that comes after the new file is
            // in place. A save that reports success has to have the new bytes there, whatever went
            // wrong beside it.
            if (saved) {
                EXPECT_EQ(readFile(path), fresh) << "a save reported as done holds the new bytes";
            }
            // A second save after the fault, from what is on disk now.
            Files again;
            // What the second save is told the file holds. If the stop left the panel's name
            // vacant, these are the old bytes, which the next line copies back from the backup.
            const std::string now = fs::exists(path) ? readFile(path) : old;
            // Relies on the stopped save having put the backup's name into backup before it moved
            // the file there.
            if (!fs::exists(path)) fs::copy_file(dir / backup.name(), path);
            panel::Text error2;
            panel::SaveName backup2;
            EXPECT_TRUE(panel::saveReplacing(again, path.c_str(), now.data(), now.size(), fresh.data(), fresh.size(),
                                             backup2, error2))
                << error2.c_str();
            EXPECT_EQ(readFile(path), fresh);
            // The second save keeps what it found on disk, which is the old panel or, if the stop
            // came after replace, the new one. The backup the first save may have made must not be
            // in its way.
            EXPECT_EQ(readFile(dir / backup2.name()), now);
        }
        // Guards the test itself: a save that did its work past the interface would end the loop
        // at once, with no fault tried.
        EXPECT_GE(calls, 4) << "write, compare, keep, replace at the least";
    }
}

TEST(PanelSave, EveryCallFailingOrStoppingInTurnLeavesTheOldBytesWhole) { everyCallFailsAndStopsInTurn<bench::PanelFiles>(); }

// MovingFiles leaves the panel's name vacant between two calls, so this series also goes through a
// stop after which the panel has to be copied back from its backup.
TEST(PanelSave, AndSoDoesGaugehostsWayOfMovingTheFileAside) { everyCallFailsAndStopsInTurn<MovingFiles>(); }

TEST(PanelSave, RefusesAChangedOrReadOnlyFileAndNeverOverwritesABackup) {
    const fs::path dir = freshFolder("refusals");
    const std::string path = (dir / "panel.cfg").string();
    const std::string old = "[Window00]\n", fresh = "[Window00]\nfile=a.bmp\n";
    writeFile(path, "[Window00]\n; someone else's change\n");
    bench::PanelFiles files;
    panel::SaveName backup;
    panel::Text error;
    // The bytes in old are not those on disk, so the comparison has to refuse the save before a
    // backup is made.
    EXPECT_FALSE(panel::saveReplacing(files, path.c_str(), old.data(), old.size(), fresh.data(), fresh.size(), backup, error));
    EXPECT_EQ(std::string(error.c_str()), path + " changed on disk since it was read; nothing written");
    EXPECT_EQ(readFile(path), "[Window00]\n; someone else's change\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no backup, no leftover";

    // Now the disk agrees with old. With bak1 and bak3 taken, the first free number is 2; a search
    // for the highest number plus one would give bak4.
    writeFile(path, old);
    writeFile(dir / "panel.cfg.bak1", "an older backup");
    writeFile(dir / "panel.cfg.bak3", "another");
    error.clear();
    ASSERT_TRUE(panel::saveReplacing(files, path.c_str(), old.data(), old.size(), fresh.data(), fresh.size(), backup, error))
        << error.c_str();
    EXPECT_STREQ(backup.name(), "panel.cfg.bak2");
    EXPECT_EQ(readFile(dir / "panel.cfg.bak1"), "an older backup");
    EXPECT_EQ(readFile(dir / "panel.cfg.bak2"), old);
    EXPECT_EQ(readFile(dir / "panel.cfg.bak3"), "another") << "a backup above the gap was overwritten";

    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    error.clear();
    // The arguments have changed places: fresh is what the disk holds by now, so the refusal can
    // come from the read-only file alone and not from a difference in the bytes.
    EXPECT_FALSE(panel::saveReplacing(files, path.c_str(), fresh.data(), fresh.size(), old.data(), old.size(), backup, error));
    EXPECT_EQ(std::string(error.c_str()), path + " is read-only; nothing written");
    EXPECT_EQ(readFile(path), fresh);
    // The panel and three backups, two of them written by this test and one by the save above.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4) << "a backup made for a refused save";
    EXPECT_EQ(readFile(dir / "panel.cfg.bak1"), "an older backup");
    EXPECT_EQ(readFile(dir / "panel.cfg.bak2"), old);
    EXPECT_EQ(readFile(dir / "panel.cfg.bak3"), "another");
}

// ---- The commands ---------------------------------------------------------------

TEST(EditCommand, SavesWithABackupAndEndsWithTheSharedStatuses) {
    const fs::path dir = freshFolder("command");
    const std::string path = (dir / "panel.cfg").string();
    const std::string before = "[Window00]\r\nfile=back.bmp\r\ngauge00=Varnel_T8_MIX, 10, 20\r\n";
    writeFile(path, before);
    // The dry run works out the changes and lists them, the old line and then the new one, but
    // ends before the save, so status and listing are those of a real edit without a backup.
    CommandResult r = runBench("edit " + path + " --move gauge00=12,9 --dry-run");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "-3: gauge00=Varnel_T8_MIX, 10, 20\n+3: gauge00=Varnel_T8_MIX, 12, 9\ndry run; nothing written\n");
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(fs::exists(dir / "panel.cfg.bak1"));

    // The added line becomes gauge01, one above the highest number, and ends in CR LF like the
    // line it follows.
    r = runBench("edit " + path + " --move gauge00=12,9 --add Varnel_T8_FSEL=100,0");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("saved panel.cfg; the file as it was is panel.cfg.bak1\n"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(path), "[Window00]\r\nfile=back.bmp\r\ngauge00=Varnel_T8_MIX, 12, 9\r\ngauge01=Varnel_T8_FSEL, 100, 0\r\n");
    EXPECT_EQ(readFile(dir / "panel.cfg.bak1"), before);

    const std::string saved = readFile(path);
    // gauge00 is at 12,9 already, so the edit gives the bytes that are on disk. The save is
    // skipped then; otherwise repeating a command would use up a backup name each time.
    r = runBench("edit " + path + " --move gauge00=12,9");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "nothing to change; nothing written\n");
    EXPECT_FALSE(fs::exists(dir / "panel.cfg.bak2")) << "no change, no backup";

    // --window holds for the edits that come after it. In the second row none does, which makes
    // the command line wrong; in the last row the second move is sent to a window the panel does
    // not have, and the valid first move is not written either.
    const struct {
        std::string args;
        // 2 is for an edit that cannot be carried out, 3 for a command line that is wrong in
        // itself.
        int status;
        const char* says;
    } table[] = {
        {"--move gauge05=1,1", 2, "gaugebench: panel.cfg: --move gauge05=1,1: window 00 has no gauge05 line; nothing written"},
        {"--move gauge00=1,1 --window 1", 3, "--window"},
        {"--frobnicate", 3, ""},
        {"--move gauge00=1,1 --window 1 --move gauge00=2,2", 2, "--move gauge00=2,2 in window 01: the panel has no window 01"},
    };
    for (const auto& t : table) {
        r = runBench("edit " + path + " " + t.args);
        EXPECT_EQ(r.status, t.status) << t.args << "\n" << r.output;
        EXPECT_NE(r.output.find(t.says), std::string::npos) << r.output;
        // saved was read after the successful edit; a refusal of either kind has to leave those
        // bytes.
        EXPECT_EQ(readFile(path), saved) << t.args;
    }
    // A panel that is not there counts with the refusals, not with the wrong command lines.
    EXPECT_EQ(runBench("edit " + (dir / "missing.cfg").string() + " --renumber").status, 2);
}

// The example panel placed as a simulator keeps it: SIM/Aircraft/Lark/panel.
struct Simulator {
    fs::path root, panelDir, gauges;
    explicit Simulator(const std::string& name) : root(freshFolder(name)) {
        // The depth matters: Gauges lies three levels above the panel folder, and the commands are
        // given just panel.cfg and have to find Gauges from there.
        panelDir = root / "Aircraft" / "Lark" / "panel";
        gauges = root / "Gauges";
        fs::create_directories(panelDir);
        // Starts empty, so a library found in it was put there by an install; the refusal test
        // relies on that when it asks is_empty.
        fs::create_directories(gauges);
        fs::copy_file(fs::path(TESTS_DIR) / "../examples/panel/panel.cfg", panelDir / "panel.cfg");
        fs::copy_file(fs::path(ARTWORK_DIR) / "panel_background.bmp", panelDir / "panel_background.bmp");
    }
    std::string config() const { return (panelDir / "panel.cfg").string(); }
};

TEST(InstallCommand, CopiesTheLibraryWhereThePanelLooksFirstAndAddsItsLine) {
    Simulator sim("install");
    const std::string before = readFile(sim.config());
    // A dry run has to announce the copy without making it, so both the Gauges folder and
    // panel.cfg are looked at afterwards.
    CommandResult r = runBench("install " + kMixture + " " + sim.config() + " --at 300,20 --dry-run");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("would copy Varnel_T8_MIX.gau into the simulator's Gauges folder\n"), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(sim.gauges / "Varnel_T8_MIX.gau"));
    EXPECT_EQ(readFile(sim.config()), before);

    // Three installs one after the other on the same panel, so each has to read the file as the
    // one before left it and take the next number.
    for (const auto& library : {kThrottle, kMixture, kSelector}) {
        r = runBench("install " + library + " " + sim.config() + " --at 300,20 --size 40");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(readBytes(library), readBytes((sim.gauges / fs::path(library).filename()).string()));
    }
    const PanelRun run = runPanel(sim.config());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
    for (const char* name : {"Ostrin.Lark_Throttle.gau", "Varnel_T8_MIX.gau", "Varnel_T8_FSEL.gau"}) {
        const std::string placed = std::string(name) + " in the simulator's Gauges folder";
        // Takes the last mention of the library, because the example panel may name it on lines of
        // its own ahead of the one just added. The search for the running state then starts from
        // there.
        const size_t at = run.output.rfind(placed);
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_NE(run.output.find("; running", at), std::string::npos) << run.output;
    }
    // Again: the same file is left alone; a different one is refused, then replaced with --replace.
    r = runBench("install " + kMixture + " " + sim.config() + " --at 0,0");
    EXPECT_NE(r.output.find("Varnel_T8_MIX.gau is already in the simulator's Gauges folder, the same file"),
              std::string::npos)
        << r.output;
    const fs::path other = sim.root / "other" / "Varnel_T8_MIX.gau";
    fs::create_directories(other.parent_path());
    auto bytes = readBytes(kMixture);
    // Flips one bit of the last byte: the name and the length stay the same, and the library can
    // still be installed, but it is no longer the same file. A comparison by name or size would
    // miss it.
    bytes.back() ^= 1;
    std::ofstream(other, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Read again here because the installs so far have added lines, so the text in before no
    // longer serves for comparison.
    const std::string panelNow = readFile(sim.config());
    r = runBench("install " + other.string() + " " + sim.config() + " --at 0,0");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("is a different library of the same name; give --replace"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(sim.config()), panelNow) << "a refused install writes nothing";
    // With --replace the library that was there is kept under a backup name beside the new one, as
    // an edit does with panel.cfg.
    r = runBench("install " + other.string() + " " + sim.config() + " --at 0,0 --replace");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("replaced Varnel_T8_MIX.gau in the simulator's Gauges folder; the old one is "
                            "Varnel_T8_MIX.gau.bak1"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(readBytes((sim.gauges / "Varnel_T8_MIX.gau.bak1").string()), readBytes(kMixture));
    EXPECT_EQ(readBytes((sim.gauges / "Varnel_T8_MIX.gau").string()), bytes);
}

TEST(InstallCommand, RefusesWhatItCannotInstallAndCopiesNothing) {
    Simulator sim("install-refusals");
    // Begins with the two letters of a Windows executable and ends two bytes later, so a look at
    // the first letters alone would accept it.
    const std::string text = writeTemp("not_a_library.gau", {'M', 'Z', 0, 0});
    const struct {
        std::string args;
        int status;
        const char* says;
    } table[] = {
        {text + " " + sim.config() + " --at 1,1", 2, "not_a_library.gau: is not a gauge library the host can read a gauge name from; nothing copied"},
        {kMixture + " " + sim.config() + " --at 1,1 --window 4", 2, "the panel has no window 04"},
        {kMixture + " " + sim.config() + " --at 1.5,1", 2, "'1.5' is not a whole number"},
        {kMixture + " " + sim.config(), 3, "--at"},
    };
    const std::string before = readFile(sim.config());
    for (const auto& t : table) {
        const CommandResult r = runBench("install " + t.args);
        EXPECT_EQ(r.status, t.status) << t.args << "\n" << r.output;
        EXPECT_NE(r.output.find(t.says), std::string::npos) << r.output;
        // In three of the rows the library is good and the window, the position or the command
        // line is at fault, so these have to be checked before the library is copied.
        EXPECT_TRUE(fs::is_empty(sim.gauges)) << t.args;
        EXPECT_EQ(readFile(sim.config()), before);
    }
}

// The lines already in the panel decide between the bare name and the form with '!'. A single line
// with '!' tips the choice, but one of each is a tie and gives the bare name, as does a panel
// without gauge lines. A library whose file name differs from its gauge's name gets the '!' form
// whatever the other lines use.
TEST(InstallCommand, TheLineTakesTheReferenceFormMostGaugeLinesUse) {
    const struct {
        // Goes straight after the section line; the key of the added line is one above the highest
        // given here, or gauge00 if there is none.
        const char* lines;
        const char* library;
        const char* added;
    } table[] = {
        {"", "Varnel_T8_MIX.gau", "gauge00=Varnel_T8_MIX, 5, 6"},
        {"gauge00=A!B, 0, 0\n", "Varnel_T8_MIX.gau", "gauge01=Varnel_T8_MIX!Varnel_T8_MIX, 5, 6"},
        {"gauge00=A!B, 0, 0\ngauge01=C, 0, 0\n", "Varnel_T8_MIX.gau", "gauge02=Varnel_T8_MIX, 5, 6"},
        {"gauge00=A!B, 0, 0\n", "Ostrin.Lark_Throttle.gau", "gauge01=Ostrin.Lark_Throttle!Ostrin.Lark_Throttle.gau, 5, 6"},
        // Renamed: the name alone would look for Varnel_T8_FSEL.gau first.
        {"", "renamed.gau", "gauge00=renamed!Varnel_T8_FSEL, 5, 6"},
    };
    for (const auto& t : table) {
        const fs::path dir = freshFolder("forms");
        writeFile(dir / "panel.cfg", std::string("[Window00]\n") + t.lines);
        // renamed.gau is the selector's library under a file name that differs from the name of
        // its gauge.
        const std::string source = std::string(t.library) == "renamed.gau" ? kSelector
                                   : std::string(t.library) == "Varnel_T8_MIX.gau" ? kMixture
                                                                                    : kThrottle;
        // The library waits in the parent folder, apart from the folder it is to be copied into.
        // freshFolder empties dir alone, so a library of the same name from an earlier row may
        // still lie there and has to be overwritten.
        fs::copy_file(source, dir / ".." / t.library, fs::copy_options::overwrite_existing);
        // There is no simulator around this panel, so --gauges names the folder to copy into.
        const CommandResult r = runBench("install " + (dir / ".." / t.library).string() + " " + (dir / "panel.cfg").string() +
                                         " --at 5,6 --gauges " + dir.string());
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(readFile(dir / "panel.cfg").find(std::string(t.added) + "\n"), std::string::npos)
            << t.added << "\n" << readFile(dir / "panel.cfg");
    }
}

// A panel with one mixture gauge placed, and its library in the simulator's Gauges folder.
struct PlacedOnce {
    fs::path root, panelDir, gauges;
    explicit PlacedOnce(const std::string& name) : root(freshFolder(name)) {
        // The same depth of folders as in Simulator, which makes ../../../Gauges the way from the
        // panel folder to the libraries that the warnings print.
        panelDir = root / "Aircraft" / "Lark" / "panel";
        gauges = root / "Gauges";
        fs::create_directories(panelDir);
        fs::create_directories(gauges);
        writeFile(panelDir / "panel.cfg", kPanel);
        fs::copy_file(kMixture, gauges / "Varnel_T8_MIX.gau");
    }
    std::string config() const { return (panelDir / "panel.cfg").string(); }
    // The library is taken from the Gauges folder itself, so a copy is made beside its source. The
    // name goes into the command line as it is: one with blanks or shell characters has to bring
    // its own quotes, and a further option such as --replace can follow it.
    std::string install(const std::string& as) const {
        return "install " + (gauges / "Varnel_T8_MIX.gau").string() + " " + config() + " --at 100,20 --as " + as;
    }
    static inline const std::string kPanel = "[Window00]\r\nsize_mm=400,300\r\ngauge00=Varnel_T8_MIX, 10, 20\r\n";
};

// Every file under a folder, with its bytes.
std::map<std::string, std::vector<uint8_t>> filesUnder(const fs::path& root) {
    // Keyed by the path relative to root, so two snapshots can be compared with ==, which shows an
    // added, missing, renamed or changed file alike. Folders are not recorded, so an empty one
    // goes unnoticed.
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = readBytes(e.path().string());
    return out;
}

// --as: the library copied under the new name, the line naming the copy, and
// the panel then running the gauge twice, the second from the copy.
TEST(InstallCommand, AsPlacesTheSameGaugeAgainFromACopy) {
    const PlacedOnce sim("install-as");
    CommandResult r = runBench(sim.install("Varnel_T8_MIX_2.gau"));
    EXPECT_EQ(r.status, 0) << r.output;
    // Compared whole, so an extra line would fail the test: a copy under another name must not
    // bring the warning that a second plain install brings.
    EXPECT_EQ(r.output,
              "copied Varnel_T8_MIX.gau into the simulator's Gauges folder as Varnel_T8_MIX_2.gau\n"
              "+4: gauge01=Varnel_T8_MIX_2!Varnel_T8_MIX, 100, 20\n"
              "saved panel.cfg; the file as it was is panel.cfg.bak1\n");
    EXPECT_EQ(readFile(sim.panelDir / "panel.cfg"),
              PlacedOnce::kPanel + "gauge01=Varnel_T8_MIX_2!Varnel_T8_MIX, 100, 20\r\n");
    EXPECT_EQ(readFile(sim.panelDir / "panel.cfg.bak1"), PlacedOnce::kPanel);
    // The copy is the library byte for byte, so the gauge inside keeps its name; that is why the
    // line has Varnel_T8_MIX after the '!' and the new file name before it.
    EXPECT_EQ(readBytes((sim.gauges / "Varnel_T8_MIX_2.gau").string()), readBytes(kMixture));

    r = runBench("panel " + sim.config());
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* placed : {"gauge00 (line 3) Varnel_T8_MIX, 10, 20: Varnel_T8_MIX.gau in the simulator's Gauges "
                               "folder, gauge \"Varnel_T8_MIX\"; at 10,20 size 47x76; running\n",
                               "gauge01 (line 4) Varnel_T8_MIX_2!Varnel_T8_MIX, 100, 20: Varnel_T8_MIX_2.gau in the "
                               "simulator's Gauges folder, gauge \"Varnel_T8_MIX\"; at 100,20 size 47x76; running\n"})
        EXPECT_NE(r.output.find(placed), std::string::npos) << r.output;
    // The same gauge stands on two lines, but each line leads to a file of its own, so check has
    // no library placed again to report.
    r = runBench("check " + sim.config());
    EXPECT_EQ(r.output.find("placed again"), std::string::npos) << r.output;

    // The copy there already, named case aside: left alone, and placed once more.
    const auto gaugesBefore = filesUnder(sim.gauges);
    // The line has to keep the spelling given here although the file on disk is spelled otherwise;
    // the panel run below shows that it still leads to Varnel_T8_MIX_2.gau.
    r = runBench(sim.install("VARNEL_t8_mix_2.GAU"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output,
              "Varnel_T8_MIX_2.gau is already in the simulator's Gauges folder, the same file\n"
              "+5: gauge02=VARNEL_t8_mix_2!Varnel_T8_MIX, 100, 20\n"
              "saved panel.cfg; the file as it was is panel.cfg.bak2\n");
    EXPECT_EQ(filesUnder(sim.gauges), gaugesBefore);
    r = runBench("panel " + sim.config());
    EXPECT_NE(r.output.find("gauge02 (line 5) VARNEL_t8_mix_2!Varnel_T8_MIX, 100, 20: Varnel_T8_MIX_2.gau in the "
                            "simulator's Gauges folder, gauge \"Varnel_T8_MIX\"; at 100,20 size 47x76; running\n"),
              std::string::npos)
        << r.output;
}

// A second plain install of a library the panel places already: the line is
// added as asked (status 0), and a warning names the line placing it and the
// --as command that places a copy instead.
TEST(InstallCommand, ASecondPlainInstallOfAPlacedLibraryWarns) {
    const PlacedOnce sim("install-again");
    const std::string library = (sim.gauges / "Varnel_T8_MIX.gau").string();
    // The source is the library in the Gauges folder itself, so there is nothing to copy and the
    // line is the only change.
    CommandResult r = runBench("install " + library + " " + sim.config() + " --at 100,20");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output,
              "Varnel_T8_MIX.gau is already in the simulator's Gauges folder, the same file\n"
              "+4: gauge01=Varnel_T8_MIX, 100, 20\n"
              "saved panel.cfg; the file as it was is panel.cfg.bak1\n"
              "warning: Varnel_T8_MIX.gau is placed in this panel already, on line 3 (gauge00 of window 00); the "
              "simulator shows a library at one place only: to show it here too, remove the line just added and place "
              "a copy: install ../../../Gauges/Varnel_T8_MIX.gau panel.cfg --at 100,20 --as Varnel_T8_MIX_2.gau\n");
    EXPECT_EQ(readFile(sim.panelDir / "panel.cfg"), PlacedOnce::kPanel + "gauge01=Varnel_T8_MIX, 100, 20\r\n");
    // Another library: no warning.
    fs::copy_file(kSelector, sim.gauges / "Varnel_T8_FSEL.gau");
    // The panel has two gauge lines by now, but neither names this library: the warning depends on
    // the library and not on how full the panel is.
    r = runBench("install " + (sim.gauges / "Varnel_T8_FSEL.gau").string() + " " + sim.config() + " --at 1,2");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
}

// A second plain install's warning names the copy by the one rule of check
// and the import, in the window installed into; following it (the line just
// added removed, the command run in the panel's folder) places a second copy,
// and check is then quiet.
TEST(InstallCommand, ASecondPlainInstallsWarningNamesTheCopyByTheOneRuleAndCanBeFollowed) {
    // The throttle's bytes serve as a different library under a name from the mixture lever's
    // series.
    const std::string mixture = readFile(kMixture), throttle = readFile(kThrottle);
    const std::string kTitles = "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radio\r\n\r\n";
    // The rows pin down how the name is chosen. With no other copy about it is _2. A copy that a
    // line uses already and a different file of that name are passed over, which gives _4. An
    // identical copy that no line uses is taken before a new one is made, which gives _5 although
    // _2 is free.
    const struct {
        const char* name;
        std::string panel;                         // after the titles
        std::map<std::string, std::string> files;  // in Gauges, beside the mixture lever
        std::string options;                       // of the install, after the panel
        // Numbers count within a window: in the first row the line goes into window 01 and is
        // gauge00 there, although window 00 has a gauge00 too.
        const char* added;                         // the line it adds, in its window
        const char* command;                       // the warning's, after "install ../../../Gauges/Varnel_T8_MIX.gau panel.cfg"
    } table[] = {
        {"window 01, sized: the command names both",
         "[Window00]\r\ngauge00=Varnel_T8_MIX, 10, 20\r\n[Window01]\r\n", {}, " --window 01 --at 5,6 --size 40", "gauge00",
         " --window 01 --at 5,6 --size 40 --as Varnel_T8_MIX_2.gau"},
        {"_2 placed already and a different _3: _4",
         "[Window00]\r\ngauge00=Varnel_T8_MIX, 10, 20\r\ngauge01=Varnel_T8_MIX_2!Varnel_T8_MIX, 30, 20\r\n[Window01]\r\n",
         {{"Varnel_T8_MIX_2.gau", mixture}, {"Varnel_T8_MIX_3.gau", throttle}}, " --at 5,6", "gauge02",
         " --at 5,6 --as Varnel_T8_MIX_4.gau"},
        {"an identical unplaced _5 before a free _2", "[Window00]\r\ngauge00=Varnel_T8_MIX, 10, 20\r\n[Window01]\r\n",
         {{"Varnel_T8_MIX_5.gau", mixture}}, " --at 5,6", "gauge01", " --at 5,6 --as Varnel_T8_MIX_5.gau"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        const PlacedOnce sim("install-hint");
        // Replaces the panel that PlacedOnce wrote; the mixture lever it put into the Gauges
        // folder stays.
        writeFile(sim.panelDir / "panel.cfg", kTitles + c.panel);
        for (const auto& [name, bytes] : c.files) writeFile(sim.gauges / name, bytes);
        // Run in the panel's folder, since the paths in the command are relative to it, as they
        // are in the command the warning prints.
        CommandResult r = runBench("install ../../../Gauges/Varnel_T8_MIX.gau panel.cfg" + c.options, sim.panelDir);
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string command = std::string("install ../../../Gauges/Varnel_T8_MIX.gau panel.cfg") + c.command;
        const std::string warning = "the simulator shows a library at one place only: to show it here too, remove the "
                                    "line just added and place a copy: " + command + "\n";
        // Asserted before the subtraction below, which is unsigned and would wrap if the output
        // were shorter than the warning. The warning has to be the end of the output, not just a
        // part of it.
        ASSERT_GE(r.output.size(), warning.size()) << r.output;
        EXPECT_EQ(r.output.substr(r.output.size() - warning.size()), warning) << r.output;

        // The line to take out is in the window the install went to, so the edit needs --window
        // exactly when the install had it.
        const std::string window = c.options.find("--window") == std::string::npos ? "" : " --window 01";
        r = runBench("edit panel.cfg" + window + " --remove " + c.added, sim.panelDir);
        ASSERT_EQ(r.status, 0) << r.output;
        // Follows the advice to the letter, with the command taken from the expected warning. No
        // warning may come this time, as the copy is a file that no other line places.
        r = runBench(command, sim.panelDir);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
        // The command ends in the copy's name, so what follows its last blank is the file to look
        // for.
        const std::string copy = command.substr(command.rfind(' ') + 1);
        EXPECT_EQ(readFile(sim.gauges / copy), mixture);
        // This shows that the advice leads somewhere: with the line removed and the copy placed,
        // check has nothing left to report.
        r = runBench("check panel.cfg", sim.panelDir);
        EXPECT_EQ(r.output, "nothing found\n") << readFile(sim.panelDir / "panel.cfg");
        EXPECT_EQ(r.status, 0);
    }
}

// What --as refuses: one sentence, status 2, nothing copied and nothing written.
TEST(InstallCommand, AsRefusesAnotherFileOfThatNameAndNamesThatAreNoPlainGaugeFile) {
    // Goes into the command line as it stands. The single quotes protect blanks, backslashes and
    // signs such as | and <, and do not appear in the messages.
    const struct {
        // GAUGES/ at the start stands for the real folder, whose path is known only when the test
        // runs.
        const char* as;
        const char* says;  // after "gaugebench: "
    } table[] = {
        // A different library already holds the name, even with --replace: it may be a copy placed already.
        {"taken.gau --replace", "GAUGES/taken.gau is a different file of that name; --as never replaces a file, give "
                                "another name; nothing copied"},
        {"TAKEN.Gau", "GAUGES/taken.gau is a different file of that name; --as never replaces a file, give another "
                      "name; nothing copied"},
        {"sub/copy.gau", "--as sub/copy.gau: names a folder; give a plain file name (the copy goes where install "
                         "copies the library); nothing copied"},
        {"'sub\\copy.gau'", "--as sub\\copy.gau: names a folder; give a plain file name (the copy goes where install "
                            "copies the library); nothing copied"},
        {"..gau", "--as ..gau: holds \"..\"; nothing copied"},
        {"copy.dll", "--as copy.dll: is not a file name ending in .gau; nothing copied"},
        {"copy", "--as copy: is not a file name ending in .gau; nothing copied"},
        {".gau", "--as .gau: has no name before .gau; nothing copied"},
        {"'co?py.gau'", "--as co?py.gau: holds a character Windows forbids in file names; nothing copied"},
        {"'a:b.gau'", "--as a:b.gau: holds a character Windows forbids in file names; nothing copied"},
        {"'a|b.gau'", "--as a|b.gau: holds a character Windows forbids in file names; nothing copied"},
        {"'a!b.gau'", "--as a!b.gau: holds '!' or ',', which a gauge line cannot carry in a file name; nothing copied"},
        {"'a,b.gau'", "--as a,b.gau: holds '!' or ',', which a gauge line cannot carry in a file name; nothing copied"},
        {"' copy.gau'", "--as  copy.gau: begins with a space, which the gauge line would lose; nothing copied"},
        {"con.gau", "--as con.gau: is a name Windows keeps for a device; nothing copied"},
        {"LPT9.GAU", "--as LPT9.GAU: is a name Windows keeps for a device; nothing copied"},
        // Names Windows would not keep as written: the simulator would look for another file.
        {"'Spare .gau'", "--as Spare .gau: has a space or a dot before .gau, which Windows drops from a file name; "
                         "nothing copied"},
        {"'Spare.gau '", "--as Spare.gau : ends in a space or a dot, which Windows drops from a file name; nothing "
                         "copied"},
        {"Spare.gau.", "--as Spare.gau.: ends in a space or a dot, which Windows drops from a file name; nothing "
                       "copied"},
        {"Spare..gau", "--as Spare..gau: holds \"..\"; nothing copied"},
        {"NUL.lever.gau", "--as NUL.lever.gau: is a name Windows keeps for a device; nothing copied"},
        {"com1.x.gau", "--as com1.x.gau: is a name Windows keeps for a device; nothing copied"},
        {"Aux.gau", "--as Aux.gau: is a name Windows keeps for a device; nothing copied"},
        {"'a*b.gau'", "--as a*b.gau: holds a character Windows forbids in file names; nothing copied"},
        {"'a<b.gau'", "--as a<b.gau: holds a character Windows forbids in file names; nothing copied"},
        {"'a\"b.gau'", "--as a\"b.gau: holds a character Windows forbids in file names; nothing copied"},
    };
    for (const auto& t : table) {
        const PlacedOnce sim("install-as-refused");
        // The selector's bytes under another name, so the name is held by a library that differs
        // from the one being installed. TAKEN.Gau has to meet the same file, and the message gives
        // the name as it is on disk.
        fs::copy_file(kSelector, sim.gauges / "taken.gau");
        // A snapshot of the whole tree and not of Gauges alone, so a backup of panel.cfg or a
        // partial copy would show as well.
        const auto before = filesUnder(sim.root);
        const CommandResult r = runBench(sim.install(t.as));
        EXPECT_EQ(r.status, 2) << t.as << "\n" << r.output;
        std::string says = t.says;
        // Cuts off the seven characters of GAUGES/ and joins the rest, file name and sentence in
        // one, to the real folder.
        if (says.starts_with("GAUGES/")) says = (sim.gauges / says.substr(7)).string();
        EXPECT_EQ(r.output, "gaugebench: " + says + "\n") << t.as;
        EXPECT_EQ(filesUnder(sim.root), before) << t.as;
    }
    // A name that fits Windows' file name limit but not, joined to the Gauges folder, its path limit.
    {
        const PlacedOnce sim("install-as-long");
        // The copy's path is the folder, a separator, the name and .gau. With a folder of 80
        // characters the name gets 175, and 80 + 1 + 175 + 4 = 260 is one above the 259 allowed;
        // the name cut by one character below makes exactly 259.
        const std::string name(255 - sim.gauges.string().size(), 'L');  // the copy's path: 260 characters
        const auto before = filesUnder(sim.root);
        const CommandResult r = runBench(sim.install(name + ".gau"));
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_EQ(r.output, "gaugebench: --as " + name + ".gau: would make the copy's path longer than the 259 "
                            "characters Windows allows a path; nothing copied\n");
        EXPECT_EQ(filesUnder(sim.root), before);
        // One character shorter fits.
        EXPECT_EQ(runBench(sim.install(name.substr(1) + ".gau")).status, 0);
    }
    // A name fit for a copy, but no name fits an alias file: its windows are not the ones shown.
    const PlacedOnce sim("install-as-alias");
    // Overwrites the panel with one that has no window of its own, just the way to another folder.
    // The name given to --as is one that is accepted in the tests above, so the refusal has to
    // come from the alias, and it has to come before the copy.
    writeFile(sim.panelDir / "panel.cfg", "[fltsim]\r\nalias=Other\\panel\r\n");
    const auto before = filesUnder(sim.root);
    const CommandResult r = runBench(sim.install("Varnel_T8_MIX_2.gau"));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("panel.cfg is an alias (line 2, alias=Other\\panel)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("; nothing copied\n"), std::string::npos) << r.output;
    EXPECT_EQ(filesUnder(sim.root), before);
}

}  // namespace
