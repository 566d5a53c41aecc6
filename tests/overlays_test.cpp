// Where the sky shows through and where clicks go: the pure-black regions of
// a background (8-connected, a palette's every black entry black), the
// panel's see-through and mouse-area overlays and their listings, check's
// finding of stray black, and the mend that repaints it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/panel_files.h"
#include "bench/panel_host.h"
#include "bench/panel_memory.h"
#include "panel/basics/black_regions.h"
#include "panel/edit/mend_black.h"
#include "panel/run/panel_command.h"
#include "panel/session/window_session.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// The fixture background, 64 x 48, filled with (200, 180, 160), bottom-up:
// an opening of 200 pixels, and islands of 63, 64 and 65 pixels (the 65 an
// 8x8 square with one pixel touching its corner), 1 and 5 pixels (two
// columns apart, not touching). At 8 bits its black is palette entries 0
// and 2, both (0, 0, 0); entry 4 (10, 12, 14) is the nearest to black.
struct Island {
    // Picture coordinates with row 0 at the top, although the file stores its rows bottom-up; the
    // rectangle covers x to x + width - 1 and y to y + height - 1.
    int x, y, width, height;
    // The palette entry written at 8 bits. The islands mix entries 0 and 2, so a search that
    // looked for one palette index instead of the colour would miss some of them; at 24 bits the
    // field has no effect on the pixels.
    uint8_t index;
};
// The expected texts below depend on these numbers: the regions add up to 200 + 63 + 64 + 65 + 1 +
// 5 = 398 pixels, those under 64 to 63 + 1 + 5 = 69, and those under 65 to 69 + 64 = 133. The
// order matters too, as the mend test takes the addresses of entries 3 and 4 to treat them as one
// region.
const Island kIslands[] = {
    {2, 2, 20, 10, 0},   // the opening, 200 pixels
    {2, 20, 9, 7, 2},    // 63
    {14, 20, 8, 8, 0},   // 64
    {26, 20, 8, 8, 2},   // 65 with the next
    {34, 28, 1, 1, 0},   // touches the square's corner
    {40, 30, 1, 1, 2},   // 1
    {42, 30, 1, 5, 0},   // 5, one column from the 1
};
// At a width of 64 a row takes 64 bytes at 8 bits and 192 at 24, both multiples of four, so the
// fixture's rows carry no padding.
constexpr int kW = 64, kH = 48;
const bench::Rgb kFill{200, 180, 160};

// Finds the rectangle that holds x, y. When none does, *index is left as it was, which lets
// fixtureBackground set the fill's entry beforehand and have it changed for black pixels alone.
bool islandAt(int x, int y, uint8_t* index = nullptr) {
    for (const Island& i : kIslands)
        if (x >= i.x && y >= i.y && x < i.x + i.width && y < i.y + i.height) {
            if (index) *index = i.index;
            return true;
        }
    return false;
}

// Where pixel x, y (top row first) lies in a bottom-up file.
size_t pixelAt(const std::string& b, int x, int y, int bits) {
    // The BMP header keeps the offset of the pixel data in the four bytes from byte 10, so the
    // same sum works with a palette in front of the pixels and without one.
    uint32_t at = 0;
    std::memcpy(&at, &b[10], 4);
    // BMP rows are padded to a multiple of four bytes; adding 3 and clearing the two low bits
    // rounds up to it.
    const size_t stride = (size_t(kW) * size_t(bits) / 8 + 3) & ~size_t(3);
    // The top row is the last one stored. For x = 2, y = 2 this is at + 192 * 45 + 6 at 24 bits
    // and at + 64 * 45 + 2 at 8 bits.
    return at + stride * size_t(kH - 1 - y) + size_t(x) * size_t(bits / 8);
}

// Takes a bitmap of the right size and depth from bitmap() and writes palette and pixels itself,
// so that both depths show the same picture: what is black through entry 0 or 2 at 8 bits is three
// zero bytes at 24.
std::string fixtureBackground(int bits) {
    std::string b = bitmap(kW, kH, bits);
    if (bits == 8) {
        // Entry 3 is a second candidate for the mend's colour. Entry 4 is lower than it in each
        // channel, so a search that settled for the first dark entry would pick 3 and fail the
        // expected sentence.
        const uint8_t palette[5][3] = {{0, 0, 0}, {200, 180, 160}, {0, 0, 0}, {20, 20, 20}, {10, 12, 14}};
        // The palette starts at byte 54, after headers of 14 and 40 bytes. An entry is stored as
        // blue, green, red and a spare byte, so 2 - c turns round the red, green, blue order of
        // the table.
        for (int i = 0; i < 5; ++i)
            for (int c = 0; c < 3; ++c) b[54 + 4 * size_t(i) + size_t(2 - c)] = char(palette[i][c]);
        b[46] = 5;  // five colours used
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The fill's palette entry, which stays when islandAt finds no island here.
            uint8_t index = 1;
            const bool black = islandAt(x, y, &index);
            const size_t at = pixelAt(b, x, y, bits);
            if (bits == 8) {
                b[at] = char(index);
            } else {
                b[at] = char(black ? 0 : kFill.b), b[at + 1] = char(black ? 0 : kFill.g), b[at + 2] = char(black ? 0 : kFill.r);
            }
        }
    return b;
}

// Takes a whole file through the steps in the order they depend on each other: the header check
// fills h, the search uses its width, height and pixel layout, and the listing follows the order
// the search gives. The last line is the total of black pixels as the search counts them.
std::string regionsOf(const std::string& file) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    panel::BitmapHeader h;
    // An empty sentence means that nothing stands against showing the picture; the contents of h
    // are relied on from here.
    EXPECT_STREQ(panel::unshowableBitmap(bytes, file.size(), file.size(), h), "");
    panel::BlackRegions regions;
    EXPECT_TRUE(regions.find(h.width, h.height, panel::BitmapBlack(bytes, h)));
    std::string all;
    regions.forEachRegion([&](const panel::BlackRegion& r) {
        panel::Text t;
        all += std::string(panel::regionWords(t, r).c_str()) + "\n";
    });
    return all + std::to_string(regions.pixels()) + " in all";
}

}  // namespace

// Regions are expected by their top row and then from left to right. The one of 65 joins a square
// of entry 2 to a pixel of entry 0 across a corner: a search through the four sides only, or one
// that told the two blacks apart, would report 64 and 1. Its box runs from 26,20 to 34,28, hence
// 9x9. The empty column 41 keeps the last two regions apart.
TEST(BlackRegions, EightConnectedWithEveryBlackPaletteEntryAndTheirBoxes) {
    const std::string expected =
        "200 pixels at 2,2 20x10\n"
        "63 pixels at 2,20 9x7\n"
        "64 pixels at 14,20 8x8\n"
        "65 pixels at 26,20 9x9\n"
        "1 pixel at 40,30 1x1\n"
        "5 pixels at 42,30 1x5\n"
        "398 in all";
    for (int bits : {8, 24}) EXPECT_EQ(regionsOf(fixtureBackground(bits)), expected) << bits << " bits";
}

// The Windows test mends and shows a copy of the fixture kept as a file.
TEST(BlackRegions, TheWindowsTestsPictureIsTheFixture) {
    // Compared inside EXPECT_TRUE, so a mismatch does not print two binary files. A change to
    // fixtureBackground or kIslands needs a new stray_black.bmp to go with it.
    EXPECT_TRUE(readFile(std::string(TESTS_DIR) + "/panels/stray_black.bmp") == fixtureBackground(8));
}

// The U starts as two separate runs in row 0 that join only in row 2, so the counts and boxes
// gathered for each have to be merged: 2 + 2 + 3 = 7 pixels. The shape at 5,0 hangs together by
// corners alone, its two top pixels meeting at 6,1. The empty row 3 parts the upper shapes from
// the lower ones, as a pixel connects to the next row at the furthest.
TEST(BlackRegions, RegionsJoinedThroughLaterRowsAreOne) {
    // A U and an N: the two arms meet only below (or above), and a diagonal staircase.
    const char* rows[] = {
        "X.X..X.X", "X.X...X.", "XXX..X..", "........", "XXX.X...", "X.X..X..", "X.X...X.",
    };
    panel::BlackRegions regions;
    // The search asks by column and then row, while the strings are indexed by row first.
    ASSERT_TRUE(regions.find(8, 7, [&](int32_t x, int32_t y) { return rows[y][x] == 'X'; }));
    std::string all;
    regions.forEachRegion([&](const panel::BlackRegion& r) {
        panel::Text t;
        all += std::string(panel::regionWords(t, r).c_str()) + "\n";
    });
    EXPECT_EQ(all, "7 pixels at 0,0 3x3\n4 pixels at 5,0 3x3\n7 pixels at 0,4 3x3\n3 pixels at 4,4 3x3\n");
}

namespace {

// What one run of mend-black leaves behind: the bytes before and after, for comparing one by one,
// and the path, from which the tests build the backup's name.
struct Mended {
    CommandResult run;
    std::string before, after;
    fs::path path;
};

// Each name gets an emptied folder, so the first backup there is back.bmp.bak1. The options are
// appended as they are and have to begin with a space.
Mended mend(const std::string& name, const std::string& bytes, const std::string& options = "") {
    const fs::path dir = emptyFolder("gauge-overlays-test", name);
    Mended m;
    m.path = dir / "back.bmp";
    m.before = bytes;
    writeFile(m.path, bytes);
    m.run = runBench("mend-black " + m.path.string() + options);
    m.after = readFile(m.path);
    return m;
}

}  // namespace

// Works out from kIslands which bytes may change and holds the whole file to that, so a mend that
// touched a header, the palette or a large opening fails as surely as one that missed an island.
TEST(MendBlack, RepaintsOnlyTheSmallIslandsPixelsAndKeepsABackup) {
    const struct {
        int bits;
        std::string options;
        // Has to agree with the options: with none given the command's own threshold applies,
        // which the expected sentences show to be 64.
        uint64_t smallerThan;
        const char* said;
    } cases[] = {
        {8, "", 64,
         "back.bmp: 69 pixels of pure black in 3 regions smaller than 64 pixels repainted with palette entry 4 (10, 12, 14)"},
        {8, " --smaller-than 65", 65,
         "back.bmp: 133 pixels of pure black in 4 regions smaller than 65 pixels repainted with palette entry 4 (10, 12, "
         "14)"},
        {24, "", 64, "back.bmp: 69 pixels of pure black in 3 regions smaller than 64 pixels repainted (8, 8, 8)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + c.options);
        // Depth and threshold make the folder names mend864, mend865 and mend2464, so no case
        // meets the backup of another.
        const Mended m = mend("mend" + std::to_string(c.bits) + std::to_string(c.smallerThan), fixtureBackground(c.bits),
                              c.options);
        ASSERT_EQ(m.run.status, 0) << m.run.output;
        EXPECT_EQ(m.run.output, std::string(c.said) + "\nsaved back.bmp; the file as it was is back.bmp.bak1\n");
        EXPECT_EQ(readFile(m.path.string() + ".bak1"), m.before);
        ASSERT_EQ(m.after.size(), m.before.size());
        // Every byte that differs is a pixel of an island smaller than the threshold, and each such pixel changed.
        std::vector<bool> mendable(m.before.size(), false);
        size_t pixels = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (!islandAt(x, y)) continue;
                const Island* of = nullptr;
                for (const Island& i : kIslands)
                    if (x >= i.x && y >= i.y && x < i.x + i.width && y < i.y + i.height) of = &i;
                // The square and the pixel at its corner are one region of 65. Judged by its own
                // rectangle the corner pixel would count as 1 and be expected to change, though
                // the mend has to leave it.
                const int region = of == &kIslands[3] || of == &kIslands[4] ? 65 : of->width * of->height;
                // The limit itself is not smaller: the island of 64 stays at a threshold of 64 and
                // is mended at 65, where the region of 65 in turn stays.
                if (uint64_t(region) >= c.smallerThan) continue;
                ++pixels;
                const size_t at = pixelAt(m.before, x, y, c.bits);
                // One byte per pixel at 8 bits, which becomes the index 4; three at 24 bits, which
                // each become 8.
                for (int k = 0; k < c.bits / 8; ++k) {
                    mendable[at + size_t(k)] = true;
                    EXPECT_EQ(uint8_t(m.after[at + size_t(k)]), c.bits == 8 ? 4 : 8) << x << "," << y;
                }
            }
        // Checks the test's own sorting of the pixels, since with nothing selected the loop above
        // would pass without having looked at a repainted pixel.
        EXPECT_EQ(pixels, c.smallerThan == 64 ? 69u : 133u);
        // This covers the headers, the palette, the fill and the regions at or above the
        // threshold.
        for (size_t i = 0; i < m.before.size(); ++i)
            if (!mendable[i]) {
                EXPECT_EQ(m.after[i], m.before[i]) << "byte " << i;
            }
    }
}

// A region has at least one pixel, so a threshold of 1 selects none although the picture has
// plenty of black. That counts as success, status 0, and uses up no backup name.
TEST(MendBlack, APictureWithNothingToMendIsLeftAlone) {
    std::string bytes = fixtureBackground(24);
    const Mended m = mend("nothing", bytes, " --smaller-than 1");
    EXPECT_EQ(m.run.status, 0);
    EXPECT_EQ(m.run.output, "back.bmp: no region of pure black smaller than 1 pixels; nothing to mend\n");
    EXPECT_EQ(m.after, m.before);
    EXPECT_FALSE(fs::exists(m.path.string() + ".bak1"));
}

TEST(MendBlack, RefusesWhatItCannotMendWithASentenceAndWritesNothing) {
    std::string sixteen = fixtureBackground(24);
    // Byte 28 is the low byte of the header's bits per pixel; the pixel data stays that of a
    // 24-bit picture.
    sixteen[28] = 16;
    std::string huge = bitmap(8, 8, 24);
    // 0x1388 is 5000, stored low byte first. The file holds pixels for a width of 8, yet the
    // sentence expected is the one about the limit, so the dimensions have to be judged before the
    // length of the file.
    huge[18] = char(0x88), huge[19] = 0x13;  // 5000 pixels wide
    std::string noNearBlack = fixtureBackground(8);
    // The first byte of an entry is its blue. At 100 it lifts entries 3 and 4 above the limit of
    // 48; of the others, 0 and 2 are black itself and 1 is the bright fill, so none is left to
    // mend with.
    for (int i : {3, 4}) noNearBlack[54 + 4 * size_t(i)] = char(100);  // no longer near black
    const struct {
        const char* name;
        std::string bytes;
        bool readOnly;
        const char* said;
    } cases[] = {
        {"damaged", fixtureBackground(8).substr(0, 600), false, "back.bmp is truncated; nothing written"},
        {"sixteen", sixteen, false, "back.bmp is not an uncompressed 8-bit or 24-bit BMP picture; nothing written"},
        {"notbmp", "GIF89a and more", false, "back.bmp is not a BMP picture; nothing written"},
        {"huge", huge, false, "back.bmp is 5000x8 pixels, larger than the hosts read (4096x4096); nothing written"},
        {"nonear", noNearBlack, false,
         "back.bmp: its palette has no colour near black but black itself (none with red, green and blue all 48 or "
         "less) to mend with; nothing written"},
        {"readonly", fixtureBackground(24), true, "back.bmp is read-only; nothing written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = emptyFolder("gauge-overlays-test", std::string("refused-") + c.name);
        const fs::path path = dir / "back.bmp";
        writeFile(path, c.bytes);
        // Set after the file is written, since writing needs the permission that this takes away.
        if (c.readOnly) fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const CommandResult r = runBench("mend-black " + path.string());
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        EXPECT_EQ(readFile(path), c.bytes);
        // The picture is the one entry in the folder: no backup and no half-written file lies
        // beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        // Gives the write permission back, so that no read-only file is left in the test folder.
        fs::permissions(path, fs::perms::owner_all);
    }
}

// Calls runMendBlack directly, so that failAllocation can choose which of its allocations fails.
// Whichever it is, the outcome has to be the same: status 2, a sentence about memory, the picture
// untouched and no backup.
TEST(MendBlack, WithoutMemoryForTheRegionsItSaysSoAndWritesNothing) {
    const fs::path dir = emptyFolder("gauge-overlays-test", "memory");
    const fs::path path = dir / "back.bmp";
    const std::string bytes = fixtureBackground(8);
    writeFile(path, bytes);
    bench::PanelFiles files;
    // A local type without a base class can stand here because the command takes the type of its
    // output as a template parameter. The lines are dropped, as the status, the error and the disk
    // are what the test looks at.
    struct Quiet {
        void line(const panel::Text&) {}
    } out;
    // The file read, the copy, the runs: each allocation in turn fails.
    for (unsigned long nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        panel::Text error;
        bench::failAllocation(nth);
        const int status = panel::runMendBlack(files, out, path.string().c_str(), panel::kStrayBlackPixels, error);
        // Lifts the planted failure before the checks, which read the file and build strings of
        // their own.
        bench::failAllocation(0);
        EXPECT_EQ(status, 2);
        EXPECT_NE(std::string(error.c_str()).find("no memory"), std::string::npos) << error.c_str();
        EXPECT_EQ(readFile(path), bytes);
        EXPECT_FALSE(fs::exists(path.string() + ".bak1"));
    }
}

namespace {

// A 200 x 120 panel of (200, 180, 160), 24 bits, with an opening of pure
// black at 10,10 60x30 and one stray black pixel at 190,110; the mixture lever
// over a third of the opening, the fuel selector, and a second mixture lever
// over the selector's right area.
constexpr int kPanelW = 200, kPanelH = 120;
// The opening has 60 * 30 = 1800 pixels. The function both paints the background and tells the
// see-through test where black lies, so picture and expectation follow one rule.
bool panelBlack(int x, int y) { return (x >= 10 && x < 70 && y >= 10 && y < 40) || (x == 190 && y == 110); }

// Puts background, panel.cfg and the two gauge libraries into one folder. Gauge00 hides x 40 to 69
// and y 20 to 39 of the opening, 600 of its 1800 pixels. Gauge02 comes after the selector in the
// file and so lies above it, which decides who gets a click where they overlap.
fs::path overlaidPanel(const std::string& name) {
    const fs::path dir = emptyFolder("gauge-overlays-test", name);
    const size_t stride = (size_t(kPanelW) * 3 + 3) & ~size_t(3);
    std::string b = bitmap(kPanelW, kPanelH, 24);
    for (int y = 0; y < kPanelH; ++y)
        for (int x = 0; x < kPanelW; ++x)
        {
            const bool black = panelBlack(x, y);
            char* p = &b[54 + stride * size_t(kPanelH - 1 - y) + 3 * size_t(x)];
            p[0] = char(black ? 0 : kFill.b), p[1] = char(black ? 0 : kFill.g), p[2] = char(black ? 0 : kFill.r);
        }
    writeFile(dir / "back.bmp", b);
    std::ofstream(dir / "panel.cfg") << "[Window00]\nfile=back.bmp\n"
                                        "gauge00=Varnel_T8_MIX, 40, 20\n"
                                        "gauge01=Varnel_T8_FSEL, 100, 0\n"
                                        "gauge02=Varnel_T8_MIX, 150, 30\n";
    for (const auto& g : {kMixture, kSelector}) fs::copy_file(g, dir / fs::path(g).filename());
    return dir;
}

// One run drawn twice: picture with the overlays asked for and plain with both switched off, so a
// difference between the two comes from an overlay.
struct Overlaid {
    int status = 0;
    std::string output;
    bench::Image plain, picture;
    std::string covered;  // the status line's words at 160,40
};

// Runs the panel command on window 00 and then draws from the runner the command has set up. The
// overlaid picture has to be drawn before overlay(false, false), after which the same runner gives
// the plain one.
Overlaid runOverlaid(const fs::path& dir, panel::Overlays overlays, bool still = false) {
    Overlaid o;
    const bench::PanelFile file((dir / "panel.cfg").string(), "");
    panel::PanelRequest r = file.request(0);
    r.still = still;
    bench::PanelHost host(&o.output);
    auto cfg = std::make_unique<panel::PanelConfig>();
    auto runner = std::make_unique<bench::PanelRunner>(host, *cfg);
    panel::Text why;
    panel::Case c;
    o.status = panel::panelCommand(*runner, host, r, c, nullptr, nullptr, 0, layout::kMousePress, 1, nullptr, why,
                                   overlays);
    // With status 2 nothing is drawn and both images stay as constructed, so they mean something
    // only with another status.
    if (o.status == 2) return o;
    o.picture = bench::PanelHost::image(runner->draw());
    panel::Text t;
    // The pixel 160,40 lies in the selector's area 1 and also under gauge02, so the overlaid panel
    // has words for it. Where no area is covered the string stays empty.
    if (panel::coveredAreaAt(*runner, 160, 40, t)) o.covered = t.c_str();
    runner->overlay(false, false);
    o.plain = bench::PanelHost::image(runner->draw());
    return o;
}

// Lists the two mixture levers, 47x76 each. The selector can be left out: its 100x92 at 100,0 end
// at row 91 and touch neither the opening nor the pixel at 190,110.
bool underGauge(int x, int y) {
    const panel::PanelRect rects[] = {{40, 20, 47, 76}, {150, 30, 47, 76}};
    for (const auto& r : rects)
        if (r.contains(x, y)) return true;
    return false;
}

}  // namespace

// The count is 1800 - 600 + 1 = 1201: the opening less the part under gauge00, plus the stray
// pixel. Gauge00 cuts away the lower right corner, so the first region is an L of 1200 pixels that
// still has the full box of 60x30.
TEST(SeeThrough, PaintsTheBackgroundsBlackNoGaugeDrawsAndListsItsRegions) {
    const Overlaid o = runOverlaid(overlaidPanel("see-through"), {.seeThrough = true});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("see-through: window 00: the outside view shows at 1201 pixels, in 2 regions (pure black of "
                            "the background that no gauge draws over, 8-connected)\n"
                            "  region 1: 1200 pixels at 10,10 60x30\n"
                            "  region 2: 1 pixel at 190,110 1x1\n"),
              std::string::npos)
        << o.output;
    int painted = 0;
    for (int y = 0; y < kPanelH; ++y)
        for (int x = 0; x < kPanelW; ++x) {
            const bool sky = panelBlack(x, y) && !underGauge(x, y);
            const uint32_t want = panel::skyAt(x, y);
            // skyAt gives the colour as 0xRRGGBB. A pixel that is not sky has to equal the plain
            // drawing, so paint that spilled over a gauge or the fill would show.
            const bench::Rgb expected = sky ? bench::Rgb{uint8_t(want >> 16), uint8_t(want >> 8), uint8_t(want)}
                                            : o.plain.at(x, y);
            painted += sky;
            // ASSERT stops at the first wrong pixel instead of reporting up to 200 * 120 = 24000
            // of them.
            ASSERT_TRUE(o.picture.at(x, y) == expected) << x << "," << y;
        }
    EXPECT_EQ(painted, 1201);
    // The checker's two named colours, its squares eight pixels.
    EXPECT_TRUE((o.picture.at(10, 10) == bench::Rgb{96, 160, 224}));
    // With squares of eight, 10,10 falls in square 1,1 and 16,10 in square 2,1: one square aside
    // the colour changes, and 16,16 in square 2,2 has the first colour again.
    EXPECT_TRUE((o.picture.at(16, 10) == bench::Rgb{160, 208, 240}));
    EXPECT_TRUE((o.picture.at(16, 16) == bench::Rgb{96, 160, 224}));
}

// Areas are listed in panel coordinates, so the selector's area at 1,1 appears at 101,1 with the
// gauge at 100,0. The 930 pixels are the overlap of area 1, x 140 to 179 and y 1 to 60, with
// gauge02, which begins at 150,30: 30 columns by 31 rows.
TEST(MouseAreas, OutlinesAndListsEveryAreaAndWhatALaterLineTakes) {
    const Overlaid o = runOverlaid(overlaidPanel("mouse-areas"), {.mouseAreas = true});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("gauge00's area 0 (40,20 45x76): press, drag; cursor 5; tooltip text 0; outlined in red\n"
                            "gauge01's area 0 (101,1 40x60): press; cursor 5; tooltip text 0; outlined in green\n"
                            "gauge01's area 1 (140,1 40x60): press; cursor 5; tooltip text 0; outlined in green\n"
                            "gauge01's area 1 (140,1 40x60): 930 of its 2400 pixels lie under gauge02, which takes "
                            "the clicks there\n"
                            "gauge02's area 0 (150,30 45x76): press, drag; cursor 5; tooltip text 0; outlined in blue\n"),
              std::string::npos)
        << o.output;
    EXPECT_EQ(o.covered, "gauge01's area 1 (140,1 40x60): 930 of its 2400 pixels lie under gauge02, which takes the "
                         "clicks there");
    // Each outline a pixel wide in its line's colour, drawn over the gauges; the inside as drawn.
    const bench::Rgb red{0xFF, 0x20, 0x20}, green{0x20, 0xE0, 0x20};
    // x 40 to 84 is the whole top edge of gauge00's area, 45 wide; the next loop follows the left
    // edge of the selector's first area, 60 high.
    for (int x = 40; x < 85; ++x) EXPECT_TRUE(o.picture.at(x, 20) == red) << x;
    for (int y = 1; y < 61; ++y) EXPECT_TRUE(o.picture.at(101, y) == green) << y;
    EXPECT_TRUE(o.picture.at(60, 50) == o.plain.at(60, 50));
    // The first pixel diagonally inside the corner at 40,20, where an outline two pixels wide
    // would show.
    EXPECT_TRUE(o.picture.at(41, 21) == o.plain.at(41, 21));
}

// The overlays' panel of the Windows test: the selector (100 x 92) drawn at
// 40 x 30, so its areas (1,1 40x60 and 40,1 40x60) are the panel pixels whose
// source pixel, by the stretching rule, falls in them: x from ceil(1*40/100)
// to ceil(41*40/100), y from ceil(1*30/92) to ceil(61*30/92), and so on.
TEST(MouseAreas, AScaledGaugesAreasAreThePixelsItsClicksReach) {
    // By that rule the first area spans 1 to 17 across and 1 to 20 down, which is 16x19 or 304
    // pixels, and the second begins at 40*40/100 = 16. The listed corners 21,9 and 36,9 thus
    // belong to a gauge placed at 20,8. Rounding to the nearest pixel would end the first area at
    // 16 instead, since 41*40/100 is 16.4.
    const fs::path dir = emptyFolder("gauge-overlays-test", "scaled-areas");
    fs::copy_file(std::string(TESTS_DIR) + "/panels/overlays_panel.cfg", dir / "panel.cfg");
    fs::copy_file(std::string(TESTS_DIR) + "/panels/stray_black.bmp", dir / "stray_black.bmp");
    for (const auto& g : {kMixture, kSelector}) fs::copy_file(g, dir / fs::path(g).filename());
    const Overlaid o = runOverlaid(dir, {.mouseAreas = true});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("gauge01's area 0 (21,9 16x19): press; cursor 5; tooltip text 0; outlined in green\n"
                            "gauge01's area 1 (36,9 16x19): press; cursor 5; tooltip text 0; outlined in green\n"
                            "gauge01's area 1 (36,9 16x19): 112 of its 304 pixels lie under gauge02, which takes the "
                            "clicks there\n"),
              std::string::npos)
        << o.output;
}

TEST(MouseAreas, AStillGaugeHasNoneAndSaysSoInOneLine) {
    const Overlaid o = runOverlaid(overlaidPanel("mouse-areas-still"), {.mouseAreas = true}, true);
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("gauge00 is still, drawn from its records and not run, so it has no registered areas\n"
                            "gauge01 is still, drawn from its records and not run, so it has no registered areas\n"
                            "gauge02 is still, drawn from its records and not run, so it has no registered areas\n"),
              std::string::npos)
        << o.output;
    // With no area to outline, the overlay has to leave the picture as it was, pixel for pixel.
    EXPECT_TRUE(o.picture.pixels == o.plain.pixels);
}

// The gauge line gives a size of 20x8, so at 12,0 the gauge hides x 12 to 21 and y 2 to 7 of the
// opening at 2,2: 10 * 6 = 60 of its 200 pixels. The threshold sorts the regions into two lists,
// each from the largest down; raising it from 64 to 65 moves the island of 64 from the openings to
// the stray ones.
TEST(StrayBlack, CheckFindsTheSmallRegionsListsTheOpeningsAndNamesAGaugeHalfOverOne) {
    const fs::path dir = emptyFolder("gauge-overlays-test", "check");
    writeFile(dir / "back.bmp", fixtureBackground(8));
    std::ofstream(dir / "panel.cfg") << "[Window Titles]\nWindow00=Main\n\n[Window00]\nfile=back.bmp\n"
                                        "gauge00=Varnel_T8_MIX, 12, 0, 20, 8\n";
    fs::copy_file(kMixture, dir / "Varnel_T8_MIX.gau");
    const struct {
        std::string options;
        // Three regions are named here even when there are more: at 65 there are four, and the
        // 1-pixel island counts in the 133 pixels without being named.
        const char* stray;
        const char* openings;
    } cases[] = {
        {"",
         "panel.cfg:5: file=back.bmp has 3 regions of pure black smaller than 64 pixels (69 pixels in all), and the "
         "outside view shows through them; the largest: 63 pixels at 2,20 9x7, 5 pixels at 42,30 1x5, 1 pixel at "
         "40,30 1x1; mend-black back.bmp repaints them a step off black",
         "panel.cfg:5: note: file=back.bmp has 3 openings of pure black, where the outside view shows: 200 pixels at "
         "2,2 20x10, 65 pixels at 26,20 9x9, 64 pixels at 14,20 8x8"},
        {" --stray-black 65",
         "panel.cfg:5: file=back.bmp has 4 regions of pure black smaller than 65 pixels (133 pixels in all), and the "
         "outside view shows through them; the largest: 64 pixels at 14,20 8x8, 63 pixels at 2,20 9x7, 5 pixels at "
         "42,30 1x5; mend-black back.bmp repaints them a step off black",
         "panel.cfg:5: note: file=back.bmp has 2 openings of pure black, where the outside view shows: 200 pixels at "
         "2,2 20x10, 65 pixels at 26,20 9x9"},
    };
    for (const auto& c : cases) {
        const CommandResult r = runBench("check " + (dir / "panel.cfg").string() + c.options);
        // Status 4 goes with findings in a panel that could be read, unlike the 2 of a refusal.
        EXPECT_EQ(r.status, 4) << r.output;
        EXPECT_NE(r.output.find(std::string(c.stray) + "\n"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(std::string(c.openings) + "\n"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("panel.cfg:6: note: gauge00 (12,0 20x8) covers 60 of the 200 pixels of the pure black "
                                "at 2,2 20x10; the outside view shows around it\n"),
                  std::string::npos)
            << r.output;
    }
}

namespace {

using Session = panel::WindowSession<bench::PanelHost, bench::BatchHost, bench::PanelHost>;

struct Window {
    // The order of the members matters, as they are built in the order declared: the log before
    // the host that is given its address, and the host before the session that uses it. They are
    // destroyed in reverse, so neither goes while something still refers to it.
    std::string log;
    bench::PanelHost host{&log};
    std::unique_ptr<Session> s = std::make_unique<Session>(host, host);
    bool shown = false;
    // A failed open leaves shown false and the object usable for its log, which the tests print
    // when they assert on shown.
    explicit Window(const fs::path& cfg) {
        const std::string text = readFile(cfg);
        shown = s->open(cfg.string().c_str(), nullptr, text.data(), text.size());
    }
    bench::Image picture() const {
        const panel::Canvas& c = s->picture();
        return bench::PanelHost::image(c);
    }
};

}  // namespace

// The expected pictures and words come from runOverlaid on the same folder, so the window and the
// command are held to each other and cannot drift apart unnoticed.
TEST(WindowOverlays, TheWindowDrawsAndListsWhatThePanelCommandDoes) {
    const fs::path dir = overlaidPanel("window");
    Window w(dir / "panel.cfg");
    ASSERT_TRUE(w.shown) << w.log;
    const Overlaid both = runOverlaid(dir, {.seeThrough = true, .mouseAreas = true});
    ASSERT_TRUE(w.s->setSeeThrough(true));
    ASSERT_TRUE(w.s->setMouseAreas(true));
    EXPECT_TRUE(w.picture().pixels == both.picture.pixels);
    for (const char* listed : {"see-through: window 00: the outside view shows at 1201 pixels, in 2 regions",
                               "gauge01's area 1 (140,1 40x60): 930 of its 2400 pixels lie under gauge02"})
        EXPECT_NE(w.log.find(listed), std::string::npos) << w.log;
    panel::Text status;
    // The same pixel for which runOverlaid stored its words.
    w.s->hover(160, 40);
    w.s->status(status);
    EXPECT_STREQ(status.c_str(), both.covered.c_str());
    // Without this the words of the first hover could still be in the text and be taken for the
    // second answer.
    status.clear();
    w.s->hover(120, 40);  // the selector's own, taken by nothing above it
    w.s->status(status);
    EXPECT_STREQ(status.c_str(), "");
    ASSERT_TRUE(w.s->setSeeThrough(false));
    ASSERT_TRUE(w.s->setMouseAreas(false));
    // Switching both off has to bring back the bare picture, with no outline or checker square
    // left over.
    EXPECT_TRUE(w.picture().pixels == both.plain.pixels);
}

// The command mends a copy in another folder and supplies the bytes and the output expected of the
// window. Both pictures are called back.bmp and get their first backup, so the output can be
// compared whole.
TEST(WindowOverlays, MendStrayBlackSavesWhatMendBlackWritesAndUndoTakesItBack) {
    const fs::path dir = emptyFolder("gauge-overlays-test", "window-mend");
    const std::string original = fixtureBackground(8);
    writeFile(dir / "back.bmp", original);
    std::ofstream(dir / "panel.cfg") << "[Window00]\nfile=back.bmp\n";
    const Mended command = mend("window-mend-command", original);
    ASSERT_EQ(command.run.status, 0) << command.run.output;
    Window w(dir / "panel.cfg");
    ASSERT_TRUE(w.shown) << w.log;
    EXPECT_FALSE(w.s->canUndo());
    ASSERT_TRUE(w.s->mendStrayBlack()) << w.log;
    EXPECT_EQ(readFile(dir / "back.bmp"), command.after);
    EXPECT_EQ(readFile(dir / "back.bmp.bak1"), original);
    EXPECT_NE(w.log.find(command.run.output), std::string::npos) << w.log;
    // The window shows the mended picture: the 1-pixel island is no longer black.
    EXPECT_FALSE((w.picture().at(40, 30) == bench::Rgb{0, 0, 0}));
    ASSERT_TRUE(w.s->canUndo());
    ASSERT_TRUE(w.s->undo()) << w.log;
    EXPECT_EQ(readFile(dir / "back.bmp"), original);
    // The undo is a save of its own and takes the next backup name, bak2, for the mended bytes.
    EXPECT_EQ(readFile(dir / "back.bmp.bak2"), command.after);
    EXPECT_TRUE((w.picture().at(40, 30) == bench::Rgb{0, 0, 0}));
    EXPECT_FALSE(w.s->canUndo());
    // A picture changed on disk since the mend is left alone by the undo.
    ASSERT_TRUE(w.s->mendStrayBlack());
    // These are the very bytes the undo would write, and still it has to refuse: what counts is
    // that the disk no longer holds what the mend wrote.
    writeFile(dir / "back.bmp", original);
    EXPECT_FALSE(w.s->undo());
    EXPECT_NE(std::string(w.s->failure()).find("back.bmp changed on disk since it was mended; nothing written"),
              std::string::npos);
    EXPECT_EQ(readFile(dir / "back.bmp"), original);
}
