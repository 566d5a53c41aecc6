// Rules of the contact sheet, the import and the gallery that a fault in
// their code once broke without a test failing, each held here through what
// a builder uses: gaugebench's command lines, the edit and gauges commands
// as both hosts run them, and the window session.
#include <sstream>

#include "bench/panel_host.h"
#include "edit_support.h"
#include "failing_files.h"
#include "panel/check/gauges_command.h"
#include "session_support.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A panel to import into and another aircraft's panel to import from, where
// a simulator keeps them: SIM/Aircraft/Target/panel and SIM/Aircraft/Other/panel,
// the libraries in SIM/Gauges.
struct Aircraft {
    fs::path root, target, other;
    Aircraft(const std::string& name, const std::string& targetText, const std::string& otherText)
        : root(emptyFolder("gauge-held-rules", name)) {
        target = root / "sim/Aircraft/Target/panel/panel.cfg";
        other = root / "sim/Aircraft/Other/panel/panel.cfg";
        writeFile(target, targetText);
        writeFile(other, otherText);
        writeFile(root / "sim/Gauges/Varnel_T8_MIX.gau", readFile(kMixture));
        writeFile(root / "sim/Gauges/Ostrin.Lark_Throttle.gau", readFile(kThrottle));
    }
    CommandResult edit(const std::string& options) const { return runBench("edit " + target.string() + " " + options); }
    std::string from(int window) const { return other.string() + ":" + (window < 10 ? "0" : "") + std::to_string(window); }
    // As the warnings name it: from the simulator's folder, which they say once.
    std::string named(int window) const {
        return std::string("Aircraft/Other/panel/panel.cfg:") + (window < 10 ? "0" : "") + std::to_string(window);
    }

    // The other panel's window `window` refused by the command and by the
    // window, each in one sentence (`why`, after the other panel's path),
    // and nothing written by either.
    void expectImportRefused(int window, const std::string& why) const {
        const auto before = treeOf(root);
        const CommandResult r = edit("--import-window " + from(window));
        EXPECT_EQ(r.status, panel::kUnusableFile) << r.output;
        EXPECT_EQ(r.output, "gaugebench: panel.cfg: --import-window " + from(window) + ": " + other.string() + why +
                                "; nothing written\n");
        EXPECT_TRUE(treeOf(root) == before) << r.output;

        Window w(target);
        const int windows = w.s.windowCount();
        EXPECT_FALSE(w.s.importWindow(other.string().c_str(), window));
        EXPECT_EQ(std::string(w.s.failure()), "panel.cfg: --import-window " + from(window) + ": " + other.string() + why +
                                                  "; nothing written");
        EXPECT_EQ(w.s.windowCount(), windows);
        EXPECT_FALSE(w.s.unsaved());
        EXPECT_TRUE(w.s.save()) << w.s.failure();
        EXPECT_TRUE(treeOf(root) == before) << "the window wrote after a refused import";
    }
};

}  // namespace

// The sheet has a row for every 16 libraries and one for the rest: the faces
// past the last full row are drawn inside it, in their cells. Its size and
// its cells are worked out here from the sheet's stated measures (16 columns,
// 96-pixel faces, three caption lines, 4-pixel gaps), not by the sheet's code.
TEST(HeldRules, TheContactSheetHasARowForTheLibrariesPastTheLastFullOne) {
    const int32_t cellWidth = 96 + 4, cellHeight = 96 + 2 + 6 * 3 + 4;
    for (const int libraries : {5, 16, 17, 31, 33}) {
        SCOPED_TRACE(std::to_string(libraries) + " libraries");
        const fs::path sim = emptyFolder("gauge-held-rules", "sheet" + std::to_string(libraries));
        const std::string mixture = readFile(kMixture);
        for (int i = 0; i < libraries; ++i) writeFile(sim / "Gauges" / ("mixture_" + std::to_string(100 + i) + ".gau"), mixture);
        SheetHost host;
        const std::string simulator = sim.string(), sheet = (sim / "sheet.png").string();
        panel::GaugesRequest r;
        r.simulator = simulator.c_str();
        r.sheet = sheet.c_str();
        Collect out;
        panel::Text error;
        const int status = panel::runGauges(host, out, r, error);
        ASSERT_NE(status, panel::kUnusableFile) << error.c_str();
        const int32_t columns = libraries < 16 ? libraries : 16, rows = (libraries + 15) / 16;
        ASSERT_EQ(host.width, 4 + columns * cellWidth);
        ASSERT_EQ(host.height, 4 + rows * cellHeight);
        // Every cell, the last row's among them, holds its face: the mixture
        // lever's picture, not the sheet's grey, at the middle of its box.
        for (int i = 0; i < libraries; ++i) {
            const int32_t x = 4 + (i % 16) * cellWidth, y = 4 + (i / 16) * cellHeight;
            int face = 0;
            for (int32_t dy = 0; dy < 96; ++dy)
                for (int32_t dx = 0; dx < 96; ++dx)
                    face += host.sheet[size_t(y + dy) * size_t(host.width) + size_t(x + dx)] != panel::ContactSheet::kBackground;
            EXPECT_GT(face, 47 * 76 / 2) << "cell " << i << " holds no face";
        }
    }
}

// An import whose copy fails midway takes back only the copies it placed: a
// library that was in the folder before (the same file the import names) is
// the builder's, and stays. Each write failing in turn.
TEST(HeldRules, AnImportFailingMidwayLeavesTheLibrariesThatWereThere) {
    // The mixture lever is in SIM/Gauges already, the same file; the selector
    // beside the other panel is copied there after it.
    const std::string other = "[Window00]\r\n[Window01]\r\ngauge00=Varnel_T8_MIX, 1, 1\r\ngauge01=Varnel_T8_FSEL, 50, 1\r\n";
    int writes = 0;
    for (int n = 1; n < 20; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " failing");
        const Aircraft a("failing", "[Window00]\r\nfile=main.bmp\r\n", other);
        writeFile(a.other.parent_path() / "Varnel_T8_FSEL.gau", readFile(kSelector));
        const auto before = treeOf(a.root);
        const std::string argument = a.from(1);
        FailingFiles files(n);
        Collect out;
        panel::Text error;
        const int status = runOneEdit(files, out, a.target.string(), readFile(a.target),
                                      edit(panel::EditKind::ImportWindow, argument.c_str()), error);
        if (status == panel::kDone) {
            writes = n - 1;
            EXPECT_TRUE(fs::exists(a.root / "sim/Gauges/Varnel_T8_FSEL.gau")) << out.text;
            break;
        }
        EXPECT_EQ(status, panel::kUnusableFile) << error.c_str();
        EXPECT_EQ(readFile(a.root / "sim/Gauges/Varnel_T8_MIX.gau"), readFile(kMixture))
            << "the library that was there went with the failed import: " << error.c_str();
        EXPECT_TRUE(treeOf(a.root) == before) << error.c_str();
    }
    EXPECT_GE(writes, 2) << "the selector's copy and the panel's save each write";
}

// The simulator reads an ident as a number where it is one, so ident=7 and
// ident=07 are one window to it: an import that brings one beside the other
// is warned of, as for the same word.
TEST(HeldRules, AnImportedIdentThatIsAnotherWindowsNumberIsWarnedOf) {
    const struct {
        const char* ours;
        const char* imported;
        bool warned;
    } table[] = {
        {"07", "7", true}, {"7", "07", true}, {"007", "7", true}, {"RADIO", "radio", true},
        {"7", "70", false}, {"07", "17", false},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(std::string("ident=") + c.ours + " and ident=" + c.imported);
        const Aircraft a("idents", std::string("[Window00]\r\nident=") + c.ours + "\r\n",
                         std::string("[Window00]\r\n[Window01]\r\nident=") + c.imported + "\r\n");
        const CommandResult r = a.edit("--import-window " + a.from(1));
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string warning = "warning: panel.cfg: --import-window " + a.named(1) + ": the new window 01 has ident=" +
                                    c.imported + ", as window 00 has;";
        EXPECT_EQ(r.output.find(warning) != std::string::npos, c.warned) << r.output;
        EXPECT_EQ(r.output.find("warning:") != std::string::npos, c.warned) << r.output;
    }
}

// An earlier window removed after the import moves the imported one down a
// number: the warnings name it by the number it has in the file saved, and
// their mending command line is for that window.
TEST(HeldRules, ClashWarningsNameTheImportedWindowByItsNumberAfterARemove) {
    const Aircraft a("renumbered",
                     "[Window00]\r\nident=MAIN\r\ngauge00=Varnel_T8_MIX, 1, 1\r\n[Window01]\r\nident=RADIOS\r\n",
                     "[Window00]\r\n[Window01]\r\nident=MAIN\r\ngauge00=Varnel_T8_MIX, 5, 6\r\n");
    const CommandResult r = a.edit("--import-window " + a.from(1) + " --window 1 --remove-window");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string said = "warning: panel.cfg: --import-window " + a.named(1) + ": ";
    EXPECT_NE(r.output.find(said + "the new window 01 has ident=MAIN, as window 00 has; two windows must not share one: "
                                   "give it another with --window 01 --set ident=MAIN_2"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(said + "gauge00 of the new window 01 places Varnel_T8_MIX.gau, which window 00 places already "
                                   "(gauge00);"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("install ../../../Gauges/Varnel_T8_MIX.gau panel.cfg --window 01 --at 5,6 --as "
                            "Varnel_T8_MIX_2.gau"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("window 02"), std::string::npos) << r.output;
    const std::string saved = readFile(a.target);
    EXPECT_EQ(saved.find("RADIOS"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[Window01]\r\nident=MAIN\r\ngauge00=Varnel_T8_MIX, 5, 6"), std::string::npos) << saved;
}

// In the window, an import undone and then replaced by another edit (its
// redo gone with it) has no part in the save: none of its files is copied.
TEST(HeldRules, AnImportUndoneAndReplacedByAnotherEditCopiesNothing) {
    const Aircraft a("replaced", "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\nsize_mm=64,64\r\n",
                     "[Window00]\r\n[Window01]\r\nfile=radio.bmp\r\ngauge00=Varnel_T8_FSEL, 1, 1\r\n");
    writeFile(a.other.parent_path() / "radio.bmp", bitmap(16, 8, 8));
    writeFile(a.other.parent_path() / "Varnel_T8_FSEL.gau", readFile(kSelector));
    auto before = treeOf(a.root);
    Window w(a.target);
    ASSERT_TRUE(w.s.importWindow(a.other.string().c_str(), 1)) << w.s.failure();
    ASSERT_TRUE(w.s.undo()) << w.s.failure();
    ASSERT_TRUE(w.s.retitle("Lark")) << w.s.failure();
    EXPECT_FALSE(w.s.canRedo()) << "the import could still be redone";
    ASSERT_TRUE(w.s.save()) << w.s.failure();
    auto after = treeOf(a.root);
    const std::string cfg = "sim/Aircraft/Target/panel/panel.cfg";
    EXPECT_EQ(after[cfg + ".bak1"], before[cfg]);
    EXPECT_EQ(after[cfg], "[Window Titles]\r\nWindow00=Lark\r\n\r\n[Window00]\r\nsize_mm=64,64\r\n");
    after.erase(cfg + ".bak1");
    after.erase(cfg);
    before.erase(cfg);
    EXPECT_TRUE(after == before) << "the import's files were copied: "
                                 << (after.count("sim/Aircraft/Target/panel/radio.bmp") ? "radio.bmp " : "")
                                 << (after.count("sim/Gauges/Varnel_T8_FSEL.gau") ? "Varnel_T8_FSEL.gau" : "");
}

// A library the panel places only in a window other than 00 is placed in
// the panel all the same: the gallery marks it, and Place asks first.
TEST(HeldRules, ALibraryPlacedOnlyInALaterWindowIsMarkedPlacedAndPlaceAsks) {
    const Aircraft a("gallery",
                     "[Window00]\r\nsize_mm=200,100\r\n[Window01]\r\nsize_mm=100,100\r\ngauge00=Varnel_T8_MIX, 1, 1\r\n"
                     "[Window02]\r\nsize_mm=100,100\r\ngauge00=Varnel_T8_MIX!Varnel_T8_MIX, 10, 10\r\n",
                     "[Window00]\r\n");
    for (const int shown : {0, 1}) {
        SCOPED_TRACE("window " + std::to_string(shown) + " shown");
        Window w(a.target);
        ASSERT_TRUE(w.s.showWindow(shown)) << w.s.failure();
        auto* g = w.s.openGallery();
        ASSERT_NE(g, nullptr) << w.s.failure();
        panel::Text error, details, question;
        ASSERT_TRUE(g->setFilter("t8_mix", error)) << error.c_str();
        ASSERT_EQ(g->count(), 1);
        EXPECT_TRUE(g->placed(0));
        ASSERT_TRUE(g->details(0, details, error)) << error.c_str();
        EXPECT_NE(std::string(details.c_str()).find("; in this panel on 2 gauge lines."), std::string::npos) << details.c_str();
        EXPECT_TRUE(g->placeQuestion(0, question));
        EXPECT_EQ(std::string(question.c_str()).rfind("Varnel_T8_MIX.gau is placed in this panel already. Place a copy of it, "
                                                      "Varnel_T8_MIX_2.gau,", 0),
                  0u)
            << question.c_str();
        ASSERT_TRUE(g->setFilter("throttle", error)) << error.c_str();
        ASSERT_EQ(g->count(), 1);
        EXPECT_FALSE(g->placed(0));
        EXPECT_FALSE(g->placeQuestion(0, question));
        panel::unmake(g);
    }
}

// The panel being edited is never imported into itself, whether named as
// itself or through an alias of it: the command and the window refuse it
// with one sentence, and nothing is written.
TEST(HeldRules, AnImportOfAnAliasOfTheEditedPanelIsRefused) {
    const Aircraft a("alias", "[Window00]\r\nsize_mm=64,64\r\ngauge00=Varnel_T8_MIX, 1, 1\r\n",
                     "[fltsim]\r\nalias=Target\\panel\r\n");
    a.expectImportRefused(0, " is an alias of the panel being edited");
}

// Window NN is one of the other panel's only while it has that many: the one
// past its last is refused, by the command and the window, and the last one
// is not.
TEST(HeldRules, AnImportOfTheWindowPastTheOtherPanelsLastIsRefused) {
    const Aircraft a("past", "[Window00]\r\nsize_mm=64,64\r\n",
                     "[Window00]\r\nsize_mm=10,10\r\n[Window01]\r\nsize_mm=20,20\r\n[Window02]\r\nsize_mm=30,30\r\n");
    a.expectImportRefused(3, " has no window 03 (it has 3 windows)");
    const CommandResult last = a.edit("--import-window " + a.from(2));
    EXPECT_EQ(last.status, 0) << last.output;
    EXPECT_NE(readFile(a.target).find("[Window01]\r\nsize_mm=30,30"), std::string::npos) << readFile(a.target);
}
