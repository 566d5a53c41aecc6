// The gauges command: a simulator folder built here (libraries used, unused,
// used twice, named case aside, held by two aircraft, one that is a text
// file, one in an aircraft's own panel folder, an alias, a line naming
// nothing) listed in exact lines; the contact sheet's cells held against
// each library's still picture; the statuses; and bad folders (a library
// of 100 MB, links round in a loop or to nothing, a pipe, thousands of
// files, odd names) listed without a crash or a hang.
#include <sys/stat.h>

#include <tuple>

#include "bench/panel_host.h"
#include "edit_support.h"
#include "panel/check/gauges_command.h"
#include "panel/still/picture_file.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Listed {
    int status = 0;
    std::string output, error;
    std::vector<uint32_t> sheet;
    int32_t width = 0, height = 0;
};

template <class Host = SheetHost>
Listed gauges(const fs::path& sim, const std::string& sheet = "", const std::string& shared = "") {
    Host host;
    const std::string simulator = sim.string();
    panel::GaugesRequest r;
    r.simulator = simulator.c_str();
    r.gaugesFolder = shared.empty() ? nullptr : shared.c_str();
    r.sheet = sheet.empty() ? nullptr : sheet.c_str();
    Collect out;
    panel::Text error;
    Listed l;
    l.status = panel::runGauges(host, out, r, error);
    l.output = out.text;
    l.error = error.c_str();
    l.sheet = host.sheet;
    l.width = host.width;
    l.height = host.height;
    return l;
}

// The folder every case lists: the listing's names sort Aircraft/... before Gauges/...
fs::path simulator(const std::string& name) {
    const fs::path sim = emptyFolder("gauges-test", name);
    fs::create_directories(sim / "Gauges");
    fs::copy_file(kThrottle, sim / "Gauges/Ostrin.Lark_Throttle.gau");
    fs::copy_file(kMixture, sim / "Gauges/Varnel_T8_MIX.gau");
    fs::copy_file(kSelector, sim / "Gauges/varnel_t8_fsel.gau");  // named case aside by the lines
    fs::copy_file(fixture("two_gauges"), sim / "Gauges/two_gauges.gau");
    fs::copy_file(fixture("still_other_kinds"), sim / "Gauges/Spaced \xC3\xA9 name.gau");
    writeFile(sim / "Gauges/notes.gau", "not a library, only words\n");
    writeFile(sim / "Gauges/readme.txt", "not a .gau, not listed\n");
    writeFile(sim / "Aircraft/Lark/panel/panel.cfg",
              "[Window00]\nsize_mm=360\n"
              "gauge00=Ostrin.Lark_Throttle.gau, 16, 16\n"
              "gauge01=Varnel_T8_MIX, 128, 40, 70\n"
              "gauge02=VARNEL_T8_FSEL!Varnel_T8_FSEL, 228, 60\n"
              "gauge03=notes, 1, 1\n");
    writeFile(sim / "Aircraft/Wren/panel/panel.cfg",
              "[Window00]\nsize_mm=200\n"
              "gauge00=Own, 1, 2\n"
              "gauge01=varnel_t8_mix, 3, 4\n"
              "gauge02=Varnel_T8_MIZ, 5, 6\n");
    fs::copy_file(fixture("still_deep"), sim / "Aircraft/Wren/panel/Own.gau");
    writeFile(sim / "Aircraft/Copy/panel/panel.cfg", "[fltsim]\nalias=Lark\\panel\n");
    fs::create_directories(sim / "Aircraft/Bare");  // no panel folder
    return sim;
}

const char* const kStill = "; our hosts run it, and show it still where it cannot run";

// A path as the listing and the import's warnings name it: from the
// simulator's folder when it lies there ('/' between folders, a trailing
// separator or a root's kept one aside), whole otherwise.
TEST(Gauges, APathIsNamedFromTheSimulatorsFolder) {
    const struct {
        const char *simulator, *path, *shown;
        bool inside;
    } cases[] = {
        {"/fs/sim", "/fs/sim/Aircraft/Lark/panel/panel.cfg", "Aircraft/Lark/panel/panel.cfg", true},
        {"/fs/sim/", "/fs/sim/Gauges", "Gauges", true},
        {"/fs/SIM", "/fs/sim/Gauges", "Gauges", true},
        {"C:\\FS98\\", "c:\\fs98\\Aircraft\\Lark", "Aircraft/Lark", true},
        {"C:\\", "C:\\FS98\\Gauges", "FS98/Gauges", true},
        {"/", "/fs/Gauges", "fs/Gauges", true},
        {"/fs/sim", "/fs/simulator/Gauges", "/fs/simulator/Gauges", false},
        {"/fs/sim", "/fs/sim", "/fs/sim", false},
    };
    for (const auto& c : cases) {
        char shown[panel::kJoinedPathChars] = {};
        EXPECT_EQ(panel::shownPath(c.simulator, c.path, shown, sizeof shown), c.inside) << c.simulator << " " << c.path;
        EXPECT_STREQ(shown, c.shown) << c.simulator << " " << c.path;
    }
}

TEST(Gauges, ListsEveryLibraryWithTheLinesThatMeanIt) {
    const fs::path sim = simulator("listing");
    const Listed l = gauges(sim);
    const std::string expected =
        std::string(
            "Aircraft/Wren/panel/Own.gau: the gauge \"fixture\", its size not known without running it; our "
            "hosts run it, and box it where it cannot run (no still picture: the element tree is more than 8 "
            "lists deep)\n"
            "  Aircraft/Wren/panel/panel.cfg:3: gauge00=Own, 1, 2\n"
            "Gauges/notes.gau: is not a gauge library the hosts can read a gauge name from\n"
            "  Aircraft/Lark/panel/panel.cfg:6: gauge03=notes, 1, 1 (the panel of "
            "Aircraft/Copy/panel/panel.cfg, an alias)\n"
            "  Aircraft/Lark/panel/panel.cfg:6: gauge03=notes, 1, 1\n"
            "Gauges/Ostrin.Lark_Throttle.gau: the gauge \"Ostrin.Lark_Throttle.gau\", 91x167") +
        kStill +
        "\n"
        "  Aircraft/Lark/panel/panel.cfg:3: gauge00=Ostrin.Lark_Throttle.gau, 16, 16 (the panel of "
        "Aircraft/Copy/panel/panel.cfg, an alias)\n"
        "  Aircraft/Lark/panel/panel.cfg:3: gauge00=Ostrin.Lark_Throttle.gau, 16, 16\n"
        "Gauges/Spaced \xC3\xA9 name.gau: the gauge \"fixture\", 91x167" +
        kStill +
        " (2 elements of other kinds left out)\n"
        "  used by no panel\n"
        "Gauges/two_gauges.gau: the gauges \"Twin_Left\" and \"Twin_Right\", 91x167" +
        kStill +
        "\n"
        "  used by no panel\n"
        "Gauges/varnel_t8_fsel.gau: the gauge \"Varnel_T8_FSEL\", 100x92" +
        kStill +
        "\n"
        "  Aircraft/Lark/panel/panel.cfg:5: gauge02=VARNEL_T8_FSEL!Varnel_T8_FSEL, 228, 60 (the panel of "
        "Aircraft/Copy/panel/panel.cfg, an alias)\n"
        "  Aircraft/Lark/panel/panel.cfg:5: gauge02=VARNEL_T8_FSEL!Varnel_T8_FSEL, 228, 60\n"
        "Gauges/Varnel_T8_MIX.gau: the gauge \"Varnel_T8_MIX\", 47x76" +
        kStill +
        "\n"
        "  Aircraft/Lark/panel/panel.cfg:4: gauge01=Varnel_T8_MIX, 128, 40, 70 (the panel of "
        "Aircraft/Copy/panel/panel.cfg, an alias)\n"
        "  Aircraft/Lark/panel/panel.cfg:4: gauge01=Varnel_T8_MIX, 128, 40, 70\n"
        "  Aircraft/Wren/panel/panel.cfg:4: gauge01=varnel_t8_mix, 3, 4\n"
        "Aircraft/Wren/panel/panel.cfg:5: gauge02: there is no Varnel_T8_MIZ.gau, nor a library whose gauge is "
        "named \"Varnel_T8_MIZ\", in the simulator's Gauges folder or the panel folder; the simulator leaves the "
        "gauge out; the nearest name there is Varnel_T8_MIX.gau (in the simulator's Gauges folder)\n"
        "7 libraries, 4 aircraft; 1 gauge line means no library\n";
    EXPECT_EQ(l.output, expected);
    EXPECT_EQ(l.status, panel::kFindings);
}

// Each cell of the sheet holds its library's still picture, scaled by the
// stretching rule into the box the sheet gives it; a library without one is
// a magenta outline.
TEST(Gauges, TheSheetHoldsEveryStillFaceInTheListingsOrder) {
    const fs::path sim = simulator("sheet");
    const fs::path png = temporary("gauges-test-sheet", ".png");
    const Listed l = gauges(sim, png.string());
    ASSERT_EQ(l.status, panel::kFindings) << l.error;
    ASSERT_TRUE(fs::exists(png));
    EXPECT_EQ(readFile(png).substr(1, 3), "PNG");
    const std::vector<std::pair<fs::path, bool>> order = {
        {sim / "Aircraft/Wren/panel/Own.gau", false},    {sim / "Gauges/notes.gau", false},
        {sim / "Gauges/Ostrin.Lark_Throttle.gau", true}, {sim / "Gauges/Spaced \xC3\xA9 name.gau", true},
        {sim / "Gauges/two_gauges.gau", true},           {sim / "Gauges/varnel_t8_fsel.gau", true},
        {sim / "Gauges/Varnel_T8_MIX.gau", true}};
    panel::ContactSheet layout;
    ASSERT_TRUE(layout.make(int(order.size())));
    ASSERT_EQ(l.width, layout.width);
    ASSERT_EQ(l.height, layout.height);
    auto at = [&](int32_t x, int32_t y) { return l.sheet[size_t(y) * size_t(l.width) + size_t(x)]; };
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i].first.filename().string());
        const panel::PanelRect box = layout.faceBox(int(i));
        if (!order[i].second) {
            for (int32_t k = 0; k < box.width; ++k) {
                EXPECT_EQ(at(box.x + k, box.y), panel::kBoxColour);
                EXPECT_EQ(at(box.x + k, box.y + box.height - 1), panel::kBoxColour);
                EXPECT_EQ(at(box.x, box.y + k), panel::kBoxColour);
            }
            continue;
        }
        const auto bytes = readBytes(order[i].first.string());
        panel::StillPicture still;
        int leftOut = 0;
        panel::Text why;
        ASSERT_TRUE(panel::stillPictureOf(bytes.data(), bytes.size(), still, leftOut, why)) << why.c_str();
        const panel::PanelRect place = layout.facePlace(int(i), still.width, still.height);
        EXPECT_LE(place.width, panel::ContactSheet::kFace);
        EXPECT_LE(place.height, panel::ContactSheet::kFace);
        int differ = 0;
        for (int32_t y = 0; y < place.height; ++y)
            for (int32_t x = 0; x < place.width; ++x)
                differ += at(place.x + x, place.y + y) != (still.at(panel::sourcePixel(x, place.width, still.width),
                                                                    panel::sourcePixel(y, place.height, still.height)) &
                                                           0xFFFFFF);
        EXPECT_EQ(differ, 0);
        // Something is written under it: the caption.
        const panel::PanelRect caption = layout.captionBox(int(i));
        int lit = 0;
        for (int32_t y = caption.y; y < caption.y + caption.height; ++y)
            for (int32_t x = caption.x; x < caption.x + caption.width; ++x) lit += at(x, y) == 0xFFFFFF;
        EXPECT_GT(lit, 20);
    }
}

TEST(Gauges, Statuses) {
    const fs::path sim = simulator("statuses");
    // Every line meaning a library: 0.
    writeFile(sim / "Aircraft/Wren/panel/panel.cfg", "[Window00]\ngauge00=Own, 1, 2\n");
    // An aircraft's panel folder and file named as Windows finds them, case aside.
    writeFile(sim / "Aircraft/Finch/PANEL/Panel.CFG", "[Window00]\ngauge00=Varnel_T8_MIX, 1, 1\n");
    const Listed done = gauges(sim);
    EXPECT_EQ(done.status, panel::kDone) << done.output;
    EXPECT_NE(done.output.find("\n  Aircraft/Finch/PANEL/Panel.CFG:2: gauge00=Varnel_T8_MIX, 1, 1\n"),
              std::string::npos)
        << done.output;
    EXPECT_NE(done.output.find("; 0 gauge lines mean no library\n"), std::string::npos);
    // No such folder: 2, one sentence.
    const Listed missing = gauges(sim / "nowhere");
    EXPECT_EQ(missing.status, panel::kUnusableFile);
    EXPECT_EQ(missing.error, (sim / "nowhere").string() + ": cannot be listed as a folder; nothing listed");
    EXPECT_EQ(missing.output, "");
    // A sheet that cannot be written: 2, after the listing.
    const Listed unsaved = gauges(sim, (sim / "no/such/folder/sheet.png").string());
    EXPECT_EQ(unsaved.status, panel::kUnusableFile);
    EXPECT_EQ(unsaved.error.find((sim / "no/such/folder/sheet.png").string() + ": the sheet cannot be saved ("), 0u)
        << unsaved.error;
    // --gauges names the shared folder instead of SIMFOLDER/Gauges, and the lines are looked for there alone.
    const fs::path shared = emptyFolder("gauges-test", "shared");
    fs::copy_file(kMixture, shared / "Varnel_T8_MIX.gau");
    const Listed given = gauges(sim, "", shared.string());
    EXPECT_NE(given.output.find(shared.string() + "/Varnel_T8_MIX.gau: the gauge \"Varnel_T8_MIX\""), std::string::npos)
        << given.output;
    EXPECT_EQ(given.output.find("Gauges/Ostrin"), std::string::npos);
    EXPECT_EQ(given.status, panel::kFindings);
    const Listed noShared = gauges(sim, "", (sim / "nowhere").string());
    EXPECT_EQ(noShared.status, panel::kUnusableFile);
    // The command line's status is the listing's.
    EXPECT_EQ(std::system((std::string(GAUGEBENCH) + " gauges '" + sim.string() + "' > /dev/null").c_str()) >> 8,
              panel::kDone);
}

// Bad files each get one sentence on their line and the rest is listed:
// nothing read whole that is longer than a library may be, no pipe read, no
// link followed round.
TEST(Gauges, BadFilesAndFoldersAreNamedAndTheRestListed) {
    const fs::path sim = simulator("bad");
    {
        std::ofstream big(sim / "Gauges/huge.gau", std::ios::binary);
        big.seekp((100 << 20) - 1);
        big.put('\0');
    }
    fs::create_directory_symlink("..", sim / "Gauges/round");
    fs::create_directory_symlink("../Aircraft", sim / "Aircraft/Loop");
    fs::create_symlink("nowhere.gau", sim / "Gauges/gone.gau");
    fs::create_symlink("self.gau", sim / "Gauges/self.gau");
    ASSERT_EQ(mkfifo((sim / "Gauges/pipe.gau").c_str(), 0644), 0);
    for (int i = 0; i < 2000; ++i) writeFile(sim / "Gauges/many" / ("x" + std::to_string(i) + ".gau"), "x");
    fs::copy_file(kMixture, sim / "Gauges/many/Varnel_T8_MIX.gau");
    const Listed l = gauges(sim, temporary("gauges-test-bad", ".png").string());
    EXPECT_EQ(l.status, panel::kFindings) << l.error;
    auto has = [&](const std::string& line) {
        EXPECT_NE(l.output.find(line + "\n"), std::string::npos) << line << "\n" << l.output;
    };
    has("Gauges/huge.gau: is 104857600 bytes, more than the 16 MiB our hosts read of a gauge library; it is not read");
    has("Gauges/gone.gau: cannot be read (there is no such file)");
    EXPECT_NE(l.output.find("Gauges/self.gau: cannot be read ("), std::string::npos);
    EXPECT_EQ(l.output.find("pipe.gau"), std::string::npos);
    EXPECT_EQ(l.output.find("/many/"), std::string::npos);  // the walk's depth is fixed: no folder inside Gauges
    // The link back into Aircraft is one more aircraft, without a panel folder: never followed round.
    EXPECT_NE(l.output.find("10 libraries, 5 aircraft;"), std::string::npos) << l.output;

    // Thousands of files, none a library: each named, all listed.
    const fs::path crowd = emptyFolder("gauges-test", "crowd");
    for (int i = 0; i < 3000; ++i) writeFile(crowd / "Gauges" / ("n" + std::to_string(i) + ".gau"), "words");
    const Listed many = gauges(crowd);
    EXPECT_EQ(many.status, panel::kDone);
    EXPECT_NE(many.output.find("3000 libraries, 0 aircraft; 0 gauge lines mean no library\n"), std::string::npos);
    EXPECT_NE(many.output.find("Gauges/n2999.gau: is not a gauge library the hosts can read a gauge name from\n"),
              std::string::npos);
}

// What a gallery of one panel's libraries reads: the folders the panel's
// lines are looked for in, each library's facts and face.
TEST(Gauges, AShelfHoldsTheLibrariesAPanelCanReach) {
    const fs::path sim = simulator("shelf");
    const std::string cfg = (sim / "Aircraft/Wren/panel/panel.cfg").string();
    bench::PanelHost host;
    panel::GaugeShelf shelf;
    panel::Text error;
    ASSERT_TRUE(panel::shelfOfPanel(host, cfg.c_str(), nullptr, shelf, error)) << error.c_str();
    std::vector<std::string> names;
    for (int i = 0; i < shelf.count(); ++i)
        names.push_back(fs::path(shelf.at(shelf.ordered(i)).path).filename().string());
    const std::vector<std::string> expected = {
        "Own.gau",        "notes.gau",          "Ostrin.Lark_Throttle.gau", "Spaced \xC3\xA9 name.gau",
        "two_gauges.gau", "varnel_t8_fsel.gau", "Varnel_T8_MIX.gau"};
    EXPECT_EQ(names, expected);
    ASSERT_EQ(shelf.folderCount(), 2);
    EXPECT_EQ(shelf.folder(0).path, (sim / "Gauges").string());
    const int mix = shelf.find((sim / "Gauges/Varnel_T8_MIX.gau").string().c_str());
    ASSERT_GE(mix, 0);
    panel::StillPicture face;
    ASSERT_TRUE(panel::readShelfLibrary(host, shelf.at(mix), &face, error)) << error.c_str();
    EXPECT_EQ(shelf.at(mix).state, panel::ShelfLibrary::State::Gauge);
    EXPECT_STREQ(shelf.at(mix).names.at[0], "Varnel_T8_MIX");
    EXPECT_EQ(face.width, 47);
    EXPECT_EQ(face.height, 76);
}

// A panel file whose lines cannot be listed: one sentence each, in the
// words of the rule that refuses it, and the rest listed.
TEST(Gauges, PanelsThatCannotBeListedAreNamed) {
    struct Case {
        const char* aircraft;
        std::string text, said;  // the sentence, paths from the simulator folder
    };
    const std::vector<Case> cases = {
        {"Big", std::string(2000000, ' '),
         "Aircraft/Big/panel/panel.cfg: is 2000000 bytes, over the 1 MiB our hosts read; its gauge lines are not "
         "listed"},
        {"Gone", "[fltsim]\nalias=Nowhere\\panel\n",
         "Aircraft/Gone/panel/panel.cfg is an alias of Aircraft/Nowhere/panel/panel.cfg, which cannot be read (there "
         "is no such file); the simulator shows no panel from it"},
        {"Loop", "[fltsim]\nalias=Loop\\panel\n",
         "Aircraft/Loop/panel/panel.cfg: its alias names Aircraft/Loop/panel/panel.cfg, a file these aliases have "
         "led through already: they go round in a loop, and the simulator shows no panel from them"},
        {"Words", "just words\n",
         "Aircraft/Words/panel/panel.cfg: has no [Window00] section, so it describes no panel; its gauge lines are "
         "not listed"},
    };
    const fs::path sim = emptyFolder("gauges-test", "panels");
    fs::create_directories(sim / "Gauges");
    fs::copy_file(kMixture, sim / "Gauges/Varnel_T8_MIX.gau");
    for (const Case& c : cases) writeFile(sim / "Aircraft" / c.aircraft / "panel/panel.cfg", c.text);
    writeFile(sim / "Aircraft/Zed/panel/panel.cfg", "[Window00]\ngauge00=Varnel_T8_MIX, 1, 1\n");
    const Listed l = gauges(sim);
    std::string said = l.output;
    for (size_t at; (at = said.find(sim.string() + "/")) != std::string::npos;) said.erase(at, sim.string().size() + 1);
    std::string expected = "Gauges/Varnel_T8_MIX.gau: the gauge \"Varnel_T8_MIX\", 47x76" + std::string(kStill) +
                           "\n  Aircraft/Zed/panel/panel.cfg:2: gauge00=Varnel_T8_MIX, 1, 1\n";
    for (const Case& c : cases) expected += c.said + "\n";
    EXPECT_EQ(said, expected + "1 library, 5 aircraft; 0 gauge lines mean no library\n");
    EXPECT_EQ(l.status, panel::kDone);
}

// A folder the host cannot list (as an unreadable one): named, the rest listed.
struct LockedHost : SheetHost {
    static inline std::string locked;
    template <class F>
    bool forEachEntry(const char* folder, F f) {
        return locked != folder && SheetHost::forEachEntry(folder, f);
    }
};

TEST(Gauges, AFolderThatCannotBeListedIsNamed) {
    const fs::path sim = simulator("locked");
    LockedHost::locked = (sim / "Aircraft/Wren/panel").string();
    const Listed l = gauges<LockedHost>(sim);
    EXPECT_NE(l.output.find("Aircraft/Wren/panel: cannot be listed; its libraries and panel are left out\n"),
              std::string::npos)
        << l.output;
    EXPECT_EQ(l.output.find("Own.gau"), std::string::npos);
    EXPECT_NE(l.output.find("6 libraries, 4 aircraft;"), std::string::npos) << l.output;
    LockedHost::locked = (sim / "Gauges").string();
    const Listed shared = gauges<LockedHost>(sim);
    EXPECT_NE(shared.output.find("Gauges: cannot be listed; its libraries are left out\n"), std::string::npos)
        << shared.output;
    LockedHost::locked = sim.string();
    const Listed whole = gauges<LockedHost>(sim);
    EXPECT_EQ(whole.status, panel::kUnusableFile);
    EXPECT_EQ(whole.output, "");
    LockedHost::locked.clear();
}

}  // namespace

namespace {

// A 32-bit top-down BMP's pixels, or empty when it is not one.
std::vector<uint32_t> bmpPixels(const std::vector<uint8_t>& b, int32_t& width, int32_t& height) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || panel::little16(b.data(), 28) != 32) return {};
    width = int32_t(panel::little32(b.data(), 18));
    height = -int32_t(panel::little32(b.data(), 22));
    const size_t at = panel::little32(b.data(), 10);
    if (width <= 0 || height <= 0 || b.size() < at + size_t(width) * size_t(height) * 4) return {};
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (size_t i = 0; i < out.size(); ++i) out[i] = panel::little32(b.data(), at + 4 * i) & 0xFFFFFF;
    return out;
}

}  // namespace

// The sheet's format is its name's, case aside: .png a PNG, .bmp a BMP, each
// holding the sheet's pixels as a reader reads them; any other name refused
// before anything is listed, nothing written.
TEST(Gauges, TheSheetsFormatIsItsName) {
    const fs::path sim = simulator("sheet-format");
    const struct {
        const char* name;
        bool png;
    } written[] = {{"sheet.png", true}, {"SHEET.PNG", true}, {"sheet.bmp", false}, {"Sheet.Bmp", false}};
    for (const auto& w : written) {
        SCOPED_TRACE(w.name);
        const fs::path file = emptyFolder("gauges-test", "sheet-format-out") / w.name;
        const Listed l = gauges(sim, file.string());
        ASSERT_EQ(l.status, panel::kFindings) << l.error;
        const auto bytes = readBytes(file.string());
        int32_t width = 0, height = 0;
        const auto pixels = w.png ? pngPixels(bytes, width, height) : bmpPixels(bytes, width, height);
        EXPECT_EQ(width, l.width);
        EXPECT_EQ(height, l.height);
        EXPECT_TRUE(pixels == l.sheet) << "the file's pixels differ from the sheet's";
    }
    for (const char* refused : {"sheet.jpg", "sheet", "sheet.png.txt", "sheet.gif"}) {
        SCOPED_TRACE(refused);
        const fs::path out = emptyFolder("gauges-test", "sheet-refused");
        const fs::path file = out / refused;
        const Listed l = gauges(sim, file.string());
        EXPECT_EQ(l.status, panel::kUnusableFile);
        EXPECT_EQ(l.error, file.string() + ": a contact sheet is a .png or a .bmp file, by its name's ending; nothing "
                                           "written");
        EXPECT_EQ(l.output, "");
        EXPECT_TRUE(fs::is_empty(out));
    }
}

// gaugehost writes a PNG without a compression library: stored deflate
// blocks, read by libpng as the canvas, at zoom 1 and 2, across more than one
// block.
TEST(Gauges, AStoredPngIsReadAsItsPixels) {
    for (const auto& [w, h, zoom] : {std::tuple{3, 2, 1}, {300, 100, 1}, {150, 80, 2}, {1, 1, 3}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " zoom " + std::to_string(zoom));
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
        panel::Canvas c;
        c.pixels = pixels.data();
        c.width = w;
        c.height = h;
        size_t size = 0;
        uint8_t* bytes = panel::pictureFileBytes(c, zoom, panel::PictureFormat::Png, size);
        ASSERT_NE(bytes, nullptr);
        const std::vector<uint8_t> file(bytes, bytes + size);
        panel::releaseMemory(bytes);
        int32_t rw = 0, rh = 0;
        const auto read = pngPixels(file, rw, rh);
        ASSERT_EQ(rw, w * zoom);
        ASSERT_EQ(rh, h * zoom);
        int differ = 0;
        for (int32_t y = 0; y < rh; ++y)
            for (int32_t x = 0; x < rw; ++x)
                differ += read[size_t(y) * size_t(rw) + size_t(x)] != pixels[size_t(y / zoom) * size_t(w) + size_t(x / zoom)];
        EXPECT_EQ(differ, 0);
    }
}

// The simulator's folders found as Windows finds them, case aside: a
// lower-case gauges/ and aircraft/ with a PANEL/Panel.CFG are the Gauges and
// Aircraft folders for the listing, check and panel alike; a folder with
// neither is refused in one sentence, status 2, naming the parent when it
// looks like a Gauges folder itself.
TEST(Gauges, TheSimulatorsFoldersAreFoundCaseAside) {
    const fs::path sim = emptyFolder("gauges-test", "lower-case");
    fs::create_directories(sim / "gauges");
    fs::copy_file(kMixture, sim / "gauges/Varnel_T8_MIX.gau");
    const fs::path cfg = sim / "aircraft/Lark/PANEL/Panel.CFG";
    writeFile(cfg, "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\nsize_mm=100\r\ngauge00=Varnel_T8_MIX, 1, 1\r\n");
    const Listed l = gauges(sim);
    EXPECT_EQ(l.status, panel::kDone) << l.error;
    EXPECT_NE(l.output.find("gauges/Varnel_T8_MIX.gau: the gauge \"Varnel_T8_MIX\""), std::string::npos) << l.output;
    EXPECT_NE(l.output.find("\n  aircraft/Lark/PANEL/Panel.CFG:6: gauge00=Varnel_T8_MIX, 1, 1\n"), std::string::npos)
        << l.output;
    CommandResult r = runBench("check " + cfg.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "nothing found\n");
    r = runBench("panel " + cfg.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Varnel_T8_MIX.gau in the simulator's Gauges folder"), std::string::npos) << r.output;

    // Not a simulator folder: one sentence, status 2, nothing listed.
    const struct {
        fs::path dir;
        std::string says;
    } refused[] = {
        {sim / "aircraft/Lark", (sim / "aircraft/Lark").string() +
                                    ": holds neither a Gauges nor an Aircraft folder, so it is no simulator folder; "
                                    "nothing listed"},
        {sim / "gauges", (sim / "gauges").string() +
                             ": holds neither a Gauges nor an Aircraft folder, so it is no simulator folder; it looks "
                             "like a Gauges folder: list its simulator folder, " + sim.string() + "; nothing listed"},
    };
    for (const auto& t : refused) {
        const Listed no = gauges(t.dir);
        EXPECT_EQ(no.status, panel::kUnusableFile);
        EXPECT_EQ(no.error, t.says);
        EXPECT_EQ(no.output, "");
        EXPECT_EQ(runBench("gauges " + t.dir.string()).status, panel::kUnusableFile);
    }
}

// A library a line would find in two places, the Gauges folder first: the
// line is listed under each copy, and the copy never loaded says which one is.
TEST(Gauges, ALineIsListedUnderEachCopyItWouldFind) {
    const fs::path sim = emptyFolder("gauges-test", "two-copies");
    fs::create_directories(sim / "Gauges");
    fs::copy_file(kMixture, sim / "Gauges/Varnel_T8_MIX.gau");
    fs::create_directories(sim / "Aircraft/Lark/panel");
    fs::copy_file(kMixture, sim / "Aircraft/Lark/panel/varnel_t8_mix.GAU");
    writeFile(sim / "Aircraft/Lark/panel/panel.cfg", "[Window00]\ngauge00=Varnel_T8_MIX,\t1, 1 // lever\n");
    const Listed l = gauges(sim);
    EXPECT_EQ(l.status, panel::kDone) << l.error;
    EXPECT_NE(l.output.find("Aircraft/Lark/panel/varnel_t8_mix.GAU: the gauge \"Varnel_T8_MIX\", 47x76" +
                            std::string(kStill) +
                            "\n  Aircraft/Lark/panel/panel.cfg:2: gauge00=Varnel_T8_MIX,\t1, 1 // lever (not loaded: the "
                            "line loads Gauges/Varnel_T8_MIX.gau, found first)\n"),
              std::string::npos)
        << l.output;
    EXPECT_NE(l.output.find("Gauges/Varnel_T8_MIX.gau: the gauge \"Varnel_T8_MIX\", 47x76" + std::string(kStill) +
                            "\n  Aircraft/Lark/panel/panel.cfg:2: gauge00=Varnel_T8_MIX,\t1, 1 // lever\n"),
              std::string::npos)
        << l.output;
    EXPECT_EQ(l.output.find("used by no panel"), std::string::npos) << l.output;
}

// The lines of one panel that mean no library in the same words are one
// line of the listing naming them all, and the count counts these findings
// (and says how many lines they name), as check counts its groups.
TEST(Gauges, LinesThatMeanNoLibraryInTheSameWordsAreOneLine) {
    const fs::path sim = emptyFolder("gauges-test", "grouped");
    fs::create_directories(sim / "Gauges");
    std::string panel = "[Window00]\r\n";
    for (int i = 0; i < 4; ++i) panel += "gauge0" + std::to_string(i) + "=Radio!Stack, " + std::to_string(i) + ", 1\r\n";
    panel += "gauge04=Other!Box, 9, 9\r\ngauge05=Radio!Stack, 5, 1\r\n";
    writeFile(sim / "Aircraft/Lark/panel/panel.cfg", panel);
    const Listed l = gauges(sim);
    EXPECT_EQ(l.status, panel::kFindings);
    const std::string folders = " in the simulator's Gauges folder or the panel folder; the simulator leaves the gauge out\n";
    EXPECT_EQ(l.output, "Aircraft/Lark/panel/panel.cfg:2: lines 2-5, 7 (5 lines): there is no Radio.gau" + folders +
                            "Aircraft/Lark/panel/panel.cfg:6: gauge04: there is no Other.gau" + folders +
                            "0 libraries, 1 aircraft; 2 findings: 6 gauge lines mean no library\n");
}
