// A panel's windows edited in place: added, removed, titled and set up, on
// small odd files against their exact expected bytes, refusals with their
// sentences, the same edits on a panel of many windows, and both the editor
// and the bench's edit command giving the same bytes.
#include <random>

#include "bench/panel_files.h"
#include "panel/edit/edit_command.h"
#include "panel/edit/edit_options.h"
#include "panel/edit/panel_edit.h"
#include "edit_support.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using K = panel::EditKind;
// Put in an edit where a window's number would go, it points at the window an add-window edit in
// the same list makes. An edit can so be written before the new window's final number is known,
// and it still finds its section when a remove-window in the list shifts the numbers.
constexpr int kNew = panel::PanelEdit::kAddedWindow;

// Each row holds a whole file before and after, and the two are compared byte for byte. A changed
// line ending, a lost blank line or a touched comment therefore fails as surely as a wrong value.
TEST(WindowEdits, ChangeOnlyTheBytesEachEditMust) {
    // The longest title accepted, at 255 bytes. The refusal test below uses 256, so the two
    // together pin both sides of the limit.
    const std::string longTitle(255, 't');
    // An edit given without a window number is for window 00. In the removal row with mixed digit
    // widths, window1 goes, so window2 becomes window1, window03 becomes window02 and [window3]
    // becomes [window2]. Window07 keeps its number because the panel has sections only for 00 to
    // 03.
    const struct {
        const char* name;
        std::string before;
        // Applied in order, with each number read against the panel as the edits before it left
        // it. In the last row, removing 01 turns B from 02 into 01, so the added C becomes 02, and
        // the closing ident=A for window 1 lands in the section that was [Window02].
        std::vector<panel::PanelEdit> edits;
        std::string after;
    } table[] = {
        {"CR LF: the title after the last title line, the section after the highest window's last keyed line; "
         "the blank and comment lines below it stay below",
         "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\nfile=a.bmp\r\ngauge00=A,1,1\r\n\r\n// sounds\r\n[Sound]\r\n",
         {edit(K::AddWindow, "Radios")},
         "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radios\r\n\r\n[Window00]\r\nfile=a.bmp\r\ngauge00=A,1,1\r\n"
         "\r\n[Window01]\r\n\r\n// sounds\r\n[Sound]\r\n"},
        {"LF: the edits after add-window are the new window's, properties before its gauge lines",
         "[Window Titles]\nwindow00=Main\n[window00]\ngauge00=A,1,1\n",
         {edit(K::AddWindow, "GPS"), edit(K::Set, "file=gps.bmp", kNew), edit(K::Add, "B=1,2", kNew),
          edit(K::Set, "visible=0", kNew), edit(K::Set, "window_pos=0.25,1", kNew), edit(K::Set, "window_size=.5", kNew)},
         "[Window Titles]\nwindow00=Main\nwindow01=GPS\n[window00]\ngauge00=A,1,1\n\n[window01]\nfile=gps.bmp\n"
         "visible=0\nwindow_pos=0.25,1\nwindow_size=.5\ngauge00=B, 1, 2\n"},
        {"mixed endings: each new line takes the ending of the line it follows",
         "[Window Titles]\r\nWindow00=Main\n[Window00]\r\nfile=a.bmp\n", {edit(K::AddWindow, "X")},
         "[Window Titles]\r\nWindow00=Main\nWindow01=X\n[Window00]\r\nfile=a.bmp\n\n[Window01]\n"},
        {"a comment after a value stays, and so do the blanks around the value",
         "[Window00]\r\nvisible=1 // shown at start\r\nsize_mm = 100 , 50  // mm\r\nident=7\r\n",
         {edit(K::Set, "visible=0"), edit(K::Set, "SIZE_MM=200"), edit(K::Set, "ident=7")},
         "[Window00]\r\nvisible=0 // shown at start\r\nsize_mm = 200  // mm\r\nident=7\r\n"},
        {"no [Window Titles] section: one goes before the first window section; a section without properties "
         "gets its first after its section line",
         "// my panel\n[Window00]\ngauge00=A,1,1\n[Window01]\ngauge00=B,1,1\n",
         {edit(K::Set, "position=4", 1), edit(K::Set, "file=a.bmp"), edit(K::Title, "Radio", 1)},
         "// my panel\n[Window Titles]\nWindow01=Radio\n\n[Window00]\nfile=a.bmp\ngauge00=A,1,1\n[Window01]\nposition=4\n"
         "gauge00=B,1,1\n"},
        {"no [Window Titles] and a last line without an ending: it takes the file's, the new last line none",
         "[Window00]\r\nfile=a.bmp", {edit(K::AddWindow, "Pop")},
         "[Window Titles]\r\nWindow01=Pop\r\n\r\n[Window00]\r\nfile=a.bmp\r\n\r\n[Window01]"},
        {"titles out of order: the new one after the last in the file",
         "[Window Titles]\nWindow01=Radio\nWindow00=Main\n\n[Window00]\n[Window01]\nfile=r.bmp\n",
         {edit(K::AddWindow, "GPS")},
         "[Window Titles]\nWindow01=Radio\nWindow00=Main\nWindow02=GPS\n\n[Window00]\n[Window01]\nfile=r.bmp\n\n[Window02]\n"},
        {"titles out of order: a removal renumbers each where it is",
         "[Window Titles]\nWindow02=GPS\nWindow00=Main\nWindow01=Radio\n[Window00]\n[Window01]\nfile=r.bmp\n[Window02]\n"
         "file=g.bmp\n",
         {edit(K::RemoveWindow, "", 1)},
         "[Window Titles]\nWindow01=GPS\nWindow00=Main\n[Window00]\n[Window01]\nfile=g.bmp\n"},
        {"a title whose section is missing: the new window takes its line, the value replaced",
         "[Window Titles]\nWindow00=Main\nWindow01=Old radio\n[Window00]\nfile=a.bmp\n", {edit(K::AddWindow, "Radio")},
         "[Window Titles]\nWindow00=Main\nWindow01=Radio\n[Window00]\nfile=a.bmp\n\n[Window01]\n"},
        {"keys in another case: found without regard to case, new keys cased as their neighbours",
         "[WINDOW TITLES]\nWINDOW00=Main\n[WINDOW00]\nFILE=a.bmp\nVisible=1\n",
         {edit(K::AddWindow, "Radio"), edit(K::Set, "file=r.bmp", kNew), edit(K::Set, "visible=0"), edit(K::Unset, "file")},
         "[WINDOW TITLES]\nWINDOW00=Main\nWINDOW01=Radio\n[WINDOW00]\nVisible=0\n\n[WINDOW01]\nfile=r.bmp\n"},
        {"remove: the title line and the section through its last keyed line go; the later windows' digits "
         "move down, their width kept; a title past the panel's windows stays",
         "[Window Titles]\r\nwindow0=Main\r\nwindow1=A\r\nwindow2=B\r\nwindow03=C\r\nwindow07=Orphan\r\n\r\n[Window00]\r\n"
         "[Window01] ; a\r\nfile=a.bmp\r\n\r\n; b below\r\n[Window02]\r\nfile=b.bmp\r\n[window3]\r\n",
         {edit(K::RemoveWindow, "", 1)},
         "[Window Titles]\r\nwindow0=Main\r\nwindow1=B\r\nwindow02=C\r\nwindow07=Orphan\r\n\r\n[Window00]\r\n"
         "\r\n; b below\r\n[Window01]\r\nfile=b.bmp\r\n[window2]\r\n"},
        {"title: the value as the reader reads it replaced (a // comment after it stays), or a line added after the "
         "last title line",
         "[Window Titles]\nWindow00=Main // old\n[Window00]\n[Window01]\n",
         {edit(K::Title, "Engine"), edit(K::Title, longTitle.c_str(), 1)},
         "[Window Titles]\nWindow00=Engine // old\nWindow01=" + longTitle + "\n[Window00]\n[Window01]\n"},
        {"unset: the property's line goes, and only it",
         "[Window00]\nfile=a.bmp // bg\nzorder=3\ngauge00=A,1,1\n", {edit(K::Unset, "ZORDER"), edit(K::Unset, "file")},
         "[Window00]\ngauge00=A,1,1\n"},
        {"an add-window after a remove-window numbers the new one after the renumbered windows",
         "[Window Titles]\nWindow00=M\nWindow01=A\nWindow02=B\n[Window00]\n[Window01]\n[Window02]\nident=B\n",
         {edit(K::RemoveWindow, "", 1), edit(K::AddWindow, "C"), edit(K::Set, "ident=C", kNew), edit(K::Set, "ident=A", 1)},
         "[Window Titles]\nWindow00=M\nWindow01=B\nWindow02=C\n[Window00]\n[Window01]\nident=A\n\n[Window02]\nident=C\n"},
    };
    for (const auto& t : table) {
        // The rows share the same assertions, so the row's name is attached to any failure inside
        // this pass; without it a failure would not tell which file was being edited.
        SCOPED_TRACE(t.name);
        const Edited e = applied(t.before, t.edits);
        // A refused row ends the whole test here, since comparing the bytes of an edit that did
        // not happen would only add noise. The rows after it are then not run.
        ASSERT_TRUE(e.ok) << e.error;
        EXPECT_EQ(e.bytes, t.after);
        // Whatever the edits write, the reader reads without a new warning.
        auto config = std::make_unique<panel::PanelConfig>();
        panel::Text why;
        // Matching bytes alone would not show that the expected text is a panel at all. Reading
        // the result back guards the table itself against a row whose hand-written outcome the
        // reader cannot take.
        ASSERT_TRUE(panel::readPanelConfig(e.bytes.data(), e.bytes.size(), "panel.cfg", *config, why));
    }
}

// The sentences share one form: the file, the option with its argument as typed, the window when
// it is not 00, the reason, then that nothing was written. They are compared whole, so rewording a
// message in the editor means changing its row here too.
TEST(WindowEdits, RefuseWithOneSentenceAndNothingWritten) {
    const std::string text =
        "[Window Titles]\nWindow00=Main\n[Window00]\nident=10\nvisible=1\nvisible=0\n[Window01]\nident=RADIO\n";
    const std::string tooLong(256, 't');
    std::string many = "[Window00]\n";
    // Starts at 1 because [Window00] is already in the text, giving exactly kMaxWindows sections,
    // 32 by the expected sentence. One section fewer and the add-window row would succeed instead
    // of being refused.
    for (int i = 1; i < panel::PanelConfig::kMaxWindows; ++i) many += "[Window" + std::to_string(i) + "]\n";
    // Most rows hold one bad edit. The row that removes window 01 and then sets visible there has
    // a good edit before the bad one: the removal leaves one window, so the second edit has no
    // target and the whole list is refused.
    const struct {
        std::string text;
        std::vector<panel::PanelEdit> edits;
        std::string says;
    } table[] = {
        {text, {edit(K::Set, "position=9")},
         "panel.cfg: --set position=9: position must be 0 to 8 (0 top left, 4 centre, 8 bottom right, row by row); nothing written"},
        {text, {edit(K::Set, "position=-1")},
         "panel.cfg: --set position=-1: position must be 0 to 8 (0 top left, 4 centre, 8 bottom right, row by row); nothing written"},
        {text, {edit(K::Set, "visible=2", 1)}, "panel.cfg: --set visible=2 in window 01: visible must be 0 or 1; nothing written"},
        {text, {edit(K::Set, "size_mm=0")}, "panel.cfg: --set size_mm=0: size_mm must be one or two whole numbers above zero (W[,H]); nothing written"},
        {text, {edit(K::Set, "size_mm=10,20,30")}, "panel.cfg: --set size_mm=10,20,30: size_mm must be one or two whole numbers above zero (W[,H]); nothing written"},
        {text, {edit(K::Set, "size_mm=1.5")}, "panel.cfg: --set size_mm=1.5: size_mm must be one or two whole numbers above zero (W[,H]); nothing written"},
        {text, {edit(K::Set, "window_pos=1.5")}, "panel.cfg: --set window_pos=1.5: window_pos must be one or two numbers from 0 to 1 (X[,Y]); nothing written"},
        {text, {edit(K::Set, "Window_Size=0.5,-0.1")}, "panel.cfg: --set Window_Size=0.5,-0.1: Window_Size must be one or two numbers from 0 to 1 (X[,Y]); nothing written"},
        {text, {edit(K::Set, "ident=radio")}, "panel.cfg: --set ident=radio: window 01 has ident radio already; two windows must not share one; nothing written"},
        {text, {edit(K::Set, "ident=010", 1)}, "panel.cfg: --set ident=010 in window 01: window 00 has ident 010 already; two windows must not share one; nothing written"},
        {text, {edit(K::Set, "gauge03=A,1,1")}, "panel.cfg: --set gauge03=A,1,1: gauge03 is a gauge line; use --add, --move, --size or --remove; nothing written"},
        {text, {edit(K::Unset, "Gauge00")}, "panel.cfg: --unset Gauge00: Gauge00 is a gauge line; use --add, --move, --size or --remove; nothing written"},
        {text, {edit(K::Set, "my key=1")}, "panel.cfg: --set my key=1: a key cannot hold '=', blanks or line breaks; nothing written"},
        {text, {edit(K::Unset, "a=b")}, "panel.cfg: --unset a=b: a key cannot hold '=', blanks or line breaks; nothing written"},
        {text, {edit(K::Set, ";x=1")}, "panel.cfg: --set ;x=1: ';x' would read as a comment or a section; nothing written"},
        {text, {edit(K::Set, "file")}, "panel.cfg: --set file: 'file' has no '='; nothing written"},
        {text, {edit(K::Set, "=1")}, "panel.cfg: --set =1: '=1' names no key; nothing written"},
        {text, {edit(K::Set, "file=")}, "panel.cfg: --set file=: a value cannot be empty; --unset file removes the line; nothing written"},
        {text, {edit(K::Set, "file=a\nb.bmp")}, "panel.cfg: --set file=a\nb.bmp: a value cannot hold a line break; nothing written"},
        {text, {edit(K::Unset, "visible")}, "panel.cfg: --unset visible: visible is given twice, on lines 5 and 6; remove the one you mean by hand; nothing written"},
        {text, {edit(K::Unset, "file")}, "panel.cfg: --unset file: window 00 has no file line; nothing written"},
        {text, {edit(K::Title, "A\r\nB")}, "panel.cfg: --title A\r\nB: a title cannot hold a line break; nothing written"},
        {text, {edit(K::AddWindow, "[Radio]")}, "panel.cfg: --add-window [Radio]: a title cannot hold '[': the simulator would read the line as a section; nothing written"},
        {text, {edit(K::AddWindow, tooLong.c_str())}, "panel.cfg: --add-window " + tooLong + ": a title can be at most 255 bytes; nothing written"},
        {text, {edit(K::AddWindow, "  ")}, "panel.cfg: --add-window   : a window's title cannot be empty; nothing written"},
        {text, {edit(K::RemoveWindow)}, "panel.cfg: --remove-window: window 00 is the panel's main window, which a panel cannot be without; nothing written"},
        {text, {edit(K::RemoveWindow, "", 2)}, "panel.cfg: --remove-window in window 02: the panel has no window 02 (it has 2 windows); nothing written"},
        {text, {edit(K::RemoveWindow, "", 1), edit(K::Set, "visible=0", 1)},
         "panel.cfg: --set visible=0 in window 01: the panel has no window 01 (it has 1 window); nothing written"},
        {many, {edit(K::AddWindow, "One more")}, "panel.cfg: --add-window One more: the panel has 32 windows, as many as the hosts read; nothing written"},
    };
    for (const auto& t : table) {
        const Edited e = applied(t.text, t.edits);
        // Checked without stopping, so one run reports every row whose sentence has changed.
        EXPECT_FALSE(e.ok) << t.says;
        EXPECT_EQ(e.error, t.says);
    }
}

// The option reader both hosts use: after --add-window the edits are the new
// window's until a --window; the flags take no value.
TEST(WindowEdits, TheOptionsNameTheNewWindowUntilAWindowOption) {
    // The options write the edits they read into this array, and the test looks at them there
    // afterwards. Its length is passed along as 8, so the two numbers must change together.
    panel::PanelEdit room[8];
    panel::EditOptions options(room, 8);
    panel::Text why;
    EXPECT_TRUE(panel::EditOptions::takesValue("--add-window") && panel::EditOptions::takesValue("--set") &&
                panel::EditOptions::takesValue("--unset") && panel::EditOptions::takesValue("--title"));
    // A flag without a value must not swallow the word after it. That is why it is read with a
    // null value below and why its edit ends up with an empty argument, not a null one.
    EXPECT_FALSE(panel::EditOptions::takesValue("--remove-window"));
    using R = panel::EditOptions::Read;
    // This choice of window 2 has no edit of its own: add-window follows at once and takes over as
    // the target, so the set after it belongs to the new window and not to 2.
    EXPECT_EQ(options.read("--window", "2", why), R::Taken);
    EXPECT_EQ(options.read("--add-window", "Radios", why), R::Taken);
    EXPECT_EQ(options.read("--set", "visible=0", why), R::Taken);
    EXPECT_EQ(options.read("--window", "1", why), R::Taken);
    EXPECT_EQ(options.read("--remove-window", nullptr, why), R::Taken);
    // One past the top of the range. The refusal leaves its sentence in why and adds no edit, and
    // finish still succeeds after it.
    EXPECT_EQ(options.read("--window", "100", why), R::Refused);
    EXPECT_STREQ(why.c_str(), "--window takes 0 to 99");
    ASSERT_TRUE(options.finish(why));
    // Six reads give three edits: the two accepted --window options only steer the edits after
    // them, and the third was refused. The test stops here on a mismatch, because the lines below
    // look at the first three slots.
    ASSERT_EQ(options.count(), 3);
    EXPECT_EQ(room[0].kind, K::AddWindow);
    EXPECT_EQ(room[1].window, kNew);
    EXPECT_STREQ(room[1].argument, "visible=0");
    EXPECT_EQ(room[2].kind, K::RemoveWindow);
    EXPECT_EQ(room[2].window, 1);
    EXPECT_STREQ(room[2].argument, "");
}

// The replacements in manyEdited spell out CR LF, so the panel file must keep those endings. A
// checkout that converted them to LF would make every replacement report its text as not found.
std::string manyWindows() { return readFile(fs::path(TESTS_DIR) / "panels/many_windows.cfg"); }

// `from` replaced by `to`, where it appears exactly once.
std::string replacedOnce(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    // A fatal assertion cannot be used in a function that returns a value, so a missing text is
    // recorded as a failure and the string goes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    // When the first search found nothing, at + 1 wraps round to 0 and the search simply fails
    // again, so a missing text is reported once and not also as a duplicate.
    EXPECT_EQ(s.find(from, at + 1), std::string::npos) << from;
    // Replacing at npos would throw and hide the failure already recorded.
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// A pop-up added and set up in one command line, another window set up and
// titled, one removed: on a panel of many windows, the bytes as written by
// hand, and the command's the editor's.
const char* const kManyEdits =
    "--add-window Autopilot --set file=autopilot.bmp --set size_mm=120,40 --set position=2 --set visible=0 "
    "--set ident=AUTOPILOT --add Bendix_King_Radio!KAP140=0,0 --window 2 --set visible=1 --set position=5 "
    "--unset zorder --window 1 --title Radios --window 3 --remove-window";

// The expected file is made by plain text replacement, without the editor, so a mistake in the
// editor cannot creep into what it is measured against. It must be kept in step with kManyEdits
// and with the edit list in the next test.
std::string manyEdited() {
    std::string s = manyWindows();
    s = replacedOnce(s, "Window01=Radio Stack\r\n", "Window01=Radios\r\n");
    // Autopilot is added as window 05 behind the five there are. Removing 03 then moves Mini Panel
    // from 04 to 03 and Autopilot from 05 to 04.
    s = replacedOnce(s, "Window03=Throttle Quadrant\r\nWindow04=Mini Panel\r\n", "Window03=Mini Panel\r\nWindow04=Autopilot\r\n");
    s = replacedOnce(s, "position=2\r\nvisible=0\r\nident=220\r\nzorder=8\r\n", "position=5\r\nvisible=1\r\nident=220\r\n");
    s = replacedOnce(s,
                     "[Window03]\r\nfile=quadrant.bmp\r\nsize_mm=120\r\nposition=8\r\nvisible=0\r\nident=THROTTLE_QUADRANT\r\n"
                     "gauge00=Ostrin.Lark_Throttle.gau, 10, 10\r\ngauge01=Varnel_T8_MIX, 60, 20\r\n",
                     "");
    // Must come before the next replacement, which brings in a new [Window04]. The other way round
    // the header would be there twice and the exactly-once check would fail.
    s = replacedOnce(s, "[Window04]\r\n", "[Window03]\r\n");
    // Anchored on the last keyed line of the old window 04, since a new section goes after the
    // highest window's last keyed line with a blank line between. The gauge argument KAP140=0,0 is
    // written with a blank after each comma, while size_mm=120,40 stays as typed.
    s = replacedOnce(s, "gauge00=Cessna!Airspeed, 0, 0, 50, 50\r\n",
                     "gauge00=Cessna!Airspeed, 0, 0, 50, 50\r\n\r\n[Window04]\r\nfile=autopilot.bmp\r\nsize_mm=120,40\r\n"
                     "position=2\r\nvisible=0\r\nident=AUTOPILOT\r\ngauge00=Bendix_King_Radio!KAP140, 0, 0\r\n");
    return s;
}

TEST(WindowEdits, OnAPanelOfManyWindows) {
    const std::string before = manyWindows();
    // The same edits as kManyEdits, with each --window option turned into a number on the edits it
    // governs. Window 3 is removed last, so the numbers 1 and 2 before it still mean the original
    // windows.
    const Edited e = applied(before, {edit(K::AddWindow, "Autopilot"), edit(K::Set, "file=autopilot.bmp", kNew),
                                      edit(K::Set, "size_mm=120,40", kNew), edit(K::Set, "position=2", kNew),
                                      edit(K::Set, "visible=0", kNew), edit(K::Set, "ident=AUTOPILOT", kNew),
                                      edit(K::Add, "Bendix_King_Radio!KAP140=0,0", kNew), edit(K::Set, "visible=1", 2),
                                      edit(K::Set, "position=5", 2), edit(K::Unset, "zorder", 2),
                                      edit(K::Title, "Radios", 1), edit(K::RemoveWindow, "", 3)});
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_EQ(e.bytes, manyEdited());
    auto config = std::make_unique<panel::PanelConfig>();
    panel::Text why;
    ASSERT_TRUE(panel::readPanelConfig(e.bytes.data(), e.bytes.size(), "panel.cfg", *config, why));
    EXPECT_EQ(config->warningCount, 0) << config->warnings[0].text;
    // Five windows, one added and one removed, make five again. The test stops on another count
    // because the next lines index windows 3 and 4.
    ASSERT_EQ(config->windowCount, 5);
    // A title is a pointer with a length, so the string is built from both rather than from the
    // pointer alone.
    EXPECT_EQ(std::string(config->windows[4].title.p, config->windows[4].title.n), "Autopilot");
    EXPECT_EQ(std::string(config->windows[3].title.p, config->windows[3].title.n), "Mini Panel");
    EXPECT_EQ(config->windows[4].gaugeCount, 1);
    // A window the ident of another already names is refused; a new one's own ident is its.
    EXPECT_EQ(applied(before, {edit(K::Set, "ident=MINI_PANEL", 1)}).error,
              "panel.cfg: --set ident=MINI_PANEL in window 01: window 04 has ident MINI_PANEL already; two windows "
              "must not share one; nothing written");
}

// Outside input: window edits mixed with gauge edits and fixes on damaged files never
// lead the editor outside the text, and whatever it writes the reader reads.
TEST(WindowEdits, RandomEditsOnDamagedFilesNeverLeadItOutsideTheText) {
    // The fixed seed brings the same damage and edits back when the same build is run again, so a
    // failing copy can be reproduced. Any draw added or removed changes all the cases after it.
    std::mt19937 random(20270127);
    // Weighted towards the characters that carry meaning in a panel file: brackets, equals signs,
    // comment marks, line ends and digits. The last two bytes lie outside ASCII and are negative
    // where char is signed.
    const std::string alphabet = "[]=,!;/ \r\n\t0123456789-+gaugeWindow Titles_xyz\x80\xff";
    // Drawn without regard to the kind of edit, so a gauge line may arrive as a title or an empty
    // text as a property. The refusals are exercised along with the edits that work.
    const char* arguments[] = {"visible=0", "Radio", "file=a.bmp", "ident=10", "position=4", "gauge00=1,2", "zorder",
                               "X=1,2",     "",      "size_mm=10,20"};
    const std::string originals[] = {manyWindows(), readFile(fs::path(TESTS_DIR) / "panels/odd_panel.cfg")};
    auto config = std::make_unique<panel::PanelConfig>();
    int applied_ = 0;
    for (int copy = 0; copy < 1500; ++copy) {
        const std::string text = damaged(originals[copy % 2], random, 12, alphabet);
        std::vector<panel::PanelEdit> edits;
        // Counts down to and including 0, so a draw of 0 gives one edit and a draw of 2 gives
        // three. About a third of the edits aim at the new window, even in lists that add none.
        for (int n = int(random() % 3); n >= 0; --n)
            edits.push_back(edit(K(random() % 11), arguments[random() % std::size(arguments)],
                                 random() % 3 ? int(random() % 4) : kNew));
        applied_ += appliedAndReadAgain(text, edits, *config);
    }
    // Keeps the test from passing emptily: if nearly all of the 1500 lists were refused, hardly
    // anything would have been written and read back.
    EXPECT_GT(applied_, 100);
}

fs::path freshFolder(const std::string& name) { return emptyFolder("gauge-window-edit-test", name); }

TEST(WindowEdits, TheBenchsEditCommandWritesTheEditorsBytes) {
    const fs::path dir = freshFolder("many");
    const std::string path = (dir / "panel.cfg").string();
    const std::string before = manyWindows();
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // bench opens it. Binary mode keeps the CR LF endings as they are.
    std::ofstream(path, std::ios::binary) << before;
    // The pictures the windows name, but for the autopilot's: it is warned of.
    for (const char* name : {"panel_background.bmp", "radio_stack.bmp", "quadrant.bmp", "mini.bmp"})
        std::ofstream(dir / name) << "";
    CommandResult r = runBench("edit " + path + " " + kManyEdits);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(readFile(path), manyEdited());
    EXPECT_EQ(readFile(dir / "panel.cfg.bak1"), before);
    // A missing picture is a warning and not a refusal: the status is still 0 and the file is
    // saved. The warning and the saved line are matched as one piece, which also fixes their
    // order.
    EXPECT_NE(r.output.find("warning: panel.cfg: --set file=autopilot.bmp in the new window: there is no autopilot.bmp "
                            "beside panel.cfg; the line is written all the same\nsaved panel.cfg; the file as it was is "
                            "panel.cfg.bak1\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.rfind("-3: ", 0), std::string::npos) << "no change before the titles";
    EXPECT_NE(r.output.find("-7: Window01=Radio Stack\n+7: Window01=Radios\n"), std::string::npos) << r.output;

    // A file beside the panel is no warning; a refusal is one sentence, status 2, nothing written.
    const std::string saved = readFile(path);
    // After the removal window 3 is Mini Panel, and mini.bmp was created above, so no warning is
    // due. The dry run must leave the file alone, which the comparisons with the saved bytes below
    // would reveal.
    r = runBench("edit " + path + " --window 3 --set file=mini.bmp --dry-run");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
    // Status 2 is an edit the panel refuses, with its sentence checked whole; status 3 is a
    // command line that cannot be read, where only the offending word is looked for. The saved
    // panel has windows 00 to 04, so removing 04 leaves four, and an added window would be 05.
    const struct {
        std::string args;
        int status;
        std::string says;
    } table[] = {
        {"--window 4 --remove-window --window 4 --set visible=1", 2,
         "gaugebench: panel.cfg: --set visible=1 in window 04: the panel has no window 04 (it has 4 windows); nothing "
         "written\n"},
        {"--add-window Extra --set position=12", 2,
         "gaugebench: panel.cfg: --set position=12 in window 05: position must be 0 to 8 (0 top left, 4 centre, 8 bottom "
         "right, row by row); nothing written\n"},
        {"--set gauge00=A,1,1", 2,
         "gaugebench: panel.cfg: --set gauge00=A,1,1: gauge00 is a gauge line; use --add, --move, --size or --remove; "
         "nothing written\n"},
        {"--window 100 --remove-window", 3, "--window"},
        {"--remove-window now", 3, "now"},
    };
    for (const auto& t : table) {
        r = runBench("edit " + path + " " + t.args);
        EXPECT_EQ(r.status, t.status) << t.args << "\n" << r.output;
        if (t.status == 2)
            EXPECT_EQ(r.output, t.says);
        else
            EXPECT_NE(r.output.find(t.says), std::string::npos) << r.output;
        // Checked after every command, so a write is pinned on the arguments that caused it.
        EXPECT_EQ(readFile(path), saved) << t.args;
    }
    // The one real save took bak1, so a second backup would mean that the dry run or a refused
    // command had saved after all.
    EXPECT_FALSE(fs::exists(dir / "panel.cfg.bak2"));
}

}  // namespace
