// The one record of the files edits bring along (panel/edit/pending_copies.h),
// held where its rules differ from a plain copy: an entry counts only while
// the step that made it is in effect, and a save that fails takes back only
// the files it placed new, never one the folder held before.
#include "bench/panel_host.h"
#include "panel/session/window_session.h"
#include "test_support.h"

#include <sys/stat.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using Session = panel::WindowSession<bench::PanelHost, bench::BatchHost, bench::PanelHost>;

// The example where a simulator keeps it, and another aircraft whose window
// 01 brings a background of the example's picture's name (other bytes) and a
// library beside its panel.
struct Aircraft {
    fs::path root, target, other;
    explicit Aircraft(const std::string& name) : root(emptyFolder("gauge-pending-copies", name)) {
        const fs::path panelDir = root / "sim/Aircraft/Example/panel", from = root / "sim/Aircraft/Radio/panel";
        for (const fs::path& d : {panelDir, root / "sim/Gauges", from}) fs::create_directories(d);
        fs::copy_file(std::string(EXAMPLE_PANEL_DIR) + "/panel.cfg", panelDir / "panel.cfg");
        fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", panelDir / "panel_background.bmp");
        fs::copy_file(kThrottle, root / "sim/Gauges/Ostrin.Lark_Throttle.gau");
        fs::copy_file(kSelector, root / "sim/Gauges/Varnel_T8_FSEL.gau");
        fs::copy_file(kMixture, root / "sim/Gauges/Varnel_T8_MIX.gau");
        std::ofstream(from / "panel.cfg", std::ios::binary)
            << "[Window Titles]\r\nWindow01=Radios\r\n\r\n[Window00]\r\nsize_mm=64,64\r\n\r\n[Window01]\r\n"
               "file=panel_background.bmp\r\ngauge00=Varnel_T8_MIX_copy!Varnel_T8_MIX, 1, 2\r\n";
        std::ofstream(from / "panel_background.bmp", std::ios::binary) << bitmap(16, 8, 8);
        fs::copy_file(kMixture, from / "Varnel_T8_MIX_copy.gau");
        target = panelDir / "panel.cfg";
        other = from / "panel.cfg";
    }
};

struct Window {
    std::string log;
    bench::PanelHost host{&log};
    Session s{host, host};
    explicit Window(const fs::path& cfg) {
        const std::string text = readFile(cfg);
        EXPECT_TRUE(s.open(cfg.string().c_str(), nullptr, text.data(), text.size())) << s.failure();
    }
};

}  // namespace

// An import undone and then replaced by another edit: its step can never be
// redone, so the save copies none of its files, as the other edit alone.
TEST(PendingCopies, AnImportUndoneThenReplacedByAnotherEditCopiesNothing) {
    const Aircraft window("replaced"), command("replaced-command");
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
    const Aircraft a("failed-save");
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
    const Aircraft a("install");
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
