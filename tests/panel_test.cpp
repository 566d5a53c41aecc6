// Whole panels: the panel.cfg reader on odd files, and the panel runner with
// the real gauges in the bench: composition, stretching, the mouse, one
// simulation for every gauge, and gauges that cannot be shown.
#include <cstring>
#include <map>
#include <random>

#include "panel/config/panel_config.h"
#include "panel/session/edited_panel.h"
#include "panel/run/panel_layout.h"
#include "panel/still/still_picture.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A slice is a pointer and a length into the file's text with no terminating zero of its own, so
// the bytes are copied by length before they are compared as a string.
std::string str(panel::Slice s) { return std::string(s.p, s.n); }

// ---- The reader ----------------------------------------------------------------

struct ReaderCase {
    const char* name;
    std::string text;
    std::vector<std::string> warnings;  // each warning, in order, holds this
    std::function<void(const panel::PanelConfig&)> check = nullptr;
    std::string refusal = "";  // non-empty: the file describes no panel
};

// Each row is read with the real reader and judged in one of two ways. A row with a refusal must
// fail with that sentence, and nothing else in it is looked at. Any other row must read twice,
// give exactly the listed number of warnings in the listed order, and then pass its own check if
// it has one.
TEST(PanelConfigReader, ReadsOddFilesWithOneWarningALineOrRefusesThem) {
    // The UTF-16 row gives its length because the zero bytes would otherwise end the string: 2
    // bytes of mark, then ten characters, CR and LF at 2 bytes each, make 26. Its literal is split
    // before each digit 0, since \0 followed by 0 would be read as one octal escape and a byte
    // would be lost.
    const std::vector<ReaderCase> table = {
        {"plain", "[Window00]\nfile=back.bmp\ngauge00=Varnel_T8_MIX, 10, 20\n", {},
         [](const panel::PanelConfig& c) {
             // An ASSERT inside a lambda leaves only the lambda. It keeps the lines after it from
             // looking at a window or gauge that was not read, while the table goes on with its
             // next row.
             ASSERT_EQ(c.windowCount, 1);
             ASSERT_EQ(c.windows[0].gaugeCount, 1);
             const auto& g = c.windows[0].gauges[0];
             EXPECT_EQ(str(g.gauge), "Varnel_T8_MIX");
             EXPECT_TRUE(g.file.empty());
             EXPECT_EQ(g.x, 10);
             EXPECT_EQ(g.y, 20);
             EXPECT_FALSE(g.hasW);
             EXPECT_EQ(str(c.windows[0].file), "back.bmp");
         }},
        {"CR LF, blanks, comments, both forms, a last line without an ending",
         "; comment\r\n[ WINDOW00 ]\r\n  FILE = back.bmp  \r\n// comment\r\n"
         "Gauge00 = Varnel_T8_FSEL!Varnel_T8_FSEL ,  5 , -6 , 30 // a note, 1, 2\r\ngauge01=Other,1,2,3,4,5,word",
         {},
         [](const panel::PanelConfig& c) {
             const auto& w = c.windows[0];
             ASSERT_EQ(w.gaugeCount, 2);
             EXPECT_EQ(str(w.file), "back.bmp");
             EXPECT_EQ(str(w.gauges[0].file), "Varnel_T8_FSEL");
             EXPECT_EQ(str(w.gauges[0].gauge), "Varnel_T8_FSEL");
             EXPECT_EQ(w.gauges[0].y, -6);
             // The note after // holds two commas and two numbers. If the comment were not cut off
             // before the fields are split, they would be taken for more fields of the line, and
             // hasH could not stay false.
             EXPECT_TRUE(w.gauges[0].hasW && !w.gauges[0].hasH);
             EXPECT_EQ(w.gauges[0].w, 30);
             EXPECT_TRUE(w.gauges[1].hasH);
             // Of 1,2,3,4,5,word the first four are X, Y, W and H. What follows the fourth is kept
             // as one slice with its commas, so text meant for the gauge is not split.
             EXPECT_EQ(str(w.gauges[1].rest), "5,word");
         }},
        {"titles, size_mm, windows in any order, ANSI bytes",
         "[Window01]\ngauge00=A,1,1\n[Window Titles]\nwindow00=Cockpit \xE9t\xE9\nWindow01=Radios\n"
         "[Window00]\nsize_mm=320,200\n",
         {},
         [](const panel::PanelConfig& c) {
             // The file gives [Window01] before [Window00], yet index 0 must hold number 0: the
             // windows are put in number order, and the titles reach their windows by number
             // although they stand between the two sections.
             ASSERT_EQ(c.windowCount, 2);
             EXPECT_EQ(c.windows[0].number, 0);
             EXPECT_EQ(str(c.windows[0].title), "Cockpit \xE9t\xE9");
             EXPECT_EQ(str(c.windows[1].title), "Radios");
             EXPECT_TRUE(c.windows[0].hasSize && c.windows[0].hasSizeHeight);
             EXPECT_EQ(c.windows[0].sizeW, 320);
         }},
        {"a key given twice: the first counts", "[Window00]\nfile=a.bmp\nFILE=b.bmp\n",
         {"panel.cfg, line 3: FILE is given again (first on line 2); the first one counts"},
         [](const panel::PanelConfig& c) { EXPECT_EQ(str(c.windows[0].file), "a.bmp"); }},
        {"a gauge number given twice", "[Window00]\ngauge00=A,1,1\ngauge00=B,2,2\n",
         {"line 3: gauge00 is given again (first on line 2)"},
         [](const panel::PanelConfig& c) { EXPECT_EQ(str(c.windows[0].gauges[0].gauge), "A"); }},
        {"a gap in the gauge numbers: drawn, marked", "[Window00]\ngauge00=A,1,1\ngauge02=B,2,2\ngauge03=C,3,3\n",
         {"line 3: gauge02 follows a gap in the gauge numbers (none is numbered 1)"},
         [](const panel::PanelConfig& c) {
             // Both lines after the gap carry the mark, but the row lists one warning and the
             // count is compared exactly, so only the first line after a gap is reported.
             ASSERT_EQ(c.windows[0].gaugeCount, 3);
             EXPECT_FALSE(c.windows[0].gauges[0].afterGap);
             EXPECT_TRUE(c.windows[0].gauges[1].afterGap && c.windows[0].gauges[2].afterGap);
         }},
        {"gauge lines out of order are read in number order", "[Window00]\ngauge01=B,2,2\ngauge00=A,1,1\n", {},
         [](const panel::PanelConfig& c) { EXPECT_EQ(str(c.windows[0].gauges[0].gauge), "A"); }},
        {"a line without '='", "[Window00]\nthis is no key\n", {"line 2: 'this is no key' has no '='"}},
        {"no number for X, none for Y, a word for Y",
         "[Window00]\ngauge00=A, x, 1\ngauge01=A, 1\ngauge02=A, 1, y\n",
         {"line 2: gauge00 has no whole number for its X place; the line is skipped",
          "line 3: gauge01 has no whole number for its Y place", "line 4: gauge02 has no whole number for its Y place"},
         [](const panel::PanelConfig& c) {
             // A line that cannot be used still takes its place in the gauge list, marked as
             // skipped. Code that walks the list must therefore look at the mark before it uses a
             // place or a size.
             for (int i = 0; i < 3; ++i) EXPECT_TRUE(c.windows[0].gauges[i].skipped);
         }},
        {"a size of zero or less", "[Window00]\ngauge00=A, 1, 1, 0\ngauge01=A, 1, 1, 10, -5\n",
         {"line 2: gauge00 has a width of 0, not above zero; the line is skipped",
          "line 3: gauge01 has a height of -5, not above zero"}},
        {"no gauge named", "[Window00]\ngauge00=, 1, 1\ngauge01=File!, 1, 1\n",
         {"line 2: gauge00 names no gauge", "line 3: gauge01 names no gauge"}},
        {"windows stop at the first missing number", "[Window00]\n[Window02]\n[Window00]\n",
         {"line 2: [Window02] is not read: the windows stop at the first missing number, 01",
          "line 3: [Window00] appears again; the first one counts"},
         [](const panel::PanelConfig& c) { EXPECT_EQ(c.windowCount, 1); }},
        {"size_mm that is no width", "[Window00]\nsize_mm=wide\n", {"line 2: size_mm 'wide' is not a width above zero"}},
        // Units of zero or less would divide by zero; past 32 bits they would wrap around.
        {"size_mm of zero, below zero, past 32 bits: ignored, a unit a pixel",
         "[Window00]\nsize_mm=0\n[Window01]\nsize_mm=-320,200\n[Window02]\nsize_mm=4294967616,200\n",
         {"line 2: size_mm '0' is not a width above zero", "line 4: size_mm '-320,200' is not a width above zero",
          "line 6: size_mm '4294967616,200' is not a width above zero"},
         [](const panel::PanelConfig& c) {
             // In 32 bits 4294967616, which is 2 to the 32nd, would wrap around to 0 and end up as
             // a divisor. The bad size costs only itself: the window stays in the list and the
             // windows after it are still read.
             for (int i = 0; i < 3; ++i) EXPECT_FALSE(c.windows[i].hasSize) << i;
         }},
        {"a place or size past 32 bits: skipped, never wrapped around",
         "[Window00]\ngauge00=A, 4294967306, 1\ngauge01=A, 1, -2147483649\ngauge02=A, 1, 1, 4294967297\n",
         {"line 2: gauge00 has no whole number for its X place", "line 3: gauge01 has no whole number for its Y place"},
         [](const panel::PanelConfig& c) {
             // Cut to 32 bits, 4294967306 would become a believable 10, and -2147483649, one below
             // the smallest value, would become 2147483647. Both must be seen as no number at all
             // instead.
             EXPECT_TRUE(c.windows[0].gauges[0].skipped && c.windows[0].gauges[1].skipped);
             // A size that is no number is no size: the gauge keeps its natural size.
             EXPECT_FALSE(c.windows[0].gauges[2].skipped);
             EXPECT_FALSE(c.windows[0].gauges[2].hasW);
         }},
        {"a UTF-8 byte order mark: read as the simulator reads it, and said",
         "\xEF\xBB\xBF; saved by a newer editor\n[Window00]\ngauge00=A,1,1\n",
         {"line 1: the file starts with a UTF-8 byte order mark, which the simulator reads as part of the first line; "
          "save the file as ANSI"}},
        {"a byte order mark on the first section line", "\xEF\xBB\xBF[Window00]\ngauge00=A,1,1\n", {}, nullptr,
         "panel.cfg: starts with a UTF-8 byte order mark, which the simulator reads as part of the first line, so it "
         "finds no [Window00] section; save the file as ANSI"},
        {"UTF-16", std::string("\xFF\xFE[\0W\0i\0n\0d\0o\0w\0" "0\0" "0\0]\0\r\0\n\0", 26), {}, nullptr,
         "panel.cfg: is UTF-16 text, which the simulator cannot read, so it finds no [Window00] section; save the file as "
         "ANSI"},
        {"a section line without its ']'", "[Window00\ngauge00=A,1,1\n", {"line 1: the section line has no closing ']'"},
         [](const panel::PanelConfig& c) { EXPECT_EQ(c.windows[0].gaugeCount, 1); }},
        {"more windows than the host reads", [] {
             std::string t;
             for (int i = 0; i < 33; ++i) t += "[Window" + std::to_string(100 + i).substr(1) + "]\n";
             return t;
         }(),
         {"line 33: more windows than the host reads; [Window32] is left out"},
         [](const panel::PanelConfig& c) { EXPECT_EQ(c.windowCount, 32); }},
        {"more gauge lines than the host reads", [] {
             std::string t = "[Window00]\n";
             for (int i = 0; i < 129; ++i) t += "gauge" + std::to_string(i) + "=A,1,1\n";
             return t;
         }(),
         {"line 130: more gauge lines than the host reads; this one is left out"},
         [](const panel::PanelConfig& c) { EXPECT_EQ(c.windows[0].gaugeCount, 128); }},
        {"at most 64 warnings, the rest counted", [] {
             std::string t = "[Window00]\n";
             // With 65 bad lines the first 64 warnings are stored and the last one is only
             // counted, so warningCount stays at 64 and warningsLeftOut becomes 1.
             for (int i = 0; i < 65; ++i) t += "no equals sign\n";
             return t;
         }(),
         std::vector<std::string>(64, "has no '='"),
         [](const panel::PanelConfig& c) { EXPECT_EQ(c.warningsLeftOut, 1); }},
        {"no [Window00]", "[Window01]\ngauge00=A,1,1\n", {}, nullptr, "panel.cfg: has no [Window00] section"},
        {"an empty file", "", {}, nullptr, "has no [Window00] section"},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        auto config = std::make_unique<panel::PanelConfig>();
        panel::Text error;
        const bool read = panel::readPanelConfig(t.text.data(), t.text.size(), "panel.cfg", *config, error);
        // A refused file leaves its reason in error. The row ends here, because what a refused
        // configuration holds is not promised.
        if (!t.refusal.empty()) {
            EXPECT_FALSE(read);
            EXPECT_NE(std::string(error.c_str()).find(t.refusal), std::string::npos) << error.c_str();
            continue;
        }
        ASSERT_TRUE(read) << error.c_str();
        // Read again into the same configuration (a window switched, a file
        // edited): it starts afresh.
        ASSERT_TRUE(panel::readPanelConfig(t.text.data(), t.text.size(), "panel.cfg", *config, error));
        // This is counted after the second read. Warnings kept from the first read would show up
        // here as twice the number. It is an ASSERT because the loop below indexes the stored
        // warnings by the length of the expected list.
        ASSERT_EQ(config->warningCount, int(t.warnings.size()));
        for (size_t i = 0; i < t.warnings.size(); ++i)
            EXPECT_NE(std::string(config->warnings[i].text).find(t.warnings[i]), std::string::npos)
                << config->warnings[i].text;
        if (t.check) t.check(*config);
    }
}

// Outside input: whatever the bytes, the reader ends, names the file in every
// warning and keeps every slice inside the text.
TEST(PanelConfigReader, DamagedFilesNeverLeadItOutsideTheText) {
    std::ifstream in(std::string(TESTS_DIR) + "/panels/odd_panel.cfg", std::ios::binary);
    const std::string original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that could not be opened reads as empty, and the edits below take a remainder by the
    // text's size, which must not be zero. The bound also makes sure there is enough text for the
    // damage to hit different kinds of lines.
    ASSERT_GT(original.size(), 500u);
    // The seed is fixed and the sequence of mt19937 is laid down by the C++ standard, so a failing
    // copy comes up again at the same turn on every run.
    std::mt19937 random(20261214);
    auto config = std::make_unique<panel::PanelConfig>();
    // Mostly characters that mean something to the reader, so that edits break and build sections,
    // keys, numbers and comments, plus two bytes outside ASCII. The picks use sizeof minus 1,
    // which leaves out the string's closing zero.
    const char alphabet[] = "[]=,!;/ \r\n\t0123456789-+gaugeWindow_xyz\x80\xff";
    for (int copy = 0; copy < 3000; ++copy) {
        std::string text = original;
        const int edits = 1 + int(random() % 40);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
                case 0:
                    text[at] = alphabet[random() % (sizeof alphabet - 1)];
                    break;
                case 1:
                    text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
                    break;
                default:
                    // The standard string cuts the count at the end of the text, so erasing up to
                    // 8 bytes near the end is allowed and may leave nothing behind.
                    text.erase(at, 1 + random() % 8);
            }
            // The next edit takes a remainder by the size, which would divide by zero for an empty
            // text.
            if (text.empty()) text = "x";
        }
        *config = panel::PanelConfig{};
        panel::Text error;
        // In memory of exactly its length, as a host reads a file: under the
        // sanitizers a byte read past its end is caught.
        const std::unique_ptr<char[]> exact(new char[text.size()]);
        std::copy(text.begin(), text.end(), exact.get());
        // A refusal is a proper answer for a damaged file, for instance when the [Window00] line
        // was hit. Such a copy still tests that the reader ends and reads no byte outside the
        // buffer.
        if (!panel::readPanelConfig(exact.get(), text.size(), "panel.cfg", *config, error)) continue;
        const auto inside = [&](panel::Slice s) {
            // An empty slice may point anywhere, since no byte is read through it. Any other slice
            // must start at or after the buffer and end no later than one past its last byte. The
            // check uses the buffer and not the string, because the reader was given the buffer.
            return s.n == 0 || (s.p >= exact.get() && s.p + s.n <= exact.get() + text.size());
        };
        for (int i = 0; i < config->warningCount; ++i)
            ASSERT_EQ(std::string(config->warnings[i].text).rfind("panel.cfg, line ", 0), 0u) << config->warnings[i].text;
        for (int w = 0; w < config->windowCount; ++w) {
            const auto& window = config->windows[w];
            // Windows are kept without gaps from 00 up, so a window's index is its number, however
            // the section lines were damaged or shuffled.
            ASSERT_EQ(window.number, w);
            ASSERT_TRUE(inside(window.file) && inside(window.title));
            for (int g = 0; g < window.gaugeCount; ++g) {
                const auto& line = window.gauges[g];
                ASSERT_TRUE(inside(line.ref) && inside(line.file) && inside(line.gauge) && inside(line.rest));
                // A skipped line may be half filled and is not held to anything more. A line in
                // use must name a gauge, and a width it carries must be above zero.
                ASSERT_TRUE(line.skipped || (!line.gauge.empty() && (!line.hasW || line.w > 0)));
                if (g) {
                    // Strictly less, so this checks two rules at once: the lines are in number
                    // order, and no number stands twice, because a repeated key is dropped in
                    // favour of the first.
                    ASSERT_LT(window.gauges[g - 1].number, line.number);
                }
            }
        }
    }
}

// ---- Placement and look-up, by hand ------------------------------------------

TEST(PanelPicture, PlacesAGaugeByThePanelsRule) {
    // Each row gives a gauge line's X, Y and optional W and H in panel units, and a scale written
    // as pixels per units. The value in w or h counts only when its flag is set.
    const struct {
        const char* name;
        int32_t x, y;
        bool hasW;
        int32_t w;
        bool hasH;
        int32_t h;
        panel::Scale s;
        // Sizes are cut down to whole pixels. At 400 pixels for 160 units the natural 47 becomes
        // 117.5 and so 117, and 76 becomes 190. With W alone 30 units are 75 pixels, and the
        // height follows from the gauge's shape: 75 * 76 / 47 is 121.3, so 121. In the largest
        // case 100000 units at one pixel for 8 would be 12500 pixels, held to 4096.
        panel::PanelRect expected;  // worked out by hand
    } table[] = {
        {"natural size, a unit a pixel", 5, 10, false, 0, false, 0, {1, 1}, {5, 10, 47, 76}},
        // 400 pixels for 160 units: 5 pixels for 2 units.
        {"scaled: 10,4 units", 10, 4, false, 0, false, 0, {400, 160}, {25, 10, 117, 190}},
        {"scaled: W alone keeps the gauge's shape", 60, 6, true, 30, false, 0, {400, 160}, {150, 15, 75, 121}},
        // -3 units are -7.5 pixels: down to -8, never toward zero (-7).
        {"scaled: negative units round toward minus infinity", -3, -1, true, 10, true, 10, {400, 160}, {-8, -3, 25, 25}},
        // 1 pixel for 3 units: -1 unit is a third of a pixel to the left, so -1; -3 units are exactly -1.
        {"a pixel for three units", -1, -3, true, 2, true, 3, {1, 3}, {-1, -1, 1, 1}},
        {"never below one pixel, never above the largest panel", 0, 0, true, 1, true, 100000, {1, 8}, {0, 0, 1, 4096}},
        {"far off stays far off", -2000000000, 2000000000, false, 0, false, 0, {1, 1}, {-(1 << 20), 1 << 20, 47, 76}},
    };
    for (const auto& t : table) {
        // The gauge's natural size is 47 by 76 pixels in every row; it decides the result where W
        // or H is not given.
        const panel::PanelRect r = panel::placeGauge(t.x, t.y, t.hasW, t.w, t.hasH, t.h, 47, 76, t.s);
        EXPECT_EQ(r.x, t.expected.x) << t.name;
        EXPECT_EQ(r.y, t.expected.y) << t.name;
        EXPECT_EQ(r.width, t.expected.width) << t.name;
        EXPECT_EQ(r.height, t.expected.height) << t.name;
    }
}

// A folder of libraries held in memory, listed in the order given.
struct ListedFolder {
    std::vector<std::pair<std::string, std::string>> files;  // file name, its gauges' names, split by | ("" none)
    // "later" holds the same libraries and late.gau.
    template <class F>
    void forEachFile(const char* folder, F f) {
        // Names are passed on in the order of the table row, so a row can put the same files in
        // either order and show that the look-up does not depend on it.
        for (const auto& [name, gauge] : files) f(name.c_str());
        if (std::string(folder) == "later") f("late.gau");
    }
    // Answers for a path in the form that join builds. A file with no gauges, and a path that is
    // not in the list, both give false, which is how a file that is no gauge library looks to the
    // look-up.
    bool gaugeNames(const char* path, panel::GaugeNames& names) {
        names = panel::GaugeNames{};
        names.count = 1;
        if (std::string(path) == "later/late.gau") return std::snprintf(names.at[0], sizeof names.at[0], "Late") > 0;
        for (const auto& [name, gauge] : files)
            if ((std::string(path) == "dir/" + name || std::string(path) == "later/" + name) && !gauge.empty()) {
                names.count = 0;
                // Splits at each bar. For First|Second the first turn finds the bar at 5 and
                // copies First, the second starts at 6, finds no bar and copies the rest; the
                // condition then ends the loop. A name without a bar goes through once, whole.
                for (size_t at = 0, bar = 0; bar != std::string::npos; at = bar + 1) {
                    bar = gauge.find('|', at);
                    // Each name is cut to the room of one entry, but the number of names is not
                    // checked here, so a row must not list more gauges than names.at has entries.
                    std::snprintf(names.at[names.count++], sizeof names.at[0], "%s", gauge.substr(at, bar - at).c_str());
                }
                return true;
            }
        return false;
    }
    void join(const char* folder, const char* name, char* out, size_t capacity) {
        // gaugeNames compares paths with this same folder, slash and name, so the two must be
        // changed together.
        std::snprintf(out, capacity, "%s/%s", folder, name);
    }
};

TEST(GaugeLookup, FindsTheLibraryALineMeansWhateverTheListingOrder) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    // The rows fix the order of preference. A file name beats a gauge name: MIX.GAU is taken for
    // mix although other.gau, listed first, holds a gauge of that name. Only gauge libraries
    // count: a.txt is passed over although its name sorts before b.gau.
    const struct {
        const char* name;
        const char* line;
        Files files;
        const char* found;  // the file, or "" with the sentence in `why`
        const char* why;
    } table[] = {
        {"FILE!GAUGE", "A!Mix", {{"a.gau", "MIX"}}, "a.gau", ""},
        {"FILE!GAUGE whose file holds another gauge", "Varnel_T8_FSEL!Wrong_Name", {{"Varnel_T8_FSEL.gau", "Varnel_T8_FSEL"}},
         "", "Varnel_T8_FSEL.gau in the folder holds the gauge \"Varnel_T8_FSEL\", not \"Wrong_Name\""},
        // The hosts run a library's first gauge only: a line naming a later one is not found.
        {"FILE!GAUGE naming the file's second gauge", "Two!second", {{"two.gau", "First|Second"}}, "",
         "two.gau in the folder holds the gauge \"First\", not \"second\""},
        {"a plain name that is a file name", "mix", {{"other.gau", "mix"}, {"MIX.GAU", "Something"}}, "MIX.GAU", ""},
        {"a plain name that is only a gauge's name", "Selector", {{"b.gau", "selector"}, {"a.txt", "selector"}}, "b.gau", ""},
        // Names that differ only in case: the first in folded-case order, listed either way round.
        {"two files alike but for case, listed one way", "mix", {{"mix.gau", "m1"}, {"MIX.gau", "m2"}}, "MIX.gau", ""},
        {"two files alike but for case, listed the other way", "mix", {{"MIX.gau", "m2"}, {"mix.gau", "m1"}}, "MIX.gau", ""},
        {"two libraries of one gauge name, either order", "Sel", {{"z.gau", "sel"}, {"B.gau", "SEL"}}, "B.gau", ""},
        {"nothing in the first folder: the second", "Late", {}, "late.gau", ""},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        // The line goes through the real reader, so the look-up gets file and gauge split as they
        // are in use. The configuration's slices point into this string, which must therefore live
        // until the look-up is done.
        const std::string text = std::string("[Window00]\ngauge00=") + t.line + ", 0, 0\n";
        panel::PanelConfig config;
        panel::Text why;
        ASSERT_TRUE(panel::readPanelConfig(text.data(), text.size(), "panel.cfg", config, why));
        ListedFolder folder{t.files};
        // A second folder holds every library too: the first folder searched wins.
        const panel::GaugeFolder folders[] = {{"dir", "the folder"}, {"later", "the later folder"}};
        const panel::Resolution r = panel::resolveGauge(folder, folders, 2, config.windows[0].gauges[0]);
        // A row with an empty file name expects a failure. The two sides must agree before the
        // names or the sentence are compared below.
        EXPECT_EQ(r.found, *t.found != 0) << r.why;
        if (*t.found) {
            EXPECT_STREQ(r.fileName, t.found);
            // The later folder lists the same files, so finding the right file name is not enough:
            // the folder's wording shows which of the two was taken. Only late.gau, which the
            // first folder lacks, may come from the second.
            EXPECT_STREQ(r.folder, std::string(t.found) == "late.gau" ? "the later folder" : "the folder");
        } else {
            EXPECT_STREQ(r.why, t.why);
        }
    }
}

// A library by hand, the least the name reader needs: one section (rva
// 0x1000 at file offset 0x200), an export table naming Linkage at 0x1100,
// whose list (0x1118) holds `gauges`, headers at 0x1200 + 0x60k naming
// themselves at 0x1800 + 0x20k; a gauge named "" is an entry pointing
// outside the file.
std::vector<uint8_t> libraryOf(const std::vector<std::string>& gauges) {
    constexpr uint32_t base = 0x10000000, raw = 0x200;
    // 0x200 bytes of headers and 0x1000 bytes for the one section. All bytes start at zero, and
    // that is relied on: the gauge list ends at the first zero entry, and the export's ordinal is
    // zero.
    std::vector<uint8_t> b(0x1200, 0);
    // Writes the value byte by byte, lowest first, as the PE format stores its numbers, whatever
    // the byte order of the machine that runs the test.
    auto put = [&](size_t at, uint32_t v, int n = 4) {
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // Turns an address relative to the image into an offset in the file: 0x1100 becomes 0x300. It
    // holds only for addresses inside the section, 0x1000 up to 0x2000.
    auto rva = [&](uint32_t r) { return size_t(r - 0x1000 + raw); };
    b[0] = 'M', b[1] = 'Z';
    // The field at 0x3C of the DOS header says where the PE header starts. It is put right behind,
    // at 0x40, and the next line writes its signature there, the letters PE and two zeros.
    put(0x3C, 0x40);
    put(0x40, 0x00004550);
    put(0x46, 1, 2);     // one section
    put(0x54, 0xE0, 2);  // the optional header's size
    // 0x10B marks a 32-bit optional header. The places of the fields after it, the image base at
    // +28 and the first data directory at +96, are right only for that kind.
    put(0x58, 0x10B, 2);
    put(0x58 + 28, base);
    put(0x58 + 96, 0x1000);  // the export directory
    // The section table follows the optional header, and 0x58 + 0xE0 is 0x138. Its four fields are
    // the size in memory, the address, the size in the file and the offset in the file; rva above
    // does the same sum as the last three imply.
    put(0x138 + 8, 0x1000), put(0x138 + 12, 0x1000), put(0x138 + 16, 0x1000), put(0x138 + 20, raw);
    // One name, then the tables of functions, names and ordinals. The ordinal at 0x1048 is never
    // written and so stays 0, which ties the name to the first function.
    put(rva(0x1000) + 24, 1), put(rva(0x1000) + 28, 0x1040), put(rva(0x1000) + 32, 0x1044), put(rva(0x1000) + 36, 0x1048);
    // Function 0 is the Linkage data itself at 0x1100, and name 0 is the text at 0x1050. Without
    // both, a reader could not get from the word Linkage to the gauge list 0x18 bytes into that
    // data.
    put(rva(0x1040), 0x1100), put(rva(0x1044), 0x1050);
    std::memcpy(&b[rva(0x1050)], "Linkage", 8);
    for (size_t k = 0; k < gauges.size(); ++k) {
        // The headers have 0x600 bytes before the names begin, which is room for 16 gauges at 0x60
        // each. A name may take up to 31 characters and its zero before it runs into the next one.
        const uint32_t header = 0x1200 + 0x60 * uint32_t(k), name = 0x1800 + 0x20 * uint32_t(k);
        // List entries and name pointers are full addresses, base included, as a linker writes
        // them into data, while the export table above uses addresses relative to the image.
        put(rva(0x1118 + 4 * uint32_t(k)), gauges[k].empty() ? 0x7FFF0000 : base + header);
        put(rva(header + 4), base + name);
        std::memcpy(&b[rva(name)], gauges[k].c_str(), gauges[k].size() + 1);
    }
    return b;
}

std::vector<uint8_t> bytesOf(const std::string& path) {
    const std::string s = readFile(path);
    return {s.begin(), s.end()};
}

TEST(GaugeNames, EveryGaugeOfTheLinkageListInOrderBounded) {
    const std::vector<std::string> nine = {"G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"};
    // The flag more says that the list goes on after the names given, either because the limit of
    // eight was reached or because the next entry could not be followed. If the first entry cannot
    // be followed, there is no library at all and more stays false.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::string> names;  // none: no library
        bool more;
    } table[] = {
        {"two by hand", libraryOf({"Left", "Right"}), {"Left", "Right"}, false},
        {"nine: the first eight, and more", libraryOf(nine), {"G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8"}, true},
        {"a second entry outside the file", libraryOf({"Left", ""}), {"Left"}, true},
        {"a first entry outside the file", libraryOf({"", "Right"}), {}, false},
        {"an empty list", libraryOf({}), {}, false},
        {"the fixture of two gauges", bytesOf(fixture("two_gauges")), {"Twin_Left", "Twin_Right"}, false},
        {"our selector", bytesOf(kSelector), {"Varnel_T8_FSEL"}, false},
        {"no Linkage", bytesOf(fixture("no_linkage")), {}, false},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        panel::GaugeNames names;
        EXPECT_EQ(panel::gaugeNamesInFile(t.bytes.data(), t.bytes.size(), names), !t.names.empty());
        // Each entry is a character array and turns into a string here. For a file that is no
        // library the count must be 0, so that the range is empty like the expected list.
        EXPECT_EQ(std::vector<std::string>(names.at, names.at + names.count), t.names);
        EXPECT_EQ(names.more, t.more);
        // The first gauge alone, as install and the window's add read it.
        char first[panel::kGaugeNameChars] = {};
        EXPECT_EQ(panel::gaugeNameInFile(t.bytes.data(), t.bytes.size(), first, sizeof first), !t.names.empty());
        // Without a gauge the buffer is compared with itself, so nothing is asked of its contents;
        // the return value above is what counts in that case.
        EXPECT_EQ(first, t.names.empty() ? std::string(first) : t.names[0]);
    }
}

// ---- The panel in the bench ------------------------------------------------------

// A 24-bit BMP file of one colour.
void writeBackground(const fs::path& path, int width, int height, bench::Rgb colour) {
    // A BMP row is padded to a multiple of 4 bytes. A width of 1 needs 3 bytes and takes 4; a
    // width of 400 needs 1200 and takes just that.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    // The pixels start at 54, after the 14 bytes of the file header and the 40 of the info header.
    // The padding and the header fields not set below stay zero.
    std::vector<uint8_t> b(54 + stride * size_t(height), 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &b[54 + stride * size_t(y) + 3 * size_t(x)];
            // BMP stores a pixel as blue, green, red. The rows run from the bottom up for a
            // positive height, which makes no difference in a picture of one colour.
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
        }
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement and can be read or changed by the next one.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A panel folder with its configuration and background, the gauges beside it.
fs::path makePanel(const std::string& name, const std::string& config, int width = 400, int height = 240) {
    const fs::path dir = temporary("gauge-panel-test") / name;
    // Clears what an earlier run left behind. An old library in the folder could be found by a
    // gauge name and change which file a line means.
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeBackground(dir / "back.bmp", width, height, {20, 40, 60});
    std::ofstream(dir / "panel.cfg") << "[Window00]\nfile=back.bmp\n" << config;
    for (const auto& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, dir / fs::path(g).filename());
    return dir;
}

// A gauge drawn on its own, as render draws it.
bench::Image ownDrawing(const std::string& library) {
    bench::GaugeHost host(library);
    // The value 1 is DLL_PROCESS_ATTACH: the library's entry point runs before the gauge is
    // started, and the gauge is started before it is drawn, in the order a host goes through.
    host.dllMain(1);
    host.start();
    return host.draw();
}

TEST(Panel, AtScaleOneEachGaugeIsItsOwnDrawingPastedAtItsPlace) {
    const fs::path dir = makePanel("composition",
                                   "gauge00=Ostrin.Lark_Throttle.gau, 5, 10\n"
                                   "gauge01=Varnel_T8_MIX, 120, 30\n"
                                   "gauge02=Varnel_T8_FSEL!Varnel_T8_FSEL, 200, 100\n");
    const PanelRun run = runPanel((dir / "panel.cfg").string());
    ASSERT_EQ(run.status, 0) << run.output << run.error;
    const struct {
        std::string library;
        int x, y;
    } placed[] = {{kThrottle, 5, 10}, {kMixture, 120, 30}, {kSelector, 200, 100}};
    // The expected picture is built without the panel code: the background's colour over all 400
    // by 240 pixels, then each gauge's own drawing copied to its place. Comparing whole pictures
    // also catches a stray pixel outside the gauges.
    bench::Image expected(400, 240);
    std::fill(expected.pixels.begin(), expected.pixels.end(), bench::Rgb{20, 40, 60});
    for (const auto& p : placed) {
        const bench::Image own = ownDrawing(p.library);
        for (int y = 0; y < own.height; ++y)
            for (int x = 0; x < own.width; ++x) expected.at(p.x + x, p.y + y) = own.at(x, y);
    }
    EXPECT_TRUE(run.picture.pixels == expected.pixels) << run.output;
    EXPECT_NE(run.output.find("gauge01 (line 4) Varnel_T8_MIX, 120, 30: Varnel_T8_MIX.gau in the panel folder, gauge "
                              "\"Varnel_T8_MIX\"; at 120,30 size 47x76; running"),
              std::string::npos)
        << run.output;
}

TEST(Panel, AScaledGaugeFollowsTheStretchingRule) {
    // 400 pixels for 160 units: 5 pixels for every 2 units.
    const fs::path dir = makePanel("scaled", "size_mm=160\ngauge00=Varnel_T8_MIX, 10, 4\ngauge01=Varnel_T8_FSEL, 60, 6, 30\n");
    const PanelRun run = runPanel((dir / "panel.cfg").string());
    ASSERT_EQ(run.status, 0) << run.output;
    // Worked out from the lines: 10,4 units become 25,10 pixels and 60,6 become 150,15. The
    // selector's 30 units are 75 pixels wide, and its natural 100 by 92 gives a height of 75 * 92
    // / 100, which is 69.
    const struct {
        std::string library;
        int x, y, width, height;
    } placed[] = {{kMixture, 25, 10, 117, 190}, {kSelector, 150, 15, 75, 69}};
    for (const auto& p : placed) {
        const bench::Image own = ownDrawing(p.library);
        const std::string rect = "at " + std::to_string(p.x) + "," + std::to_string(p.y) + " size " +
                                 std::to_string(p.width) + "x" + std::to_string(p.height);
        EXPECT_NE(run.output.find(rect), std::string::npos) << rect << "\n" << run.output;
        // Each panel pixel must equal the source pixel at its position times natural size over
        // drawn size, cut down: column 116 of the 117 drawn takes 116 * 47 / 117, so column 46,
        // the last one. No colours are mixed. The differences are counted so that a failure gives
        // one message and not thousands.
        int differing = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                differing += !(run.picture.at(p.x + x, p.y + y) ==
                               own.at(x * own.width / p.width, y * own.height / p.height));
        EXPECT_EQ(differing, 0) << p.library;
    }
}

TEST(Panel, TheTopmostGaugeTakesAnOverlappingClickAtItsOwnPoint) {
    // The second selector covers the first one's right half.
    const fs::path dir = makePanel("overlap", "gauge00=Varnel_T8_FSEL, 0, 0\ngauge01=Varnel_T8_FSEL, 50, 0\n");
    // The second selector starts at X 50, so the click at 60,30 lies on both and must reach the
    // upper one at its own 10,30. The click at 20,30 lies left of it and reaches the first, whose
    // place and own point are the same.
    const PanelRun run = runPanel((dir / "panel.cfg").string(), "", 0, {}, {{60, 30}, {20, 30}});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("at 60,30: gauge01 (Varnel_T8_FSEL) at its point 10,30: area entry 2 returned 1\n"
                              "  sent 0x101A5 value 1 (SelectorLeftCommand)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("at 20,30: gauge00 (Varnel_T8_FSEL) at its point 20,30"), std::string::npos)
        << run.output;
}

TEST(Panel, OneThrottleCommandMovesBothPlacedThrottles) {
    const fs::path dir =
        makePanel("two throttles", "gauge00=Ostrin.Lark_Throttle.gau, 0, 0\ngauge01=Ostrin.Lark_Throttle.gau, 200, 0\n");
    // This run gets no mouse input and is the picture and the output that the dragged run is
    // measured against.
    const PanelRun before = runPanel((dir / "panel.cfg").string());
    // A drag down the first throttle's shaft.
    const PanelRun after = runPanel((dir / "panel.cfg").string(), "", 0, {}, {{45, 40}}, layout::kMouseDrag);
    ASSERT_EQ(after.status, 0) << after.output;
    EXPECT_NE(after.output.find("  sent 0x100A1"), std::string::npos) << after.output;
    EXPECT_NE(after.output.find("variable 0x80: 0 -> "), std::string::npos) << after.output;
    // The loops cover the throttle's whole natural size, 91 by 167, at X 0 and X 200. The two
    // throttles must match pixel by pixel after a drag that touched only the first one.
    int movedLeft = 0, movedRight = 0;
    for (int y = 0; y < 167; ++y)
        for (int x = 0; x < 91; ++x) {
            EXPECT_EQ(after.picture.at(x, y), after.picture.at(200 + x, y)) << x << "," << y;
            movedLeft += !(after.picture.at(x, y) == before.picture.at(x, y));
            movedRight += !(after.picture.at(200 + x, y) == before.picture.at(200 + x, y));
        }
    // Two equal throttles would also match if neither had moved. This makes sure that the lever
    // really changed its place, by more than a few pixels.
    EXPECT_GT(movedLeft, 100);
    EXPECT_EQ(movedLeft, movedRight);
    // The drag adds exactly three lines to the output. If the second throttle also sent a command,
    // or a second variable changed, there would be more.
    EXPECT_EQ(std::count(after.output.begin(), after.output.end(), '\n'),
              std::count(before.output.begin(), before.output.end(), '\n') + 3);
}

TEST(Panel, AMissingAndAMisbehavingGaugeAreBoxedAndTheRestWorks) {
    const fs::path dir = makePanel("boxed",
                                   "gauge00=Nowhere!Gauge, 0, 0, 60, 40\n"
                                   "gauge01=misbehaves_on_update, 100, 0\n"
                                   "gauge02=Varnel_T8_FSEL, 200, 0\n");
    fs::copy_file(fixture("misbehaves_on_update"), dir / "misbehaves_on_update.gau");
    // One click for each gauge: on the missing one's box, on the misbehaving one, and at 260,30,
    // which is the selector's own point 60,30 since it stands at X 200. The last one shows that a
    // working gauge still takes the mouse beside two that do not.
    const PanelRun run = runPanel((dir / "panel.cfg").string(), "", 0, {}, {{10, 10}, {110, 10}, {260, 30}});
    EXPECT_EQ(run.status, 1) << "a gauge misbehaved while the panel ran";
    EXPECT_NE(run.output.find("gauge00 (line 3) Nowhere!Gauge, 0, 0, 60, 40: not found: there is no Nowhere.gau in "
                              "the panel folder; at 0,0 size 60x40; boxed"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("at 100,0 size 91x167; misbehaved, boxed: onUpdate changed the x87 control word from "
                              "0x27F to 0xE7F; shown still"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("at 110,10: gauge01 (misbehaving fixture) is still and takes nothing"), std::string::npos);
    EXPECT_NE(run.output.find("at 260,30: gauge02 (Varnel_T8_FSEL) at its point 60,30: area entry 3 returned 1"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("variable 0x133: 2 -> 3"), std::string::npos) << run.output;
    // The boxes' outlines: the missing gauge's at the size given, the
    // misbehaving one's around its still picture, at its natural size (its
    // root picture's, 91 x 167), with its shaft inside.
    const bench::Rgb box{0xFF, 0x00, 0xFF};
    // The outline lies inside the gauge's rectangle, so its last pixel is one less than place plus
    // size: 59,39 for 60 by 40 at 0,0, and 190,166 for 91 by 167 at 100,0.
    EXPECT_EQ(run.picture.at(0, 0), box);
    EXPECT_EQ(run.picture.at(59, 39), box);
    EXPECT_EQ(run.picture.at(100, 166), box);
    EXPECT_EQ(run.picture.at(190, 166), box);
    EXPECT_NE(run.picture.at(145, 100), box);
    EXPECT_NE(run.picture.at(145, 100), (bench::Rgb{0x30, 0x30, 0x30})) << "the still picture, not the empty panel";
}

// A gauge's still picture as the still reader draws it from the file.
bench::Image stillDrawing(const std::string& library) {
    std::ifstream in(library, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    panel::StillPicture still;
    int leftOut = 0;
    panel::Text why;
    // ADD_FAILURE reports and goes on. The ASSERT forms cannot be used here because they return
    // without a value, and this function has a picture to return.
    if (!panel::stillPictureOf(bytes.data(), bytes.size(), still, leftOut, why)) ADD_FAILURE() << why.c_str();
    return bench::PanelHost::image(still.canvas());
}

// The panel's pixels over a rectangle equal a picture's, at 1:1.
void expectDrawnAt(const bench::Image& panel, const bench::Image& picture, int x0, int y0, int inset,
                   const std::string& what) {
    // The inset leaves out that many pixels along each edge of the picture, where an outline would
    // lie. With 0 the whole picture is compared.
    int differ = 0;
    for (int y = inset; y < picture.height - inset; ++y)
        for (int x = inset; x < picture.width - inset; ++x)
            differ += !(panel.at(x0 + x, y0 + y) == picture.at(x, y));
    EXPECT_EQ(differ, 0) << what;
}

// A gauge that cannot run shows its still picture, outlined and named, at
// its natural size; with still pictures asked for, no gauge runs and every
// one shows its still picture, unmarked.
TEST(Panel, AGaugeThatCannotRunShowsItsStillPicture) {
    const fs::path dir = makePanel("still",
                                   "gauge00=Ostrin.Lark_Throttle.gau, 5, 10\n"
                                   "gauge01=still_calls_unoffered_slot, 120, 30\n"
                                   "gauge02=Varnel_T8_FSEL, 250, 100\n");
    fs::copy_file(fixture("still_calls_unoffered_slot"), dir / "still_calls_unoffered_slot.gau");
    const std::string cfg = (dir / "panel.cfg").string();
    const PanelRun run = runPanel(cfg);
    // The status is 1 because one gauge misbehaved. The panel is still drawn, and the picture is
    // checked below.
    ASSERT_EQ(run.status, 1) << run.output << run.error;
    EXPECT_NE(run.output.find("at 120,30 size 91x167; misbehaved, boxed: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("; shown still\n"), std::string::npos) << run.output;
    const bench::Rgb box{0xFF, 0x00, 0xFF};
    EXPECT_EQ(run.picture.at(120, 30), box);
    EXPECT_EQ(run.picture.at(120 + 90, 30 + 166), box);
    const bench::Image fixtureStill = stillDrawing(fixture("still_calls_unoffered_slot"));
    // Inside the outline and below its key's lettering (rows 2 to 6), the still picture.
    int differ = 0;
    // The outline takes column 0, column 90 and row 166, so the loops stop before them, and they
    // start at row 8 to stay clear of the key. What remains must be the still picture unchanged.
    for (int y = 8; y < 166; ++y)
        for (int x = 1; x < 90; ++x) differ += !(run.picture.at(120 + x, 30 + y) == fixtureStill.at(x, y));
    EXPECT_EQ(differ, 0);

    // The last argument asks for still pictures. The same panel now ends with status 0, because
    // the gauge that misbehaves when run is not run. The press at 150,100 falls on that gauge,
    // which covers 120 to 210 across and 30 to 196 down.
    const PanelRun still = runPanel(cfg, "", 0, {}, {{150, 100}}, layout::kMousePress, true);
    ASSERT_EQ(still.status, 0) << still.output << still.error;
    EXPECT_NE(still.output.find("still pictures: every gauge drawn from its library's records, no library loaded and "
                                "no code run"),
              std::string::npos);
    for (const char* line : {"gauge00 (line 3) Ostrin.Lark_Throttle.gau, 5, 10: Ostrin.Lark_Throttle.gau in the panel "
                             "folder, gauge \"Ostrin.Lark_Throttle.gau\"; at 5,10 size 91x167; still\n",
                             "at 120,30 size 91x167; still\n", "at 250,100 size 100x92; still\n",
                             "at 150,100: gauge01 (foreign fixture) is still and takes nothing"})
        EXPECT_NE(still.output.find(line), std::string::npos) << line << "\n" << still.output;
    expectDrawnAt(still.picture, stillDrawing(kThrottle), 5, 10, 0, "the throttle, still");
    expectDrawnAt(still.picture, fixtureStill, 120, 30, 0, "the fixture, still and unmarked");
    expectDrawnAt(still.picture, stillDrawing(kSelector), 250, 100, 0, "the selector, still");
    // With every variable at 0 the throttle's still picture is its running one.
    expectDrawnAt(still.picture, ownDrawing(kThrottle), 5, 10, 0, "the throttle, as it runs at 0");
}

// Without a background the panel is as large as its gauges reach (64 x 64 at
// the least); a gauge after a gap in the numbers is drawn, outlined in yellow.
TEST(Panel, WithoutABackgroundItIsAsLargeAsItsGaugesAndAGapIsMarked) {
    const fs::path dir = makePanel("no background", "");
    // Replaces the configuration that makePanel wrote, which names a background. back.bmp stays in
    // the folder, but nothing refers to it, so it must not be shown.
    std::ofstream(dir / "panel.cfg") << "[Window00]\ngauge00=Varnel_T8_FSEL, 0, 0\ngauge02=Varnel_T8_MIX, 200, 10\n";
    const PanelRun run = runPanel((dir / "panel.cfg").string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("showing window 00: no background, 247x92, a unit a pixel"), std::string::npos)
        << run.output;
    // The mixture at X 200 reaches furthest right with its 47 pixels. Downward it ends at 10 + 76,
    // which is 86, so the selector's 92 decides the height.
    ASSERT_EQ(run.picture.width, 200 + 47);
    ASSERT_EQ(run.picture.height, 92);
    const bench::Rgb yellow{0xFF, 0xD8, 0x00}, grey{0x30, 0x30, 0x30};
    // The first and the last pixel of the mixture's rectangle: 200 + 46 is 246 and 10 + 75 is 85.
    // It is marked because no line is numbered 1.
    EXPECT_EQ(run.picture.at(200, 10), yellow);
    EXPECT_EQ(run.picture.at(246, 85), yellow);
    // Row 89 lies under the mixture, which ends at row 85, but still inside the panel of 92 rows.
    // No gauge covers it, so it shows the colour of the empty panel.
    EXPECT_EQ(run.picture.at(220, 89), grey) << "below the mixture lever: no background";
    EXPECT_FALSE(run.picture.at(0, 0) == yellow) << "the gauge before the gap is not marked";
}

// A background is found as Windows finds it: its name case aside, in a
// folder under the panel's when file= names one (either slash); check agrees.
TEST(Panel, ABackgroundIsFoundCaseAsideAndInAFolderUnderThePanel) {
    const fs::path dir = makePanel("background_names", "");
    fs::create_directories(dir / "Pictures");
    writeBackground(dir / "Pictures/Night.BMP", 120, 80, {1, 2, 3});
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {{"BACK.bmp", "background 400x240"},
                 {"Pictures\\night.bmp", "background 120x80"},
                 {"Pictures/Night.BMP", "background 120x80"},
                 {"Pictures\\gone.bmp", "no background (there is no file gone.bmp)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case writes the file anew, and the temporary stream closes it before the panel and
        // the check command read it.
        std::ofstream(dir / "panel.cfg", std::ios::trunc) << "[Window00]\nfile=" << c.value << "\n";
        const PanelRun run = runPanel((dir / "panel.cfg").string());
        EXPECT_NE(run.output.find(std::string("showing window 00: ") + c.shown), std::string::npos) << run.output;
        const CommandResult checked = runBench("check " + (dir / "panel.cfg").string());
        // Taken from the expected text, so that the table need not say it twice. The check command
        // must complain in just the case where the panel shows no background, and keep quiet in
        // the other three.
        const bool missing = std::string(c.shown).rfind("no background", 0) == 0;
        EXPECT_EQ(checked.output.find("there is no such file") != std::string::npos, missing) << checked.output;
    }
}

TEST(Panel, FindsGaugesInTheSimulatorsGaugesFolderThenThePanelFolder) {
    const fs::path sim = temporary("gauge-panel-sim");
    fs::remove_all(sim);
    // The panel folder lies three levels under the simulator's folder. Only the path of panel.cfg
    // is passed to the run below, so the Gauges folder has to be found from it.
    const fs::path panelDir = sim / "Aircraft" / "Lark" / "panel";
    fs::create_directories(panelDir);
    fs::create_directories(sim / "Gauges");
    fs::copy_file(kThrottle, sim / "Gauges" / "Ostrin.Lark_Throttle.gau");
    // In another case than the line's, as Windows' file names may be.
    fs::copy_file(kMixture, panelDir / "VARNEL_T8_MIX.GAU");
    // The copy's file name has nothing in common with the gauge's name, so gauge02 can only be
    // found by looking into the libraries.
    fs::copy_file(kSelector, sim / "Gauges" / "renamed_selector.gau");
    writeBackground(panelDir / "back.bmp", 300, 200, {0, 0, 0});
    std::ofstream(panelDir / "panel.cfg") << "[Window00]\nfile=back.bmp\ngauge00=Ostrin.Lark_Throttle.gau, 0, 0\n"
                                             "gauge01=varnel_t8_mix, 100, 0\ngauge02=Varnel_T8_FSEL, 150, 0\n";
    const PanelRun run = runPanel((panelDir / "panel.cfg").string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Ostrin.Lark_Throttle.gau in the simulator's Gauges folder"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("VARNEL_T8_MIX.GAU in the panel folder, gauge \"Varnel_T8_MIX\""), std::string::npos);
    // No file of that name: the library whose gauge has that name.
    EXPECT_NE(run.output.find("renamed_selector.gau in the simulator's Gauges folder, gauge \"Varnel_T8_FSEL\""),
              std::string::npos)
        << run.output;
}

TEST(Panel, RefusesWhatItCannotShowWithOneSentence) {
    const fs::path dir = makePanel("refused", "gauge00=Varnel_T8_MIX, 0, 0\n");
    writeBackground(dir / "huge.bmp", 1, 1, {0, 0, 0});
    {
        // A header that claims 5000 pixels across: refused before it is read.
        std::fstream f(dir / "huge.bmp", std::ios::in | std::ios::out | std::ios::binary);
        const uint32_t width = 5000;
        // The width stands at offset 18 of a BMP file. Only the header changes: the file still
        // holds the data of a single pixel, so the limit has to be checked on the header's
        // numbers. The stream must close at the end of this block so that the change reaches the
        // disk.
        f.seekp(18);
        f.write(reinterpret_cast<const char*>(&width), 4);
    }
    std::ofstream(dir / "huge.cfg") << "[Window00]\nfile=huge.bmp\n";
    // With no background the size comes from size_mm, at one pixel a unit, so 5000,10 is 5000
    // pixels wide and over the limit of 4096, although its height is small.
    std::ofstream(dir / "big.cfg") << "[Window00]\nsize_mm=5000,10\ngauge00=A,0,0\n";
    // One byte more than 1 MiB. The content is all comment, so the size is the only ground on
    // which this file is refused for being large.
    std::ofstream(dir / "large.cfg") << std::string(1024 * 1024 + 1, ';');
    const struct {
        std::string args, says;
    } table[] = {
        {(dir / "missing.cfg").string(), "missing.cfg: there is no such file"},
        {(dir / "large.cfg").string(), "is larger than 1 MiB"},
        {(dir / "huge.cfg").string(), "huge.bmp: the background is 5000x1 pixels, larger than 4096x4096"},
        {(dir / "big.cfg").string(), "big.cfg: the panel is 5000x10 pixels, larger than 4096x4096"},
        {(dir / "panel.cfg").string() + " --window 1", "panel.cfg: has no window 01 (it has 1 window)"},
    };
    for (const auto& t : table) {
        const CommandResult r = runBench("panel " + t.args);
        // Status 2 means that no panel was shown, in contrast to 1, with which a panel that ran
        // with a misbehaving gauge ends.
        EXPECT_EQ(r.status, 2) << t.args << "\n" << r.output;
        EXPECT_NE(r.output.find(t.says), std::string::npos) << r.output;
        // Exactly one line end: the refusal is a single sentence, with no report of the gauges
        // before it or after it.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

// The gauge lines README.txt gives a newcomer, in both forms, each run.
TEST(Panel, TheReadmesGaugeLinesFindAndRunEveryGauge) {
    std::ifstream in(std::string(TESTS_DIR) + "/../tools/release/README.txt");
    std::vector<std::string> forms(1);
    for (std::string line; std::getline(in, line);) {
        // The prefix is ten characters long, so the character at 10 is the first one after the
        // word gauge; it must be a digit, which leaves out ordinary text. If the line ends there,
        // the string gives a zero character, which is no digit. The cast is needed because isdigit
        // is not defined for negative values.
        if (line.rfind("     gauge", 0) != 0 || !std::isdigit(static_cast<unsigned char>(line[10]))) continue;
        // A line for gauge00 starts the next form, except when the current one is still empty, as
        // it is for the very first line. Otherwise the list would begin with an empty form and the
        // count below would be 3.
        if (line.rfind("     gauge00", 0) == 0 && !forms.back().empty()) forms.emplace_back();
        forms.back() += line.substr(5) + "\n";
    }
    // A README that could not be opened leaves the one empty form the list started with, so it
    // fails here and does not pass with nothing tested.
    ASSERT_EQ(forms.size(), 2u) << "the simulator's form and the later form";
    for (size_t i = 0; i < forms.size(); ++i) {
        const fs::path dir = makePanel("readme" + std::to_string(i), forms[i]);
        const PanelRun run = runPanel((dir / "panel.cfg").string());
        EXPECT_EQ(run.status, 0) << run.output;
        size_t running = 0;
        // Counts the report's running gauges by searching on from one past each hit. All three
        // must run in each form, and a form that finds them but draws a warning fails below.
        for (size_t at = run.output.find("; running"); at != std::string::npos; at = run.output.find("; running", at + 1))
            ++running;
        EXPECT_EQ(running, 3u) << forms[i] << run.output;
        EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
    }
}

}  // namespace

// ---- Layout mode -------------------------------------------------------------

namespace {

// The members are built in the order they are declared, and each takes a reference or pointer to
// earlier ones: the host writes to log, the runner uses host and config, and the layout works on
// the runner. Changing the order would hand out objects not yet built, and a copied OpenPanel
// would still refer to the members of the first one.
struct OpenPanel {
    std::string log;
    bench::PanelHost host{&log};
    panel::PanelConfig config;
    bench::PanelRunner runner{host, config};
    panel::LayoutEditor<bench::PanelRunner> layout{runner};
    bench::PanelFile file;
    explicit OpenPanel(const fs::path& cfg) : file(cfg.string(), "") {
        // A constructor cannot use the ASSERT forms, so a panel that does not open is reported
        // here and the test goes on with what there is.
        EXPECT_EQ(runner.open(file.request(0)), 0) << runner.error();
    }
    bench::Image picture(bool overlay = false) {
        // The overlay is drawn onto the canvas after the gauges, so that the outlines lie on top.
        // It goes onto this drawing alone, and a picture asked for without it shows none.
        panel::Canvas c = runner.draw();
        if (overlay) layout.overlay(c);
        return bench::PanelHost::image(c);
    }
    std::string line() {
        panel::Text t;
        // Empty when no gauge is picked. The text is copied into the returned string before t goes
        // out of scope.
        return layout.line(t) ? t.c_str() : "";
    }
};

}  // namespace

// Halves go away from zero: 7 pixels at two a unit are 3.5 and become 4, and -3 are -1.5 and
// become -2. At 5 pixels for 2 units, 3 pixels are 1.2 and become 1. Placing a gauge rounds
// differently, always down, so the two are not simply each other's reverse.
TEST(PanelLayout, PixelsBecomeTheNearestUnit) {
    const struct {
        int32_t pixels, perPixels, perUnits, units;
    } cases[] = {{12, 1, 1, 12}, {-8, 1, 1, -8}, {7, 2, 1, 4},  {-3, 2, 1, -2},
                 {1, 2, 1, 1},   {-1, 2, 1, -1}, {5, 5, 2, 2},  {3, 5, 2, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(panel::toUnits(c.pixels, panel::Scale{c.perPixels, c.perUnits}), c.units)
            << c.pixels << " pixels at " << c.perPixels << "/" << c.perUnits;
}

// The promise of layout mode: what the window shows after a move or a sizing
// is exactly the panel the saved file gives, and the file changes only in
// those digits. The expectations are worked out by hand from the scale.
TEST(PanelLayout, AMovedOrSizedGaugeLooksAsTheSavedFileMakesIt) {
    const struct {
        const char* name;
        std::string before, after;  // the file's lines before and after the save
        // Press and drag are panel pixels, while the nudge is in units. At two pixels a unit the
        // drag of 7 right and 3 up moves 100,20 by 3.5 and -1.5, rounded to 4 and -2, which gives
        // 104,18; the nudge of -1,-1 then makes it the 103,17 in the expected line.
        int pressX, pressY, dragX, dragY, nudgeX, nudgeY;
    } cases[] = {
        {"one to one", "gauge00=Varnel_T8_MIX, 128, 40, 70\ngauge01=Varnel_T8_FSEL, 228, 60\n",
         "gauge00=Varnel_T8_MIX, 140, 48, 70\ngauge01=Varnel_T8_FSEL, 228, 60\n", 150, 60, 162, 68, 0, 0},
        // 400 pixels for 200 units: two pixels a unit.
        {"two to one", "size_mm=200\ngauge00=Ostrin.Lark_Throttle.gau, 10, 10\ngauge01=Varnel_T8_FSEL, 100, 20, 40\n",
         "size_mm=200\ngauge00=Ostrin.Lark_Throttle.gau, 10, 10\ngauge01=Varnel_T8_FSEL, 103, 17, 40\n", 210, 50, 217,
         47, -1, -1},
        // The size handle: the selector at 228,60 is 100x92 pixels; picked, then
        // its bottom-right corner dragged 20 left and 10 down: W = 100 - 20, and
        // a line without a size gets W alone.
        {"sized", "gauge00=Varnel_T8_FSEL, 228, 60\n", "gauge00=Varnel_T8_FSEL, 228, 60, 80\n", 325, 149, 305, 159, 0,
         0},
        // W and H both given, two pixels a unit: 40x30 units are 80x60 pixels
        // at 20,20; the handle dragged 9 right (4.5: 5 units) and 4 up (-2).
        {"sized W and H", "size_mm=200\ngauge00=Varnel_T8_FSEL, 10, 10, 40, 30 // kept\n",
         "size_mm=200\ngauge00=Varnel_T8_FSEL, 10, 10, 45, 28 // kept\n", 97, 77, 106, 73, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = makePanel(std::string("layout ") + c.name, c.before);
        std::string log;
        bench::PanelHost host(&log);
        bench::EditedPanel edited(host);
        const std::string text = readFile(dir / "panel.cfg");
        ASSERT_TRUE(edited.open((dir / "panel.cfg").string().c_str(), nullptr, text.data(), text.size()));
        ASSERT_EQ(edited.show(0), 0) << edited.error();
        panel::Text why;
        // The row's name decides how it is played: one that starts with sized presses twice, first
        // 10 pixels up and left of the handle to pick the gauge and then on the handle. A renamed
        // row would take the other path.
        const bool sizing = std::string(c.name).rfind("sized", 0) == 0;
        if (sizing) edited.press(c.pressX - 10, c.pressY - 10);  // picked first: then the handle shows
        // In the rows that only move a gauge nothing is pressed yet, so this also shows that a
        // release without a press is no error.
        ASSERT_TRUE(edited.release(why)) << why.c_str();
        edited.press(c.pressX, c.pressY);
        edited.drag(c.dragX, c.dragY);
        ASSERT_TRUE(edited.release(why)) << why.c_str();
        if (c.nudgeX || c.nudgeY) {
            ASSERT_TRUE(edited.nudge(c.nudgeX, c.nudgeY, why)) << why.c_str();
        }
        panel::Text line;
        ASSERT_TRUE(edited.layout().line(line)) << log;
        // The edited line must already read as it will in the file, before anything is saved. It
        // is looked for inside the expected text because that holds the other lines too.
        EXPECT_NE(c.after.find(line.c_str()), std::string::npos) << line.c_str();
        // Taken before the save, so it is what the user sees while editing and not a picture
        // already built from the new file.
        const std::vector<bench::Rgb> shown = bench::PanelHost::image(edited.runner().draw()).pixels;
        struct Out {
            // Takes the lines that saving reports and drops them; the test judges the save by its
            // status and by the file.
            void line(const panel::Text&) {}
        } out;
        ASSERT_EQ(edited.save(out, why), 0) << why.c_str();
        // The whole file is compared, so a changed blank, a lost comment or another line touched
        // by the save would fail here.
        EXPECT_EQ(readFile(dir / "panel.cfg"), "[Window00]\nfile=back.bmp\n" + c.after);
        // Opened afresh from the file, with a host and a runner of its own. Equal pixels therefore
        // mean that the saved numbers alone give the picture seen while editing, with nothing
        // carried over from the session.
        OpenPanel saved(dir / "panel.cfg");
        EXPECT_TRUE(shown == saved.picture().pixels);
        // The pointer still holds the gauge where it let go of it.
        if (!sizing) {
            // Left out for sizing, where the pointer may end up off the gauge. In the first sized
            // row the selector becomes 80 wide and so 73 high, from 60 down to row 132, while the
            // pointer lets go at row 159.
            EXPECT_EQ(edited.runner().placementAt(c.dragX, c.dragY), edited.layout().selected());
        }
        EXPECT_GE(edited.layout().selected(), 0) << "the edited gauge stays picked";
    }
}

TEST(PanelLayout, OutlinesEveryGaugeWithItsKeyAndPicksTheTopmost) {
    OpenPanel p(makePanel("outlines", "gauge00=Varnel_T8_FSEL, 0, 0\ngauge01=Varnel_T8_FSEL, 50, 0\ngauge02=Nothing, 200, 100\n") / "panel.cfg");
    const bench::Image plain = p.picture(), outlined = p.picture(true);
    // Each gauge's corners in the layout colour, the box of the missing one included.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {149, 91}, {50, 0}, {200, 100}, {247, 147}})
        EXPECT_EQ(outlined.at(x, y), (bench::Rgb{0x00, 0xE0, 0xFF})) << x << "," << y;
    EXPECT_FALSE(plain.pixels == outlined.pixels);
    EXPECT_EQ(p.line(), "") << "nothing is picked yet";
    p.layout.press(60, 30);  // where the two overlap: the later line lies on top
    EXPECT_EQ(p.line(), "gauge01=Varnel_T8_FSEL, 50, 0");
    EXPECT_EQ(p.picture(true).at(50, 0), (bench::Rgb{0xFF, 0xFF, 0xFF})) << "the picked gauge stands out";
    // The last pixel of the 400 by 240 panel, clear of every gauge and box. The press must also
    // drop the earlier pick, so the line becomes empty again.
    p.layout.press(399, 239);
    EXPECT_EQ(p.line(), "") << "a press on the bare panel picks nothing";
}

// The trackbars beside a panel: every variable a usable gauge follows, in the
// table's order (a missing gauge follows nothing).
TEST(PanelLayout, TheVariablesFollowedAreThoseOfTheUsableGauges) {
    OpenPanel p(makePanel("followed", "gauge00=Varnel_T8_FSEL, 0, 0\ngauge01=Ostrin.Lark_Throttle.gau, 100, 0\n"
                                      "gauge02=Varnel_T8_FSEL, 200, 0\ngauge03=Nothing, 300, 0\n") /
                "panel.cfg");
    uint32_t tokens[8] = {};
    // Four lines give two variables: the second selector follows the same one as the first, which
    // is listed once, and the missing gauge adds none. The throttle's 0x80 comes first although
    // the selector stands first in the file, so the order is not that of the lines.
    ASSERT_EQ(p.runner.followedVariables(tokens, 8), 2);
    EXPECT_EQ(tokens[0], 0x80u);
    EXPECT_EQ(tokens[1], 0x133u);
}
