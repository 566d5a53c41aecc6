// Window > Import window... and File > New panel..., held on the bench: the
// other panel's windows listed by their titles with their still pictures,
// the chosen one imported as one edit of the window's history (undone and
// redone with the others, its files copied only at the save and only while
// it is in effect), a refused import changing nothing, and a new panel
// written as new-panel writes it. What the window saves is compared with
// what `gaugebench edit --import-window` and `new-panel` write, file by file.
#include <map>

#include <sys/stat.h>

#include "bench/panel_host.h"
#include "edit_support.h"
#include "panel/session/new_panel_window.h"
#include "panel/session/window_session.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using Session = panel::WindowSession<bench::PanelHost, bench::BatchHost, bench::PanelHost>;
using Choice = panel::ImportChoice<bench::PanelHost, bench::BatchHost>;

// The example where a simulator keeps it, and another simulator's aircraft
// whose window 01 brings a background of the example's picture's name (other
// bytes), a library beside its panel and one its Gauges folder shares with
// the example's.
struct Staged {
    fs::path root, target, other;
    explicit Staged(const std::string& name) : root(emptyFolder("gauge-import-session", name)) {
        const fs::path panelDir = root / "sim/Aircraft/Example/panel", from = root / "fs9/Aircraft/Radio/panel";
        for (const fs::path& d : {panelDir, root / "sim/Gauges", from, root / "fs9/Gauges"}) fs::create_directories(d);
        fs::copy_file(std::string(EXAMPLE_PANEL_DIR) + "/panel.cfg", panelDir / "panel.cfg");
        fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", panelDir / "panel_background.bmp");
        fs::copy_file(kThrottle, root / "sim/Gauges/Ostrin.Lark_Throttle.gau");
        fs::copy_file(kSelector, root / "sim/Gauges/Varnel_T8_FSEL.gau");
        fs::copy_file(kMixture, root / "sim/Gauges/Varnel_T8_MIX.gau");
        std::ofstream(from / "panel.cfg", std::ios::binary)
            << "[Window Titles]\r\nWindow01=Radios\r\n\r\n[Window00]\r\nsize_mm=64,64\r\n\r\n[Window01]\r\n"
               "file=panel_background.bmp\r\nident=RADIOS\r\ngauge00=Varnel_T8_MIX_copy!Varnel_T8_MIX, 1, 2\r\n"
               "gauge01=Varnel_T8_FSEL, 3, 4\r\n";
        std::ofstream(from / "panel_background.bmp", std::ios::binary) << bitmap(16, 8, 8);
        fs::copy_file(kMixture, from / "Varnel_T8_MIX_copy.gau");
        fs::copy_file(kSelector, root / "fs9/Gauges/Varnel_T8_FSEL.gau");
        target = panelDir / "panel.cfg";
        other = from / "panel.cfg";
    }
};

struct Window {
    std::string log;
    bench::PanelHost host{&log};
    Session s{host, host};
    std::string dropped;  // the still pictures' listings, which no log shows
    bench::PanelHost pictures{&dropped};

    explicit Window(const fs::path& cfg) {
        const std::string text = readFile(cfg);
        EXPECT_TRUE(s.open(cfg.string().c_str(), nullptr, text.data(), text.size())) << s.failure();
    }
    std::string caption() {
        panel::Text t;
        s.caption(t);
        return t.c_str();
    }
    std::string lastLine() const {
        const size_t end = log.size() && log.back() == '\n' ? log.size() - 1 : log.size();
        const size_t from = log.rfind('\n', end - 1);
        return log.substr(from + 1, end - from - 1);
    }
};

// The command's lines that say something of the import: its warnings.
std::vector<std::string> warnings(const std::string& output) {
    std::vector<std::string> found;
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("warning: ", 0) == 0) found.push_back(l);
    return found;
}

}  // namespace

// The list: each window by its title, "Window NN" without one, and each
// one's still picture the picture `panel OTHER --window NN --still` draws.
TEST(WindowImport, TheListNamesEachWindowAndDrawsItStill) {
    const Staged st("list");
    Window w(st.target);
    Choice c(w.pictures);
    ASSERT_TRUE(w.s.importChoices(st.other.string().c_str(), c)) << w.s.failure();
    ASSERT_EQ(c.windowCount(), 2);
    EXPECT_EQ(std::string(c.title(0)), "Window 00");
    EXPECT_EQ(std::string(c.title(1)), "Radios");
    const std::string before = w.log;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PanelRun command = runPanel(st.other.string(), "", i, {}, {}, layout::kMousePress, true);
        ASSERT_EQ(command.status, 0) << command.output;
        const panel::Canvas still = c.still(i);
        ASSERT_NE(still.pixels, nullptr) << c.error();
        const bench::Image drawn = bench::PanelHost::image(still);
        ASSERT_EQ(drawn.width, command.picture.width);
        ASSERT_EQ(drawn.height, command.picture.height);
        EXPECT_TRUE(drawn.pixels == command.picture.pixels) << "not the still panel's picture";
    }
    EXPECT_EQ(w.log, before) << "the list's pictures wrote to the window's log";
    EXPECT_EQ(w.caption(), "panel.cfg") << "listing is no edit";
    ASSERT_NE(w.s.picture().pixels, nullptr);
    const PanelRun shown = runPanel(st.target.string());
    EXPECT_TRUE(bench::PanelHost::image(w.s.picture()).pixels == shown.picture.pixels)
        << "the shown window's picture changed under the list's";
}

// One edit: the caption's star, the new window shown and named in the log,
// the command's warnings in the log; undone it leaves nothing to copy, and
// redone and saved, every file is what `edit --import-window` writes.
TEST(WindowImport, AnImportIsOneEditSavedAsTheCommandSavesIt) {
    const Staged byWindow("window"), byCommand("command"), undone("undone"), byTitle("title");
    const std::string argument = byCommand.other.string() + ":01";
    const CommandResult edit = runBench("edit " + byCommand.target.string() + " --import-window " + argument);
    ASSERT_EQ(edit.status, 0) << edit.output;
    EXPECT_TRUE(fs::exists(byCommand.target.parent_path() / "panel_background_2.bmp")) << edit.output;

    Window w(byWindow.target);
    ASSERT_TRUE(w.s.importWindow(byWindow.other.string().c_str(), 1)) << w.s.failure();
    EXPECT_EQ(w.caption(), "panel.cfg*");
    EXPECT_EQ(w.s.windowCount(), 2);
    EXPECT_EQ(w.s.shownWindow(), 1);
    EXPECT_EQ(w.lastLine(), "imported window 01 of " + byWindow.other.string() + " as window 01 (Radios)");
    const bench::Image beforeSave = bench::PanelHost::image(w.s.picture());
    // The command's warnings, about the window's copy of the same files.
    const std::vector<std::string> said = warnings(edit.output);
    ASSERT_FALSE(said.empty()) << edit.output;
    for (std::string line : said) {
        line.replace(line.find(byCommand.other.string()), byCommand.other.string().size(), byWindow.other.string());
        EXPECT_NE(w.log.find(line + "\n"), std::string::npos) << line << "\n" << w.log;
    }
    const auto untouched = treeOf(byWindow.root);
    ASSERT_TRUE(w.s.undo());
    EXPECT_EQ(w.caption(), "panel.cfg");
    ASSERT_TRUE(w.s.redo());
    EXPECT_EQ(w.caption(), "panel.cfg*");
    EXPECT_TRUE(treeOf(byWindow.root) == untouched) << "a file was copied before the save";
    ASSERT_TRUE(w.s.save()) << w.s.failure();
    // Shown before the save as the saved file shows it: its picture and libraries found where they now are.
    const PanelRun afterSave = runPanel(byWindow.target.string(), "", 1);
    ASSERT_EQ(afterSave.status, 0) << afterSave.output;
    EXPECT_EQ(beforeSave.width, afterSave.picture.width);
    EXPECT_TRUE(beforeSave.pixels == afterSave.picture.pixels) << "the imported window showed otherwise before the save";
    auto saved = treeOf(byWindow.root), expected = treeOf(byCommand.root);
    EXPECT_EQ(saved.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
        ASSERT_TRUE(saved.count(name)) << name << " is not in the window's tree";
        EXPECT_TRUE(saved[name] == bytes) << name << " differs";
    }

    // An import undone under a later edit: the save copies none of its files.
    Window u(undone.target);
    ASSERT_TRUE(u.s.retitle("Lark"));
    ASSERT_TRUE(u.s.importWindow(undone.other.string().c_str(), 1)) << u.s.failure();
    ASSERT_TRUE(u.s.undo());
    ASSERT_TRUE(u.s.save()) << u.s.failure();
    ASSERT_EQ(runBench("edit " + byTitle.target.string() + " --title Lark").status, 0);
    const auto left = treeOf(undone.root), titled = treeOf(byTitle.root);
    EXPECT_TRUE(left == titled) << "an undone import copied its files";
}

// A window of the target's simulator whose lines mean one library found
// nowhere: the log says the simulator's folder once and one warning naming
// the lines where the edited panel has them, as the command says it.
TEST(WindowImport, TheLogGroupsTheWarningsOfOneMissingLibraryAsTheCommand) {
    const Staged byWindow("grouped_window"), byCommand("grouped_command");
    const std::string lines = "[Window00]\r\n[Window01]\r\ngauge00=Radio!KX155, 1, 1\r\ngauge01=Varnel_T8_MIX, 2, 2\r\n"
                              "gauge02=Radio!KX155, 3, 3\r\ngauge03=Radio!KX155, 4, 4\r\n";
    for (const Staged* st : {&byWindow, &byCommand}) writeFile(st->root / "sim/Aircraft/Kin/panel/panel.cfg", lines);
    const fs::path other = byCommand.root / "sim/Aircraft/Kin/panel/panel.cfg";
    const CommandResult edit = runBench("edit " + byCommand.target.string() + " --import-window " + other.string() + ":01");
    ASSERT_EQ(edit.status, 0) << edit.output;
    const std::vector<std::string> said = warnings(edit.output);
    ASSERT_FALSE(said.empty()) << edit.output;
    EXPECT_NE(said[0].find(": --import-window Aircraft/Kin/panel/panel.cfg:01: lines "), std::string::npos) << said[0];
    EXPECT_NE(said[0].find(" (3 lines): there is no Radio.gau in the simulator's Gauges folder or the panel folder; the "
                           "lines are copied all the same"),
              std::string::npos)
        << said[0];
    const std::string folder = "panel.cfg: the other panels are named from the simulator's folder, ";
    EXPECT_NE(edit.output.find(folder + (byCommand.root / "sim").string() + "\n" + said[0] + "\n"), std::string::npos)
        << edit.output;

    Window w(byWindow.target);
    ASSERT_TRUE(w.s.importWindow((byWindow.root / "sim/Aircraft/Kin/panel/panel.cfg").string().c_str(), 1))
        << w.s.failure();
    EXPECT_NE(w.log.find(folder + (byWindow.root / "sim").string() + "\n" + said[0] + "\n"), std::string::npos)
        << w.log;
}

// A refusal changes nothing: no edit, no file, its sentence logged; the
// same for the list where it is read.
TEST(WindowImport, ARefusedImportChangesNothing) {
    const Staged st("refused");
    std::ofstream(st.root / "damaged.cfg", std::ios::binary) << std::string("\xFF\xFE[\0W\0", 6);
    {
        std::ofstream f(st.root / "full.cfg", std::ios::binary);
        for (int i = 0; i < 32; ++i) f << "[Window" << (i < 10 ? "0" : "") << i << "]\r\nsize_mm=10,10\r\n";
    }
    struct Case {
        const char* what;
        fs::path other;
        int number;
        fs::path target;
        const char* said;
    };
    const Case cases[] = {
        {"the other file damaged", st.root / "damaged.cfg", 0, st.target, "damaged.cfg"},
        {"no such file", st.root / "missing.cfg", 0, st.target, ": there is no such file"},
        {"no such window", st.other, 7, st.target, " has no window 07 (it has 2 windows)"},
        {"the target itself", st.target, 0, st.target, " is the panel being edited"},
        {"32 windows already", st.other, 1, st.root / "full.cfg", "as many as the hosts read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = treeOf(st.root);
        Window w(c.target);
        const int windows = w.s.windowCount();
        EXPECT_FALSE(w.s.importWindow(c.other.string().c_str(), c.number));
        const std::string sentence = w.s.failure();
        EXPECT_NE(sentence.find(c.said), std::string::npos) << sentence;
        EXPECT_EQ(sentence.rfind(c.target.filename().string() + ": --import-window ", 0), 0u) << sentence;
        EXPECT_EQ(w.lastLine(), "error: " + sentence);
        EXPECT_EQ(w.caption(), c.target.filename().string());
        EXPECT_FALSE(w.s.canUndo());
        EXPECT_EQ(w.s.windowCount(), windows);
        EXPECT_TRUE(w.s.save());
        EXPECT_TRUE(treeOf(st.root) == before) << "a refused import wrote a file";
        if (c.number == 7) continue;  // the list reads the file, not a window
        Choice choice(w.pictures);
        const bool listed = w.s.importChoices(c.other.string().c_str(), choice);
        if (c.target == st.root / "full.cfg") {
            EXPECT_TRUE(listed) << "the list is the other panel's: it refuses nothing of this one";
            continue;
        }
        EXPECT_FALSE(listed);
        EXPECT_EQ(w.lastLine(), "error: " + std::string(w.s.failure()));
        EXPECT_NE(std::string(w.s.failure()).find(c.said), std::string::npos) << w.s.failure();
    }
}

// File > New panel...: the files new-panel writes, its lines in the log, and
// the panel to open; a refusal is new-panel's sentence, logged, nothing written.
TEST(WindowNewPanel, WritesWhatNewPanelWrites) {
    const fs::path root = emptyFolder("gauge-import-session", "new");
    for (const char* d : {"window", "command"}) fs::create_directories(root / d);
    const std::string picture = std::string(ARTWORK_DIR) + "/panel_background.bmp";
    Collect log;
    bench::PanelFiles files;
    panel::NewPanelOpening next;
    panel::Text failure;
    ASSERT_TRUE(panel::newPanelForWindow(files, log, (root / "window").string().c_str(), picture.c_str(), nullptr,
                                         nullptr, next, failure))
        << failure.c_str();
    EXPECT_EQ(std::string(next.path), (root / "window/panel.cfg").string());
    EXPECT_EQ(next.gaugesFolder(), nullptr) << "a window started without --gauges opens the new panel with some";
    const CommandResult command = runBench("new-panel " + (root / "command").string() + " --background " + picture);
    ASSERT_EQ(command.status, 0) << command.output;
    EXPECT_TRUE(treeOf(root / "window") == treeOf(root / "command"));
    std::string expected = command.output;
    for (size_t at; (at = expected.find((root / "command").string())) != std::string::npos;)
        expected.replace(at, (root / "command").string().size(), (root / "window").string());
    EXPECT_EQ(log.text, expected);

    // Again: a panel.cfg is there already.
    const auto before = treeOf(root);
    Collect again;
    EXPECT_FALSE(panel::newPanelForWindow(files, again, (root / "window").string().c_str(), picture.c_str(), nullptr,
                                          nullptr, next, failure));
    EXPECT_NE(std::string(failure.c_str()).find(" already exists; new-panel never writes over a panel; nothing written"),
              std::string::npos);
    EXPECT_EQ(again.text, "error: " + std::string(failure.c_str()) + "\n");
    EXPECT_TRUE(treeOf(root) == before);

    // A window started with --gauges opens the panel it begins with the same gauges folder.
    fs::create_directories(root / "with-gauges");
    const std::string gauges = (root / "shared gauges").string();
    Collect third;
    ASSERT_TRUE(panel::newPanelForWindow(files, third, (root / "with-gauges").string().c_str(), picture.c_str(), nullptr,
                                         gauges.c_str(), next, failure))
        << failure.c_str();
    EXPECT_EQ(std::string(next.path), (root / "with-gauges/panel.cfg").string());
    ASSERT_NE(next.gaugesFolder(), nullptr);
    EXPECT_EQ(std::string(next.gaugesFolder()), gauges);
}

// The one record of the files edits bring along (panel/edit/pending_copies.h),
// where its rules differ from a plain copy: an entry counts only while the
// step that made it is in effect, and a save that fails takes back only the
// files it placed new, never one the folder held before.

// An import undone and then replaced by another edit: its step can never be
// redone, so the save copies none of its files, as the other edit alone.
TEST(PendingCopies, AnImportUndoneThenReplacedByAnotherEditCopiesNothing) {
    const Staged window("replaced"), command("replaced-command");
    Window w(window.target);
    ASSERT_TRUE(w.s.importWindow(window.other.string().c_str(), 1)) << w.s.failure();
    ASSERT_TRUE(w.s.undo());
    ASSERT_TRUE(w.s.retitle("Lark")) << w.s.failure();
    EXPECT_FALSE(w.s.canRedo());
    ASSERT_TRUE(w.s.save()) << w.s.failure();
    ASSERT_EQ(runBench("edit " + command.target.string() + " --title Lark").status, 0);
    auto saved = treeOf(window.root), expected = treeOf(command.root);
    EXPECT_FALSE(saved.count("sim/Gauges/Varnel_T8_MIX_copy.gau")) << "the replaced import's library was copied";
    EXPECT_FALSE(saved.count("sim/Aircraft/Example/panel/panel_background_2.bmp")) << "its background was copied";
    EXPECT_TRUE(saved == expected);
}

// A save that fails after its copies: the copy it placed new is taken back,
// but a library that came into the folder meanwhile (the same bytes, so the
// save only says it is there) stays, though the import had found none.
TEST(PendingCopies, AFailedSaveRemovesOnlyTheFilesItPlacedNew) {
    const Staged a("failed-save");
    Window w(a.target);
    ASSERT_TRUE(w.s.importWindow(a.other.string().c_str(), 1)) << w.s.failure();
    const fs::path library = a.root / "sim/Gauges/Varnel_T8_MIX_copy.gau";
    fs::copy_file(kMixture, library);  // put there by someone else before the save
    const std::string before = readFile(a.target);
    ASSERT_EQ(chmod(a.target.c_str(), 0444), 0);
    EXPECT_FALSE(w.s.save());
    chmod(a.target.c_str(), 0644);
    EXPECT_NE(std::string(w.s.failure()).find("is read-only"), std::string::npos) << w.s.failure();
    EXPECT_EQ(readFile(a.target), before);
    EXPECT_TRUE(fs::exists(library)) << "a library the folder held before the save was removed";
    EXPECT_EQ(readBytes(library.string()), readBytes(kMixture));
    EXPECT_FALSE(fs::exists(a.target.parent_path() / "panel_background_2.bmp")) << "the new copy was not taken back";
}

// install's copy goes through the same save: a panel that cannot be saved
// leaves no copy behind.
TEST(PendingCopies, InstallTakesItsCopyBackWhenThePanelCannotBeSaved) {
    const Staged a("install");
    const std::string before = readFile(a.target);
    ASSERT_EQ(chmod(a.target.c_str(), 0444), 0);
    const CommandResult r = runBench("install " + (a.other.parent_path() / "Varnel_T8_MIX_copy.gau").string() + " " +
                                     a.target.string() + " --at 1,1");
    chmod(a.target.c_str(), 0644);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("is read-only"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(a.target), before);
    EXPECT_FALSE(fs::exists(a.root / "sim/Gauges/Varnel_T8_MIX_copy.gau")) << "the copy stayed after the save failed";
}
