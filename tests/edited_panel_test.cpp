// The panel window's editing, on the bench's runner: gestures in layout mode
// become edits of the file, undone and redone, kept per window, and saved;
// the saved bytes must be exactly what gaugebench edit and install write for
// the same edits, and the picture after the save the saved file's own.
#include "bench/panel_host.h"
#include "edit_support.h"
#include "panel/session/check_edited.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

fs::path freshRoot(const std::string& name) { return emptyFolder("gauge-edited", name); }

// The example panel where a simulator keeps an aircraft's panel, its Gauges
// folder without the mixture lever, which waits in another folder.
fs::path stageExample(const fs::path& root) {
    const fs::path panelDir = root / "sim/Aircraft/Example/panel", gauges = root / "sim/Gauges";
    fs::create_directories(panelDir);
    fs::create_directories(gauges);
    fs::create_directories(root / "elsewhere");
    fs::copy_file(std::string(EXAMPLE_PANEL_DIR) + "/panel.cfg", panelDir / "panel.cfg");
    fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", panelDir / "panel_background.bmp");
    fs::copy_file(kThrottle, gauges / "Ostrin.Lark_Throttle.gau");
    fs::copy_file(kSelector, gauges / "Varnel_T8_FSEL.gau");
    fs::copy_file(kMixture, root / "elsewhere/Varnel_T8_MIX.gau");
    return panelDir / "panel.cfg";
}

fs::path stageOdd(const fs::path& root) {
    fs::create_directories(root / "gauges");
    fs::copy_file(std::string(TESTS_DIR) + "/panels/odd_panel.cfg", root / "panel.cfg");
    fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", root / "panel_background.bmp");
    for (const auto& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, root / "gauges" / fs::path(g).filename());
    fs::copy_file(fixture("misbehaves_on_update"), root / "gauges/misbehaves_on_update.gau");
    fs::copy_file(fixture("no_linkage"), root / "gauges/no_linkage.gau");
    return root / "panel.cfg";
}

// A panel opened for editing in the bench, as the window opens it.
struct Editing {
    std::string log;
    bench::PanelHost host{&log};
    std::unique_ptr<bench::EditedPanel> panel = std::make_unique<bench::EditedPanel>(host);
    panel::Text why;
    Collect out;

    Editing(const fs::path& cfg, const std::string& gauges = "") {
        const std::string text = readFile(cfg);
        EXPECT_TRUE(panel->open(cfg.string().c_str(), gauges.empty() ? nullptr : gauges.c_str(), text.data(), text.size()));
        EXPECT_EQ(panel->show(0), 0) << panel->error();
    }
    // A press and a release, with drags between.
    bool gesture(std::vector<std::pair<int, int>> points) {
        panel->press(points[0].first, points[0].second);
        for (size_t i = 1; i < points.size(); ++i) panel->drag(points[i].first, points[i].second);
        return panel->release(why);
    }
    std::string line() {
        panel::Text t;
        return panel->layout().line(t) ? t.c_str() : "";
    }
    int save() {
        why.clear();
        return panel->save(out, why);
    }
};

}  // namespace

// A builder's session on the example panel: a drag, a resize by the handle,
// a removal, an add from another folder, an undo and a redo, then Save.
TEST(EditedPanel, ASessionSavesWhatEditAndInstallWrite) {
    const fs::path root = freshRoot("example"), cfg = stageExample(root / "window");
    const fs::path byCommand = stageExample(root / "command");
    const std::string before = readFile(cfg);
    Editing e(cfg);
    auto& p = *e.panel;
    // The throttle (at 16,16) dragged 10 right and 4 down.
    ASSERT_TRUE(e.gesture({{60, 100}, {65, 102}, {70, 104}})) << e.why.c_str();
    EXPECT_EQ(e.line(), "gauge00=Ostrin.Lark_Throttle.gau, 26, 20");
    // The selector (228,60, 100x92): picked, then its handle dragged 20 left.
    ASSERT_TRUE(e.gesture({{260, 100}}));
    ASSERT_TRUE(e.gesture({{325, 149}, {305, 139}})) << e.why.c_str();
    EXPECT_EQ(e.line(), "gauge02=Varnel_T8_FSEL!Varnel_T8_FSEL, 228, 60, 80");
    // The mixture lever removed: the selector's key moves down at once.
    ASSERT_TRUE(e.gesture({{150, 60}}));
    ASSERT_TRUE(p.removePicked(e.why)) << e.why.c_str();
    EXPECT_EQ(p.runner().placementCount(), 2);
    EXPECT_EQ(std::string(p.runner().lineOf(1).key.p, 7), "gauge01");
    // The mixture lever added from another folder, shown before it is copied.
    const std::string mixture = (root / "window/elsewhere/Varnel_T8_MIX.gau").string();
    ASSERT_TRUE(p.add(mixture.c_str(), 140, 30, e.why)) << e.why.c_str();
    EXPECT_EQ(e.line(), "gauge02=Varnel_T8_MIX, 140, 30");
    EXPECT_NE(e.log.find("Varnel_T8_MIX, 140, 30: Varnel_T8_MIX.gau in the simulator's Gauges folder"),
              std::string::npos)
        << e.log;
    EXPECT_FALSE(fs::exists(root / "window/sim/Gauges/Varnel_T8_MIX.gau")) << "copied before the save";
    ASSERT_TRUE(p.undo(e.why));
    EXPECT_EQ(p.runner().placementCount(), 2);
    ASSERT_TRUE(p.redo(e.why));
    EXPECT_EQ(p.runner().placementCount(), 3);
    EXPECT_EQ(readFile(cfg), before) << "written before the save";

    ASSERT_EQ(e.save(), 0) << e.why.c_str();
    EXPECT_NE(e.out.text.find("copied Varnel_T8_MIX.gau into the simulator's Gauges folder"), std::string::npos) << e.out.text;
    EXPECT_NE(e.out.text.find("saved panel.cfg; the file as it was is panel.cfg.bak1"), std::string::npos) << e.out.text;
    EXPECT_FALSE(p.unsaved());

    const CommandResult edit = runBench("edit " + byCommand.string() +
                                        " --move gauge00=26,20 --size gauge02=80 --remove gauge01");
    ASSERT_EQ(edit.status, 0) << edit.output;
    const CommandResult install = runBench("install " + (root / "command/elsewhere/Varnel_T8_MIX.gau").string() + " " +
                                           byCommand.string() + " --at 140,30");
    ASSERT_EQ(install.status, 0) << install.output;
    EXPECT_EQ(readFile(cfg), readFile(byCommand));
    EXPECT_EQ(readFile(cfg.string() + ".bak1"), before);
    EXPECT_EQ(readFile(root / "window/sim/Gauges/Varnel_T8_MIX.gau"), readFile(kMixture));

    // The picture after the save is the saved file's own panel.
    const std::vector<bench::Rgb> shown = bench::PanelHost::image(p.runner().draw()).pixels;
    const PanelRun saved = runPanel(cfg.string());
    ASSERT_EQ(saved.status, 0) << saved.output << saved.error;
    EXPECT_TRUE(shown == saved.picture.pixels);
}

// Edits in two windows, undone and redone in any order, saved at once: the
// bytes of the edit command given the edits in effect; then a file changed
// on disk is never overwritten, and the edit waits in the window.
TEST(EditedPanel, EditsInEveryWindowUndoneAndRedoneSaveTogether) {
    const fs::path root = freshRoot("odd"), cfg = stageOdd(root / "window");
    const fs::path byCommand = stageOdd(root / "command");
    const std::string gauges = (root / "window/gauges").string();
    Editing e(cfg, gauges);
    auto& p = *e.panel;
    // Window 00, two pixels a unit: gauge08 (110,40) a unit right by the arrow key.
    ASSERT_TRUE(e.gesture({{230, 90}}));
    ASSERT_TRUE(p.nudge(1, 0, e.why)) << e.why.c_str();
    EXPECT_EQ(e.line(), "gauge08=VARNEL_T8_FSEL!varnel_t8_fsel, 111, 40, 50, 46, extra words");
    // Window 01, a unit a pixel: its mixture lever 20 right, 10 down, then 5 more right.
    ASSERT_EQ(p.show(1), 0);
    ASSERT_TRUE(e.gesture({{10, 10}, {30, 20}}));
    ASSERT_TRUE(e.gesture({{30, 20}, {35, 20}}));
    EXPECT_TRUE(p.windowEdited(0) && p.windowEdited(1) && !p.windowEdited(2));
    // Back to window 00: its edit still there.
    ASSERT_EQ(p.show(0), 0);
    EXPECT_EQ(p.runner().unitX(7), 111);  // gauge08: there is no gauge07
    // Undo twice: the second move in window 01, then the first, and the
    // window shown is the one undone; redo brings the first back.
    ASSERT_TRUE(p.undo(e.why));
    ASSERT_TRUE(p.undo(e.why));
    EXPECT_EQ(p.window(), 1);
    EXPECT_FALSE(p.windowEdited(1));
    ASSERT_TRUE(p.redo(e.why));
    EXPECT_EQ(p.runner().unitX(0), 20);
    ASSERT_EQ(p.show(0), 0);

    ASSERT_EQ(e.save(), 0) << e.why.c_str();
    const CommandResult edit =
        runBench("edit " + byCommand.string() + " --move gauge08=111,40 --window 1 --move gauge00=20,10");
    ASSERT_EQ(edit.status, 0) << edit.output;
    EXPECT_EQ(readFile(cfg), readFile(byCommand));
    EXPECT_EQ(readFile(cfg.string() + ".bak1"), readFile(std::string(TESTS_DIR) + "/panels/odd_panel.cfg"));

    // Another edit; someone else changes the file; the save is refused.
    ASSERT_TRUE(e.gesture({{230, 90}}));
    ASSERT_TRUE(p.nudge(0, 1, e.why));
    const std::string theirs = readFile(cfg) + "; changed by someone else\n";
    std::ofstream(cfg, std::ios::binary) << theirs;
    EXPECT_EQ(e.save(), 2);
    EXPECT_EQ(std::string(e.why.c_str()), cfg.string() + " changed on disk since it was read; nothing written");
    EXPECT_EQ(readFile(cfg), theirs);
    EXPECT_FALSE(fs::exists(cfg.string() + ".bak2"));
    EXPECT_TRUE(p.unsaved()) << "the edit must stay in the window";
    EXPECT_EQ(p.runner().unitY(7), 41);
}

// Adds the window refuses before anything changes, and an add undone before
// the save copies nothing.
TEST(EditedPanel, AddsAreCheckedAtOnceAndAnUndoneAddCopiesNothing) {
    const fs::path root = freshRoot("adds"), cfg = stageExample(root);
    const std::string notALibrary = (root / "elsewhere/notes.gau").string();
    std::ofstream(notALibrary) << "this is a text file, not a library";
    const fs::path other = root / "other";
    fs::create_directories(other);
    fs::copy_file(kThrottle, other / "Varnel_T8_FSEL.gau");  // another library of the selector's name
    Editing e(cfg);
    auto& p = *e.panel;
    const struct {
        std::string library, sentence;
    } refusals[] = {
        {notALibrary, notALibrary + ": is not a gauge library the host can read a gauge name from; nothing added"},
        {(root / "elsewhere/missing.gau").string(), (root / "elsewhere/missing.gau").string() + ": cannot be read ("},
        {(other / "Varnel_T8_FSEL.gau").string(),
         (root / "sim/Gauges/Varnel_T8_FSEL.gau").string() + " is a different library of the same name"},
    };
    for (const auto& r : refusals) {
        e.why.clear();
        EXPECT_FALSE(p.add(r.library.c_str(), 10, 10, e.why)) << r.library;
        EXPECT_EQ(std::string(e.why.c_str()).rfind(r.sentence, 0), 0u) << e.why.c_str();
        EXPECT_FALSE(p.unsaved());
    }
    // The selector's own file again: already there, only the line is added.
    ASSERT_TRUE(p.add(kSelector.c_str(), 10, 10, e.why)) << e.why.c_str();
    const std::string mixture = (root / "elsewhere/Varnel_T8_MIX.gau").string();
    ASSERT_TRUE(p.add(mixture.c_str(), 300, 150, e.why)) << e.why.c_str();
    ASSERT_TRUE(p.undo(e.why));
    ASSERT_EQ(e.save(), 0) << e.why.c_str();
    EXPECT_FALSE(fs::exists(root / "sim/Gauges/Varnel_T8_MIX.gau")) << "an undone add copied its library";
    EXPECT_NE(readFile(cfg).find("gauge03=Varnel_T8_FSEL, 10, 10\n"), std::string::npos) << readFile(cfg);
}

// Tools > Check panel: the check command's words for the text as edited,
// unsaved edits in effect, and nothing written.
TEST(EditedPanel, CheckListsTheFindingsOfTheEditedText) {
    const fs::path root = freshRoot("check"), cfg = root / "panel.cfg";
    const std::string before = "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\ngauge00=Varnel_T8_MIX, 0, 0\r\n"
                               "gauge02=Varnel_T8_FSEL, 100, 1\r\n";
    std::ofstream(cfg, std::ios::binary) << before;
    Editing e(cfg, GAUGE_DIR);
    Collect listed;
    panel::Text error;
    EXPECT_EQ(panel::checkEdited(*e.panel, e.host, listed, error), panel::kFindings) << error.c_str();
    EXPECT_EQ(listed.text, "panel.cfg:6: gauge02 follows a gap in the window's gauge numbers (none is numbered 01); the "
                           "simulator reads no gauge of the window from here on; --fix: the window's gauges are "
                           "renumbered, as edit --renumber does\n1 finding (1 with a fix)\n");
    // An edit not yet saved: the listing is check's of the edited text.
    ASSERT_TRUE(e.gesture({{10, 10}, {20, 30}})) << e.why.c_str();
    const panel::PanelRequest shown = e.panel->asShown();
    const fs::path copy = freshRoot("check-copy") / "panel.cfg";
    std::ofstream(copy, std::ios::binary).write(shown.text, std::streamsize(shown.length));
    ASSERT_NE(readFile(copy), before);
    listed.text.clear();
    EXPECT_EQ(panel::checkEdited(*e.panel, e.host, listed, error), panel::kFindings) << error.c_str();
    const CommandResult checked = runBench("check " + copy.string() + " --gauges " GAUGE_DIR);
    EXPECT_EQ(checked.output, listed.text);
    EXPECT_EQ(readFile(cfg), before);
    EXPECT_FALSE(fs::exists(cfg.string() + ".bak1"));
}

// A finding double-clicked in the log: the line check names shows its
// window, and a gauge line's gauge is picked as a click picks it (by its
// placement, which is not its number), so an arrow key moves that gauge.
TEST(EditedPanel, AFindingsLineShowsItsWindowAndPicksItsGauge) {
    const fs::path root = freshRoot("finding"), cfg = root / "panel.cfg";
    std::ofstream(cfg, std::ios::binary) << "[Window Titles]\r\nWindow00=Main\r\nWindow01=Second\r\n\r\n"  // 1-4
                                            "[Window00]\r\ngauge00=Varnel_T8_MIX, 0, 0\r\n"               // 5-6
                                            "gauge02=Varnel_T8_FSEL, 100, 1\r\n\r\n"                     // 7-8
                                            "[Window01]\r\ngauge01=Ostrin.Lark_Throttle, 5, 5\r\n"       // 9-10
                                            "gauge00=Varnel_T8_MIX, 50, 0\r\n"                           // 11
                                            "[Window Titles]\r\nWindow02=Past the last\r\n";          // 12-13
    Editing e(cfg, GAUGE_DIR);
    panel::LineTarget first;
    ASSERT_TRUE(e.panel->selectLine(11, first));  // window 01 first, to come back from
    EXPECT_EQ(e.panel->window(), 1);
    Collect listed;
    panel::Text error;
    ASSERT_EQ(panel::checkEdited(*e.panel, e.host, listed, error), panel::kFindings) << error.c_str();
    const std::string finding = listed.text.substr(0, listed.text.find('\n'));
    ASSERT_EQ(panel::findingLine(finding.c_str(), "panel.cfg"), 7) << listed.text;
    const struct {
        int line;
        panel::LineTarget::Kind kind;
        int window;
        const char* picked;
    } table[] = {
        {7, panel::LineTarget::Kind::Gauge, 0, "gauge02=Varnel_T8_FSEL, 100, 1"},
        {10, panel::LineTarget::Kind::Gauge, 1, "gauge01=Ostrin.Lark_Throttle, 5, 5"},  // placement 1, after gauge00
        {3, panel::LineTarget::Kind::Window, 1, "gauge01=Ostrin.Lark_Throttle, 5, 5"},  // its window already shown: kept
        {2, panel::LineTarget::Kind::Window, 0, ""},
        {4, panel::LineTarget::Kind::Nothing, 0, ""},
        {6, panel::LineTarget::Kind::Gauge, 0, "gauge00=Varnel_T8_MIX, 0, 0"},
        {8, panel::LineTarget::Kind::Nothing, 0, "gauge00=Varnel_T8_MIX, 0, 0"},
        {13, panel::LineTarget::Kind::Nothing, 0, "gauge00=Varnel_T8_MIX, 0, 0"},  // a title past the last window
    };
    for (const auto& row : table) {
        panel::LineTarget t;
        ASSERT_TRUE(e.panel->selectLine(row.line, t)) << e.panel->error();
        EXPECT_EQ(int(t.kind), int(row.kind)) << "line " << row.line;
        EXPECT_TRUE(e.panel->shown());
        EXPECT_EQ(e.panel->window(), row.window) << "line " << row.line;
        EXPECT_EQ(e.line(), row.picked) << "line " << row.line;
    }
    panel::LineTarget t;
    ASSERT_TRUE(e.panel->selectLine(7, t));
    ASSERT_TRUE(e.panel->nudge(1, 0, e.why)) << e.why.c_str();
    EXPECT_EQ(e.line(), "gauge02=Varnel_T8_FSEL, 101, 1");
}

namespace {

// The panel of many windows beside its pictures (the example's background
// under each window's name) and a Gauges folder with our three libraries.
fs::path stageMany(const fs::path& root) {
    fs::create_directories(root / "gauges");
    fs::copy_file(std::string(TESTS_DIR) + "/panels/many_windows.cfg", root / "panel.cfg");
    for (const char* name : {"panel_background.bmp", "radio_stack.bmp", "quadrant.bmp", "mini.bmp", "autopilot.bmp"})
        fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", root / name);
    for (const auto& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, root / "gauges" / fs::path(g).filename());
    return root / "panel.cfg";
}

}  // namespace

// Window > New window, its properties, a gauge on it, another window removed,
// undone and redone, then Save: the bytes and the backup the edit command
// writes for the same edits, and each edit shown at once.
TEST(EditedPanel, WindowEditsSaveWhatTheEditCommandWrites) {
    const fs::path root = freshRoot("many"), cfg = stageMany(root / "window");
    const fs::path byCommand = stageMany(root / "command");
    const std::string before = readFile(cfg);
    Editing e(cfg, (root / "window/gauges").string());
    auto& p = *e.panel;

    ASSERT_TRUE(p.addWindow("Autopilot", e.why)) << e.why.c_str();
    EXPECT_EQ(p.window(), 5) << "the new window is shown";
    EXPECT_EQ(p.runner().windowCount(), 6);
    EXPECT_TRUE(p.windowEdited(0)) << "the add is made from window 00";
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"file", "autopilot.bmp"}, {"size_mm", "120,40"}, {"position", "2"}, {"visible", "0"}, {"ident", "AUTOPILOT"}})
        ASSERT_TRUE(p.setProperty(key, value, e.why)) << key << ": " << e.why.c_str();
    EXPECT_EQ(e.log.find("warning: "), std::string::npos) << e.log;
    // A background not beside the panel is written, and warned of; then undone.
    ASSERT_TRUE(p.setProperty("file", "no_such.bmp", e.why)) << e.why.c_str();
    EXPECT_NE(e.log.find("warning: panel.cfg: --set file=no_such.bmp in window 05: there is no no_such.bmp beside "
                         "panel.cfg; the line is written all the same\n"),
              std::string::npos)
        << e.log;
    ASSERT_TRUE(p.undo(e.why)) << e.why.c_str();
    panel::Text value;
    ASSERT_TRUE(p.property("size_mm", value));
    EXPECT_STREQ(value.c_str(), "120,40");
    EXPECT_TRUE(p.runner().windowAt(5).hasSize && p.runner().windowAt(5).sizeW == 120) << "a new size shown at once";

    // Refusals keep nothing: the editor's sentence, the history as it was.
    const int count = p.runner().windowCount();
    e.why.clear();
    EXPECT_FALSE(p.setProperty("position", "9", e.why));
    EXPECT_NE(std::string(e.why.c_str()).find("position must be 0 to 8"), std::string::npos) << e.why.c_str();
    e.why.clear();
    EXPECT_FALSE(p.setProperty("ident", "MINI_PANEL", e.why));
    EXPECT_NE(std::string(e.why.c_str()).find("two windows must not share one"), std::string::npos) << e.why.c_str();
    value.clear();
    ASSERT_TRUE(p.property("position", value));
    EXPECT_STREQ(value.c_str(), "2");
    EXPECT_EQ(p.runner().windowCount(), count);

    // A gauge on the new window, from the Gauges folder: only its line.
    ASSERT_TRUE(p.add(kThrottle.c_str(), 0, 0, e.why)) << e.why.c_str();
    const std::string added = e.line();
    ASSERT_EQ(added.rfind("gauge00=", 0), 0u) << added;

    // Window 01 removed, after window 00 refused; the window before it is shown.
    ASSERT_EQ(p.show(0), 0);
    e.why.clear();
    EXPECT_FALSE(p.removeWindow(e.why));
    EXPECT_NE(std::string(e.why.c_str()).find("main window"), std::string::npos) << e.why.c_str();
    ASSERT_EQ(p.show(1), 0);
    ASSERT_TRUE(p.removeWindow(e.why)) << e.why.c_str();
    EXPECT_EQ(p.window(), 0);
    EXPECT_EQ(p.runner().windowCount(), 5);
    // Undone: window 01 back and shown; redone: gone again, 00 shown.
    ASSERT_TRUE(p.undo(e.why)) << e.why.c_str();
    EXPECT_EQ(p.window(), 1);
    EXPECT_EQ(p.runner().windowCount(), 6);
    ASSERT_TRUE(p.redo(e.why)) << e.why.c_str();
    EXPECT_EQ(p.window(), 0);
    EXPECT_EQ(p.runner().windowCount(), 5);
    // A retitle and an unset, each undone.
    ASSERT_EQ(p.show(1), 0);
    ASSERT_TRUE(p.retitle("GPS 500", e.why)) << e.why.c_str();
    ASSERT_TRUE(p.undo(e.why));
    ASSERT_TRUE(p.unsetProperty("zorder", e.why)) << e.why.c_str();
    ASSERT_TRUE(p.undo(e.why));
    EXPECT_EQ(readFile(cfg), before) << "written before the save";

    ASSERT_EQ(e.save(), 0) << e.why.c_str();
    EXPECT_FALSE(p.unsaved());
    const std::string reference = added.substr(8, added.find(',') - 8);
    const CommandResult edit = runBench(
        "edit " + byCommand.string() +
        " --add-window Autopilot --set file=autopilot.bmp --set size_mm=120,40 --set position=2 --set visible=0"
        " --set ident=AUTOPILOT --add " + reference + "=0,0 --window 1 --remove-window");
    ASSERT_EQ(edit.status, 0) << edit.output;
    EXPECT_EQ(readFile(cfg), readFile(byCommand));
    EXPECT_EQ(readFile(cfg.string() + ".bak1"), before);
    EXPECT_EQ(readFile(byCommand.string() + ".bak1"), before);
}

// Layout mode works on still gauges as on running ones: with still pictures
// on, a drag moves the throttle (at 16,16) 10 right and 4 down, the picture is
// the edited file's still panel, and the save writes what edit writes.
TEST(EditedPanel, LayoutModeMovesStillGauges) {
    const fs::path root = freshRoot("still"), cfg = stageExample(root / "window");
    const fs::path byCommand = stageExample(root / "command");
    Editing e(cfg);
    ASSERT_EQ(e.panel->showStill(true), 0) << e.panel->error();
    EXPECT_NE(e.log.find("; still\n"), std::string::npos) << e.log;
    ASSERT_TRUE(e.gesture({{60, 100}, {65, 102}, {70, 104}})) << e.why.c_str();
    EXPECT_EQ(e.line(), "gauge00=Ostrin.Lark_Throttle.gau, 26, 20");
    EXPECT_TRUE(e.panel->still()) << "an edit keeps the still pictures";
    EXPECT_EQ(e.save(), 0) << e.why.c_str();
    ASSERT_EQ(runBench("edit " + byCommand.string() + " --move gauge00=26,20").status, 0);
    EXPECT_EQ(readFile(cfg), readFile(byCommand));
    // The picture is the saved file's, shown still.
    const PanelRun fresh = runPanel(cfg.string(), "", 0, {}, {}, layout::kMousePress, true);
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    const uint32_t* shown = e.panel->runner().draw().pixels;
    const int32_t w = fresh.picture.width, h = fresh.picture.height;
    int differ = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = shown[size_t(y) * size_t(w) + size_t(x)];
            differ += !(fresh.picture.at(x, y) == bench::Rgb{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        }
    EXPECT_EQ(differ, 0);
}

// Tools > Fix panel: check --fix's changes of the panel as edited, one edit
// undone and redone as the others; saved, the bytes edit and then check --fix
// write. A panel with nothing to mend is told so, and keeps no edit.
TEST(EditedPanel, FixIsOneEditOfWhatCheckFixWrites) {
    const fs::path root = freshRoot("fix"), cfg = stageOdd(root / "window"), byCommand = stageOdd(root / "command");
    const std::string before = readFile(cfg);
    Editing e(cfg, (root / "window/gauges").string());
    auto& p = *e.panel;
    ASSERT_EQ(p.show(1), 0);
    ASSERT_TRUE(p.setProperty("visible", "0", e.why)) << e.why.c_str();
    EXPECT_EQ(p.runner().windowCount(), 2) << "[Window03] is behind a gap";
    ASSERT_TRUE(p.fix(e.why)) << e.why.c_str();
    EXPECT_EQ(p.window(), 1);
    EXPECT_EQ(p.runner().windowCount(), 3) << "the gap closed";
    ASSERT_TRUE(p.undo(e.why)) << e.why.c_str();
    EXPECT_EQ(p.runner().windowCount(), 2) << "one undo takes back every fix";
    panel::Text value;
    ASSERT_TRUE(p.property("visible", value));
    EXPECT_STREQ(value.c_str(), "0") << "and only the fixes";
    ASSERT_TRUE(p.redo(e.why)) << e.why.c_str();
    EXPECT_EQ(p.runner().windowCount(), 3);
    e.why.clear();
    EXPECT_FALSE(p.fix(e.why)) << "nothing left to mend";
    EXPECT_EQ(std::string(e.why.c_str()), "panel.cfg: check --fix: check finds nothing it can mend; nothing written");
    EXPECT_EQ(readFile(cfg), before) << "written before the save";
    ASSERT_EQ(e.save(), 0) << e.why.c_str();

    ASSERT_EQ(runBench("edit " + byCommand.string() + " --window 1 --set visible=0").status, 0);
    const CommandResult fixed = runBench("check " + byCommand.string() + " --gauges " + (root / "command/gauges").string() + " --fix");
    EXPECT_NE(fixed.output.find("saved panel.cfg"), std::string::npos) << fixed.output;
    EXPECT_EQ(readFile(cfg), readFile(byCommand));
    EXPECT_EQ(readFile(cfg.string() + ".bak1"), before);

    Editing clean(stageExample(root / "clean"));
    EXPECT_FALSE(clean.panel->fix(clean.why));
    EXPECT_NE(std::string(clean.why.c_str()).find("check finds nothing it can mend"), std::string::npos) << clean.why.c_str();
    EXPECT_FALSE(clean.panel->unsaved());
    EXPECT_FALSE(clean.panel->canUndo());
}

// Each edit applied once to the text before it, Undo and Redo stepping to a
// text kept: at every step of a long random session (Fix among its edits,
// saves among its steps) the text shown is the edits in effect applied at
// once to the file as last read or saved, and a save lists and writes what
// the edit command lists and writes for them.
TEST(EditedPanel, ARandomSessionShowsAndSavesTheEditsAppliedAtOnce) {
    const fs::path cfg = stageOdd(freshRoot("random"));
    Editing e(cfg, (cfg.parent_path() / "gauges").string());
    auto& p = *e.panel;
    using K = panel::EditKind;
    struct Made {
        K kind;
        int window;
        std::string argument;
    };
    std::vector<Made> done, undone;
    std::string original = readFile(cfg);
    const auto inEffect = [&] {
        std::vector<panel::PanelEdit> edits;
        for (const Made& m : done) edits.push_back(edit(m.kind, m.argument.c_str(), m.window));
        return applied(original, edits, panel::mendText);
    };
    std::mt19937 random(7);
    int fixes = 0, saves = 0;
    for (int step = 0; step < 300; ++step) {
        const int window = p.window();
        Made m{K::Move, window, ""};
        bool ok = false, edits = true;
        e.why.clear();
        switch (random() % 11) {
            case 0:
            case 1: {
                const int k = p.runner().placementCount() ? int(random() % unsigned(p.runner().placementCount())) : -1;
                p.layout().pick(k);
                const int32_t x = k < 0 ? 0 : p.runner().unitX(k), y = k < 0 ? 0 : p.runner().unitY(k);
                ok = p.nudge(random() % 2 ? 1 : -1, random() % 2 ? 1 : -1, e.why);
                edits = k >= 0 && (p.runner().unitX(k) != x || p.runner().unitY(k) != y);
                if (edits) m.argument = panel::moveArgument(p.runner(), k).c_str();
                break;
            }
            case 2:
                m = {K::Set, window, random() % 2 ? "visible=0" : "size_mm=150," + std::to_string(step)};
                ok = p.setProperty(m.argument.substr(0, m.argument.find('=')).c_str(),
                                   m.argument.substr(m.argument.find('=') + 1).c_str(), e.why);
                break;
            case 3: m = {K::Unset, window, "visible"}, ok = p.unsetProperty("visible", e.why); break;
            case 4: m = {K::Title, window, "Title " + std::to_string(step)}, ok = p.retitle(m.argument.c_str(), e.why); break;
            case 5: m = {K::Fix, window, ""}, ok = p.fix(e.why), fixes += ok; break;
            case 6:
                if (p.runner().windowCount() > 6) continue;
                m = {K::AddWindow, window, "Added " + std::to_string(step)}, ok = p.addWindow(m.argument.c_str(), e.why);
                break;
            case 7: m = {K::RemoveWindow, window, ""}, ok = p.removeWindow(e.why); break;
            case 8:
                edits = false, ok = p.canUndo();
                ASSERT_TRUE(p.undo(e.why)) << e.why.c_str();
                if (ok) undone.push_back(done.back()), done.pop_back();
                break;
            case 9:
                edits = false, ok = p.canRedo();
                ASSERT_TRUE(p.redo(e.why)) << e.why.c_str();
                if (ok) done.push_back(undone.back()), undone.pop_back();
                break;
            default: {
                edits = false;
                if (random() % 3) {
                    ASSERT_EQ(p.show(int(random() % unsigned(p.runner().windowCount()))), 0) << p.error();
                    break;
                }
                const Edited expected = inEffect();
                e.out.text.clear();
                ASSERT_EQ(e.save(), 0) << e.why.c_str();
                if (expected.changed) {
                    EXPECT_EQ(e.out.text.substr(0, expected.changes.size()), expected.changes) << "step " << step;
                    EXPECT_EQ(readFile(cfg), expected.bytes) << "step " << step;
                    fs::remove(cfg.string() + ".bak1");
                    ++saves;
                }
                original = readFile(cfg);
                done.clear(), undone.clear();
            }
        }
        // A refused edit keeps nothing, and nothing can be redone after it, as after any edit.
        if (edits) {
            if (ok) done.push_back(m);
            undone.clear();
        }
        const Edited expected = inEffect();
        ASSERT_TRUE(expected.ok) << "step " << step << ": " << expected.error;
        const panel::PanelRequest shown = p.asShown();
        ASSERT_EQ(std::string(shown.text, shown.length), expected.bytes) << "step " << step << ", " << done.size() << " edits";
        ASSERT_EQ(p.canUndo(), !done.empty()) << "step " << step;
        ASSERT_EQ(p.canRedo(), !undone.empty()) << "step " << step;
    }
    EXPECT_GT(fixes, 0);
    EXPECT_GT(saves, 0);
}
