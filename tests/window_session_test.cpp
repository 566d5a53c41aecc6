// The panel window's decisions, held on the bench: the same window session
// gaugehost's panel window is an adapter of, on the real libraries. What the
// pointer does in and out of layout mode, what the caption, the Window menu,
// the status line and the log say, what the properties dialog's OK and a
// double-clicked finding change, and what a save then writes: the bytes the
// edit command writes for the same edits.
#include "bench/panel_host.h"
#include "edit_support.h"
#include "panel/session/window_session.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using Session = panel::WindowSession<bench::PanelHost, bench::BatchHost, bench::PanelHost>;

// A folder of the test's own, gone when the test ends.
struct Folder {
    fs::path root;
    explicit Folder(const std::string& name)
        : root(temporary("gauge-session") / name) {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root.parent_path(), ec);
    }
};

// The example panel, its libraries beside it.
fs::path stageExample(const fs::path& root) {
    fs::copy_file(std::string(EXAMPLE_PANEL_DIR) + "/panel.cfg", root / "panel.cfg");
    fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", root / "panel_background.bmp");
    for (const auto& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, root / fs::path(g).filename());
    return root / "panel.cfg";
}

// The panel of many windows, its backgrounds and our libraries beside it.
fs::path stageMany(const fs::path& root) {
    fs::copy_file(std::string(TESTS_DIR) + "/panels/many_windows.cfg", root / "panel.cfg");
    for (const char* name : {"panel_background.bmp", "radio_stack.bmp", "quadrant.bmp", "mini.bmp"})
        fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", root / name);
    for (const auto& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, root / fs::path(g).filename());
    return root / "panel.cfg";
}

// The window opened on a file, as gaugehost opens it; its log is the host's.
struct Window {
    std::string log;
    bench::PanelHost host{&log};
    Session s{host, host};
    bool shown = false;

    explicit Window(const fs::path& cfg, const char* gauges = nullptr) {
        const std::string text = readFile(cfg);
        shown = s.open(cfg.string().c_str(), gauges, text.data(), text.size());
    }
    std::string caption() {
        panel::Text t;
        s.caption(t);
        return t.c_str();
    }
    std::string status() {
        panel::Text t;
        s.status(t);
        return t.c_str();
    }
    std::string item(int i) {
        panel::Text t;
        s.windowItem(i, t);
        return t.c_str();
    }
    std::string lastLine() const {
        const size_t end = log.size() && log.back() == '\n' ? log.size() - 1 : log.size();
        return log.substr(log.rfind('\n', end - 1) + 1, end - log.rfind('\n', end - 1) - 1);
    }
    void gesture(std::vector<std::pair<int, int>> points) {
        s.pointer(points[0].first, points[0].second, panel::kPressBits);
        for (size_t i = 1; i < points.size(); ++i) s.pointer(points[i].first, points[i].second, panel::kDragBits);
    }
};

}  // namespace

// Out of layout mode the pointer works the gauges and edits nothing; in it
// the same press and drag move the gauge, the release makes the edit, the
// caption gets its star and the status line the gauge's new line.
TEST(WindowSession, ThePointerWorksTheGaugesOrMovesThemInLayoutMode) {
    Folder f("pointer");
    Window w(stageExample(f.root));
    ASSERT_TRUE(w.shown) << w.s.failure();
    constexpr uint32_t kMixtureLever = 0x82;
    const int32_t before = w.s.variable(kMixtureLever);
    w.gesture({{150, 80}});
    EXPECT_NE(w.s.variable(kMixtureLever), before) << "the mixture lever did not take the press";
    EXPECT_EQ(w.status(), "");
    EXPECT_EQ(w.caption(), "panel.cfg") << "working a gauge edited the file";

    w.s.setLayoutMode(true);
    ASSERT_TRUE(w.s.layoutMode());
    EXPECT_EQ(w.status(),
              "Layout: drag a gauge to move it, its corner handle to size it; Del removes it; drop a .gau to add one");
    const int32_t lever = w.s.variable(kMixtureLever);
    w.gesture({{150, 80}, {155, 82}, {160, 84}});
    EXPECT_EQ(w.caption(), "panel.cfg") << "an edit before the button is up";
    ASSERT_TRUE(w.s.release()) << w.s.failure();
    EXPECT_EQ(w.s.variable(kMixtureLever), lever) << "layout mode's drag worked the gauge";
    EXPECT_EQ(w.status(), "gauge01=Varnel_T8_MIX, 138, 44, 70");
    EXPECT_EQ(w.caption(), "panel.cfg*");
    EXPECT_EQ(w.item(0), "Engine controls *");

    // Layout mode off: nothing picked to show, no star taken away.
    w.s.setLayoutMode(false);
    panel::Text line;
    EXPECT_FALSE(w.s.pickedLine(line));
    EXPECT_EQ(w.status(), "");
    EXPECT_EQ(w.caption(), "panel.cfg*");
    ASSERT_TRUE(w.s.undo());
    EXPECT_EQ(w.caption(), "panel.cfg");
    EXPECT_EQ(w.item(0), "Engine controls");
}

// The window's button up, arrow keys and Remove gauge count only in layout
// mode: outside it, even with a gauge picked while it was on, each is
// NotLayout and nothing is edited; in it each is an edit.
TEST(WindowSession, AReleaseAKeyAndRemoveCountOnlyInLayoutMode) {
    using Taken = Session::Taken;
    Folder f("layout-only");
    Window w(stageExample(f.root));
    ASSERT_TRUE(w.shown) << w.s.failure();
    w.s.setLayoutMode(true);
    w.gesture({{150, 80}});
    EXPECT_EQ(w.s.buttonUp(), Taken::Edited) << w.s.failure();
    EXPECT_EQ(w.caption(), "panel.cfg") << "a press without a move is no edit";
    w.s.setLayoutMode(false);

    w.gesture({{150, 80}, {160, 84}});
    EXPECT_EQ(w.s.buttonUp(), Taken::NotLayout);
    EXPECT_EQ(w.s.arrowKey(1, 0), Taken::NotLayout);
    EXPECT_EQ(w.s.removeGauge(), Taken::NotLayout);
    EXPECT_EQ(w.caption(), "panel.cfg") << "outside layout mode the gauge picked before was edited";
    EXPECT_FALSE(w.s.canUndo());

    w.s.setLayoutMode(true);
    w.gesture({{150, 80}});
    EXPECT_EQ(w.s.buttonUp(), Taken::Edited) << w.s.failure();
    EXPECT_EQ(w.s.arrowKey(1, 0), Taken::Edited) << w.s.failure();
    EXPECT_EQ(w.status(), "gauge01=Varnel_T8_MIX, 129, 40, 70");
    EXPECT_EQ(w.s.removeGauge(), Taken::Edited) << w.s.failure();
    EXPECT_EQ(w.s.removeGauge(), Taken::Refused) << "nothing is picked once the gauge is gone";
    EXPECT_EQ(w.lastLine(), "error: pick a gauge to remove it");
    EXPECT_EQ(w.caption(), "panel.cfg*");
}

// What the log says of each operation: a variable set, a refusal with its
// sentence (the message box's too), a copied line.
TEST(WindowSession, TheLogSaysEveryChangeAndEveryRefusal) {
    Folder f("log");
    Window w(stageMany(f.root));
    ASSERT_TRUE(w.shown) << w.s.failure();
    w.s.setVariable(0x80, 6000);
    EXPECT_EQ(w.lastLine(), "set 0x80 to 6000");
    EXPECT_EQ(w.s.variable(0x80), 6000);

    struct Refusal {
        const char* what;
        bool (*run)(Session&);
    };
    const Refusal refusals[] = {
        {"window 00 removed", [](Session& s) { return s.removeWindow(); }},
        {"a size the editor cannot read", [](Session& s) { return s.setProperty("size_mm", "wide"); }},
        {"a second window with the main panel's ident", [](Session& s) {
             return s.showWindow(1) && s.setProperty("ident", "MAIN_PANEL");
         }},
        {"a library that is not there", [](Session& s) { return s.add("/no/such/folder/None.gau", 1, 1); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(r.run(w.s));
        ASSERT_NE(std::string(w.s.failure()), "");
        EXPECT_EQ(w.lastLine(), "error: " + std::string(w.s.failure()));
        EXPECT_EQ(w.caption(), "panel.cfg") << "a refusal is no edit";
    }

    ASSERT_TRUE(w.s.showWindow(0));
    w.s.setLayoutMode(true);
    w.gesture({{150, 60}});
    ASSERT_TRUE(w.s.release());
    panel::Text line;
    ASSERT_TRUE(w.s.pickedLine(line));
    w.s.copied(line);
    EXPECT_EQ(w.lastLine(), "copied gauge01=Varnel_T8_MIX, 128, 40, 70");
}

// The window titles and the questions: a title from [Window Titles], else
// "Window NN"; the Window menu's star on the windows an edit changed.
TEST(WindowSession, TitlesAndQuestionsNameTheWindowAndTheFile) {
    Folder f("titles");
    const fs::path cfg = f.root / "panel.cfg";
    std::ofstream(cfg, std::ios::binary) << "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\nsize_mm=100,50\r\n\r\n"
                                            "[Window01]\r\nsize_mm=40,20\r\nvisible=0\r\n";
    Window w(cfg);
    ASSERT_TRUE(w.shown) << w.s.failure();
    ASSERT_EQ(w.s.windowCount(), 2);
    panel::Text t;
    w.s.windowTitle(1, t);
    EXPECT_EQ(std::string(t.c_str()), "Window 01");
    ASSERT_TRUE(w.s.showWindow(1));
    t.clear();
    w.s.removeQuestion(t);
    EXPECT_EQ(std::string(t.c_str()),
              "Remove window 01 (Window 01) and its gauges from panel.cfg? The windows after it move down one number.");
    ASSERT_TRUE(w.s.setProperty("visible", "1"));
    EXPECT_EQ(w.item(0), "Main");
    EXPECT_EQ(w.item(1), "Window 01 *");
    t.clear();
    w.s.saveQuestion(t);
    EXPECT_EQ(std::string(t.c_str()), "Save the changes to panel.cfg?");
}

// The properties dialog: its fields as the shown window writes them, and its
// OK one edit a changed field in the dialog's order, each undone on its own;
// saved, the bytes edit writes for the same --title and --set options. The
// first field the editor refuses ends them, said once, the later fields left.
TEST(WindowSession, ThePropertiesDialogMakesOneEditAChangedField) {
    Folder f("properties");
    fs::create_directories(f.root / "window");
    fs::create_directories(f.root / "command");
    const fs::path cfg = stageMany(f.root / "window"), command = stageMany(f.root / "command");
    Window w(cfg);
    ASSERT_TRUE(w.shown);
    ASSERT_TRUE(w.s.showWindow(1));
    panel::WindowProperties was;
    w.s.properties(was);
    EXPECT_EQ(std::string(was.title.c_str()), "Radio Stack");
    EXPECT_EQ(std::string(was.file.c_str()), "radio_stack.bmp");
    EXPECT_EQ(std::string(was.size.c_str()), "160,180");
    EXPECT_EQ(std::string(was.ident.c_str()), "RADIO_STACK_PANEL");
    EXPECT_EQ(was.position, -1) << "window_pos= places it; position= is not written";
    EXPECT_EQ(was.visible, 0);

    panel::WindowProperties now;
    now.title.str("Radios");
    now.file.str("radio_stack.bmp");
    now.size.str("160,200");
    now.ident.str("");  // emptied: its line goes
    now.position = 2;
    now.visible = 0;
    ASSERT_TRUE(w.s.applyProperties(was, now)) << w.s.failure();
    int edits = 0;
    while (w.s.canUndo() && w.s.undo()) ++edits;
    EXPECT_EQ(edits, 4) << "title, size_mm, position, ident";
    while (w.s.canRedo()) ASSERT_TRUE(w.s.redo());
    ASSERT_TRUE(w.s.save()) << w.s.failure();

    const CommandResult edit = runBench("edit " + command.string() +
                                        " --window 1 --title Radios --set size_mm=160,200 --set position=2 --unset ident");
    ASSERT_EQ(edit.status, 0) << edit.output;
    EXPECT_EQ(readFile(cfg), readFile(command));

    // A refused field: said once, nothing after it made.
    panel::WindowProperties again;
    w.s.properties(again);
    panel::WindowProperties bad = again;
    bad.size.clear();
    bad.size.str("wide");
    bad.ident.str("RADIOS");
    EXPECT_FALSE(w.s.applyProperties(again, bad));
    EXPECT_EQ(w.lastLine(), "error: " + std::string(w.s.failure()));
    EXPECT_FALSE(w.s.unsaved()) << "a field after the refused one was made";
}

// A finding double-clicked: a gauge's line shows its window and picks the
// gauge in layout mode, turned on for it; a window's line shows the window;
// any other line changes nothing.
TEST(WindowSession, ADoubleClickedFindingShowsWhatItIsAbout) {
    Folder f("finding");
    fs::copy_file(std::string(TESTS_DIR) + "/panels/odd_panel.cfg", f.root / "panel.cfg");
    fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", f.root / "panel_background.bmp");
    fs::create_directories(f.root / "gauges");
    for (const auto& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, f.root / "gauges" / fs::path(g).filename());
    const std::string gauges = (f.root / "gauges").string();
    Window w(f.root / "panel.cfg", gauges.c_str());
    ASSERT_TRUE(w.shown) << w.s.failure();
    ASSERT_TRUE(w.s.check()) << w.s.failure();
    EXPECT_NE(w.log.find("panel.cfg:12: Visible is given again"), std::string::npos) << w.log;

    struct Case {
        const char* line;
        panel::LineTarget::Kind found;
        int window;
        bool layout;
        const char* picked;
    };
    const Case cases[] = {
        {"panel.cfg:28: gauge00: whatever it says", panel::LineTarget::Kind::Gauge, 1, true,
         "gauge00=Varnel_T8_MIX, 0, 0"},
        {"panel.cfg:9: file=panel_background.bmp: said of window 00", panel::LineTarget::Kind::Window, 0, false, ""},
        {"copied gauge00=Varnel_T8_MIX, 0, 0", panel::LineTarget::Kind::Nothing, 0, false, ""},
        {"other.cfg:13: gauge00: another file's", panel::LineTarget::Kind::Nothing, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        w.s.setLayoutMode(false);
        ASSERT_TRUE(w.s.showWindow(0));
        panel::LineTarget::Kind found = panel::LineTarget::Kind::Window;
        EXPECT_TRUE(w.s.showFinding(c.line, found)) << w.s.failure();
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(w.s.shownWindow(), c.window);
        EXPECT_EQ(w.s.layoutMode(), c.layout);
        panel::Text picked;
        w.s.pickedLine(picked);
        EXPECT_EQ(std::string(picked.c_str()), c.picked);
    }
}

// A panel whose first window cannot be shown is open all the same, its other
// windows a menu away; with none shown there is no layout mode to enter.
TEST(WindowSession, AFirstWindowThatCannotBeShownLeavesTheOthers) {
    Folder f("first");
    fs::copy(std::string(TESTS_DIR) + "/panels/big_first_window", f.root);
    Window w(f.root / "panel.cfg");
    EXPECT_FALSE(w.shown);
    EXPECT_NE(w.log.find("error: " + std::string(w.s.failure())), std::string::npos);
    ASSERT_GT(w.s.windowCount(), 1);
    w.s.setLayoutMode(true);
    EXPECT_FALSE(w.s.layoutMode());
    EXPECT_EQ(w.status(), "");
    EXPECT_EQ(w.s.picture().pixels, nullptr);
    ASSERT_TRUE(w.s.showWindow(1)) << w.s.failure();
    EXPECT_NE(w.s.picture().pixels, nullptr);
    EXPECT_FALSE(w.s.layoutMode()) << "layout mode came back by itself";
}
