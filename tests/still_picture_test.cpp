// The still picture, read from a library's bytes with no code run: our three
// gauges' stills against their running pictures with every variable at 0,
// the fixtures' trees (kinds not ours, a cycle, pointers off the file, a
// gauge no host can run), damaged copies, and memory running out.
#include "panel/still/still_picture.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>

#include "bench/panel_memory.h"
#include "bench/picture.h"
#include "panel/still/gauge_name.h"
#include "panel/still/pe_bytes.h"
#include "panel/still/still_gauge.h"
#include "test_support.h"

using namespace testing_support;
using bench::Image;
using bench::Rgb;

namespace {

struct Still {
    bool ok = false;
    std::string why;
    int leftOut = 0;
    std::vector<std::string> lines;  // describeStillElement, one per element
    Image picture;
};

// The bytes read, and the reader's element list and pixels, each against a
// page with no access (after the last byte, or before the first): a read or
// write outside them stops the test there.
Still stillOf(const std::vector<uint8_t>& file, bench::Guard where) {
    Still s;
    auto* bytes = static_cast<uint8_t*>(bench::guardedBlock(file.size(), where));
    if (!bytes) throw std::runtime_error("no pages for the guarded bytes");
    std::copy(file.begin(), file.end(), bytes);
    panel::StillGauge gauge;
    panel::StillPicture picture;
    panel::Text why;
    bench::guardAllocations(where);
    s.ok = panel::readStillGauge(bytes, file.size(), gauge, why) && panel::drawStillPicture(gauge, picture, why);
    bench::guardAllocations(bench::Guard::None);
    s.why = why.c_str();
    std::shared_ptr<uint8_t> unmap(bytes, bench::releaseGuarded);
    if (!s.ok) return s;
    s.leftOut = gauge.leftOut;
    for (int i = 0; i < gauge.count; ++i) {
        panel::Text line;
        panel::describeStillElement(gauge.elements[i], line);
        s.lines.push_back(line.c_str());
    }
    s.picture = Image(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = picture.at(x, y);
            s.picture.at(x, y) = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        }
    return s;
}

bool operator==(const Still& a, const Still& b) {
    return a.ok == b.ok && a.why == b.why && a.leftOut == b.leftOut && a.lines == b.lines &&
           a.picture.width == b.picture.width && a.picture.height == b.picture.height &&
           a.picture.pixels == b.picture.pixels;
}

// Read with the guards after, then before: the same answer both ways.
Still stillOf(const std::vector<uint8_t>& bytes) {
    Still after = stillOf(bytes, bench::Guard::After);
    EXPECT_TRUE(after == stillOf(bytes, bench::Guard::Before)) << after.why;
    return after;
}

Still stillOf(const std::string& path) { return stillOf(readBytes(path)); }

// The first place two pictures differ, or "" when they are the same.
std::string difference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height)
        return std::to_string(a.width) + " x " + std::to_string(a.height) + " against " + std::to_string(b.width) +
               " x " + std::to_string(b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(a.at(x, y) == b.at(x, y))) return "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

// The running picture, as the bench draws it, with every variable at 0 (set
// after initialize, so the selector's own left turn is undone).
Image runningAtZero(const std::string& path) {
    bench::GaugeHost host(path);
    host.start(
        {{layout::kThrottleLeverVariable, 0}, {layout::kMixtureLeverVariable, 0}, {layout::kSelectorVariable, 0}});
    return host.draw();
}

TEST(StillPicture, OurGaugesLookAsTheyDoRunningWithEveryVariableAtZero) {
    for (const std::string& path : {kThrottle, kMixture, kSelector}) {
        const Still s = stillOf(path);
        ASSERT_TRUE(s.ok) << path << ": " << s.why;
        EXPECT_EQ(s.leftOut, 0) << path;
        EXPECT_EQ(difference(s.picture, runningAtZero(path)), "") << path;
        // The elements as the bench reads them, in the same order.
        const bench::GaugeHost host(path);
        std::vector<const bench::ElementView*> tree;
        std::function<void(const bench::ElementView&)> walk = [&](const bench::ElementView& e) {
            tree.push_back(&e);
            for (const auto& c : e.children) walk(c);
        };
        walk(host.gauge().root);
        ASSERT_EQ(s.lines.size(), tree.size()) << path;
        for (size_t i = 0; i < tree.size(); ++i) {
            const auto& e = *tree[i];
            const std::string kind = e.kind == 0 ? "static picture" : e.kind == 3 ? "slider" : "icon";
            const std::string indent(i ? 2 : 0, ' ');
            EXPECT_EQ(s.lines[i].rfind(indent + kind + ", bitmap " + std::to_string(e.resourceId) + " (", 0), 0u)
                << path << ": " << s.lines[i];
            EXPECT_NE(s.lines[i].find("at (" + std::to_string(e.x) + ", " + std::to_string(e.y) + "), " +
                                      std::to_string(e.pictures.front().width) + " x " +
                                      std::to_string(e.pictures.front().height)),
                      std::string::npos)
                << path << ": " << s.lines[i];
        }
    }
}

// The selector's icon is chosen by its value callback, which the still cannot
// call. Worked by hand: the callback answers its variable as a float64
// (selector_test), so at 0 it answers 0.0; iconPicture(0.0, 4) is 0, the
// first picture, bitmap 0x2000 (the digit 0): the picture the still shows.
// The selector's own start turns it left, to 2, and then the two differ.
TEST(StillPicture, TheSelectorsIconShowsItsFirstPictureAsTheRunningOneDoesAtZero) {
    const Still s = stillOf(kSelector);
    ASSERT_TRUE(s.ok) << s.why;
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[1], "  icon, bitmap 8192 (0x2000), at (1, 1), 100 x 92, the first of 4 pictures");
    EXPECT_EQ(panel::iconPicture(0.0, 4), 0);
    EXPECT_EQ(s.picture.at(28 + 1, 43 + 1 + 8), (Rgb{192, 192, 192})) << "the digit 0";
    bench::GaugeHost turned(kSelector);
    turned.start();
    ASSERT_EQ(turned.simulation().get(layout::kSelectorVariable), 2);
    EXPECT_NE(difference(s.picture, turned.draw()), "");
}

// The fixtures' one bitmap (the throttle shaft, 91 x 167), composed by the
// bench's own rule: the root as it is, every other picture without index 0.
Image composed(const std::vector<std::pair<int, int>>& overlays) {
    const bench::PeFile file = bench::readPeFile(fixture("misbehaving"));
    const bench::Picture p = bench::decodeDib(file.findBitmap(1)->dib, 1, "fixture");
    Image canvas(p.width, p.height);
    bench::blit(canvas, p, 0, 0, false);
    for (const auto& [x, y] : overlays) bench::blit(canvas, p, x, y, true);
    return canvas;
}

struct FixtureCase {
    const char* name;
    const char* refusal;  // empty: it draws
    int leftOut = 0;
    std::vector<std::string> lines = {};
    std::vector<std::pair<int, int>> overlays = {};
};

const std::string kRoot = "static picture, bitmap 1 (0x1), at (0, 0), 91 x 167";
const std::string kSlider = "  slider, bitmap 1 (0x1), at (30, 50), 91 x 167";

// The lines of the fixtures' trees of static pictures, all bitmap 1 at (0,
// 0): a chain one element to a level when `levels` is all ones; otherwise
// the root's list of levels[0] groups, group g holding levels[1 + g] leaves.
std::vector<std::string> treeLines(const std::vector<int>& levels) {
    const std::string picture = "static picture, bitmap 1 (0x1), at (0, 0), 91 x 167";
    std::vector<std::string> lines = {kRoot};
    if (std::all_of(levels.begin(), levels.end(), [](int n) { return n == 1; })) {
        for (size_t d = 1; d <= levels.size(); ++d) lines.push_back(std::string(2 * d, ' ') + picture);
        return lines;
    }
    for (int g = 0; g < levels[0]; ++g) {
        lines.push_back("  " + picture);
        for (int k = 0; k < levels[size_t(1 + g)]; ++k) lines.push_back("    " + picture);
    }
    return lines;
}

const FixtureCase kFixtures[] = {
    {"misbehaving", "", 0, {kRoot}},
    // Kinds 2 and 9 left out; the icon below kind 2 is drawn, clipped at the
    // left and the bottom, and the slider after it.
    {"still_other_kinds",
     "",
     2,
     {kRoot, "  kind 2 (left out), bitmap 5 (0x5), at (1, 2)",
      "    icon, bitmap 1 (0x1), at (-20, 100), 91 x 167, the first of 2 pictures",
      "    kind 9 (left out), bitmap 6 (0x6), at (0, 0)", kSlider},
     {{-20, 100}, {30, 50}}},
    // No host of ours runs it; its still picture is what it looks like.
    {"still_calls_unoffered_slot", "", 0, {kRoot, kSlider}, {{30, 50}}},
    {"still_cycle", "the element tree loops back on itself at 0x"},
    {"pointer_outside", "the element list at 0x1000 lies outside the file"},
    {"still_pointer_beyond", "the element at 0x7FFF0000 lies outside the file"},
    {"still_deep", "the element tree is more than 8 lists deep"},
    // As deep as the readers allow, and as many elements as the still holds.
    {"still_at_depth_limit", "", 0, treeLines({1, 1, 1, 1, 1, 1, 1, 1}), std::vector<std::pair<int, int>>(8)},
    {"still_elements_256", "", 0, treeLines({4, 63, 63, 63, 62}), std::vector<std::pair<int, int>>(255)},
    {"still_elements_257", "the element tree has more than 256 elements"},
    {"still_header_version", "the gauge header has version 611, not 610"},
    {"still_missing_bitmap", "bitmap 77 (0x4D) of the element at 0x"},
    {"no_linkage", "the library exports no Linkage"},
    {"unterminated_list", "the root element list at 0x"},
};

TEST(StillPicture, FixturesDrawOrSayWhatIsWrong) {
    for (const FixtureCase& c : kFixtures) {
        const Still s = stillOf(fixture(c.name));
        if (*c.refusal) {
            EXPECT_FALSE(s.ok) << c.name;
            EXPECT_EQ(s.why.rfind(c.refusal, 0), 0u) << c.name << ": " << s.why;
            EXPECT_EQ(s.picture.width, 0) << c.name;
            continue;
        }
        ASSERT_TRUE(s.ok) << c.name << ": " << s.why;
        EXPECT_EQ(s.leftOut, c.leftOut) << c.name;
        EXPECT_EQ(s.lines, c.lines) << c.name;
        EXPECT_EQ(difference(s.picture, composed(c.overlays)), "") << c.name;
    }
    EXPECT_NE(stillOf(fixture("still_missing_bitmap")).why.find("is not among the library's resources"),
              std::string::npos);
    EXPECT_NE(stillOf(fixture("unterminated_list")).why.find("has no null end within 64 entries"), std::string::npos);
}

void setWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.at(at + size_t(k)) = uint8_t(v >> (8 * k));
}

// A fixture's bytes with `n` bytes of its element `index` (in drawing order)
// set to `value` at `field` of the record, where the reader finds it in the file.
std::vector<uint8_t> withField(const std::string& path, int index, uint32_t field, uint64_t value, int n) {
    auto b = readBytes(path);
    panel::StillGauge g;
    panel::Text why;
    panel::pe::Library lib;
    bool ok = true;
    size_t at = 0;
    if (!panel::readStillGauge(b.data(), b.size(), g, why) || index >= g.count || !lib.open(b.data(), b.size()) ||
        !lib.offset(g.elements[index].address - lib.imageBase + field, at, ok))
        throw std::runtime_error(path + ": no element " + std::to_string(index) + " to patch");
    for (int k = 0; k < n; ++k) b.at(at + size_t(k)) = uint8_t(value >> (8 * k));
    return b;
}

// Both words of an element's place, as one 8-byte field.
constexpr uint64_t place(int32_t x, int32_t y) { return uint32_t(x) | uint64_t(uint32_t(y)) << 32; }

struct FieldCase {
    const char* name;
    int element;  // of still_other_kinds: 2 the icon, 4 the slider
    uint32_t field;
    uint64_t value;
    int bytes;
    std::string line;  // the element's line as it then reads
    std::vector<std::pair<int, int>> overlays;
};

const std::string kSliderLeftOut = "  slider, bitmap 1 (0x1), at (30, 50), left out: its scale is not a finite number";

FieldCase sliderScale(const char* name, uint64_t bits) {
    return {name, 4, layout::slider::verticalScale, bits, 8, kSliderLeftOut, {{-20, 100}}};
}

// The icon placed at (x, y), drawn with the slider at its own place.
FieldCase iconAt(const char* name, int32_t x, int32_t y, std::vector<std::pair<int, int>> overlays) {
    const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {name,        2, layout::element::positionX,
            place(x, y), 8, "    icon, bitmap 1 (0x1), at " + at + ", 91 x 167, the first of 2 pictures",
            overlays};
}

const FieldCase kFields[] = {
    {"IconWithNoPictures",
     2,
     layout::icon::pictureCount,
     0,
     4,
     "    icon, bitmap 1 (0x1), at (-20, 100), no picture",
     {{30, 50}}},
    // No host can place a slider whose scale is not a number: the rest is drawn.
    sliderScale("SliderScaleNotANumber", 0x7FF8000000000000),
    sliderScale("SliderScaleInfinite", 0x7FF0000000000000),
    sliderScale("SliderScaleMinusInfinite", 0xFFF0000000000000),
    // Above and left of the gauge's top edge: clipped, nothing written outside.
    iconAt("IconAbove", -20, -100, {{-20, -100}, {30, 50}}),
    iconAt("IconAboveRight", 60, -10, {{60, -10}, {30, 50}}),
    iconAt("IconItsLastPixelAtTheCorner", -90, -166, {{-90, -166}, {30, 50}}),
    iconAt("IconWhollyAboveLeft", -91, -167, {{30, 50}}),
    iconAt("IconFarthestAboveLeft", INT32_MIN, INT32_MIN, {{30, 50}}),
    {"SliderAboveLeft",
     4,
     layout::element::positionX,
     place(-30, -60),
     8,
     "  slider, bitmap 1 (0x1), at (-30, -60), 91 x 167",
     {{-20, 100}, {-30, -60}}},
};

TEST(StillPicture, ElementsPlacedOrCountedOddlyDrawAsTheHostsWould) {
    const FixtureCase& base = kFixtures[1];
    ASSERT_STREQ(base.name, "still_other_kinds");
    for (const FieldCase& c : kFields) {
        const Still s = stillOf(withField(fixture(base.name), c.element, c.field, c.value, c.bytes));
        ASSERT_TRUE(s.ok) << c.name << ": " << s.why;
        auto lines = base.lines;
        lines.at(size_t(c.element)) = c.line;
        EXPECT_EQ(s.lines, lines) << c.name;
        EXPECT_EQ(s.leftOut, base.leftOut) << c.name;
        EXPECT_EQ(difference(s.picture, composed(c.overlays)), "") << c.name;
    }
}

// The library with section `index` moved to the file's end: its raw data
// appended, its entry pointing there. `start` takes where it now begins.
std::vector<uint8_t> withSectionLast(std::vector<uint8_t> b, uint32_t index, size_t& start) {
    const size_t pe = peOffset(b), entry = pe + 24 + (b.at(pe + 20) | b.at(pe + 21) << 8) + 40 * size_t(index);
    const auto word = [&](size_t at) {
        return uint32_t(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | b.at(at + 3) << 24);
    };
    const uint32_t rawSize = word(entry + 16), raw = word(entry + 20);
    start = b.size();
    const std::vector<uint8_t> section(b.begin() + std::ptrdiff_t(raw), b.begin() + std::ptrdiff_t(raw + rawSize));
    b.insert(b.end(), section.begin(), section.end());
    setWord(b, entry + 20, uint32_t(start));
    return b;
}

// Every cut of a library, its last byte against a page with no access: the
// record word, directory entry or picture row the file ends in is read no
// further than the end, and each cut gives a picture or one sentence. The
// library as built, then with each section moved last in turn, so that the
// cuts end inside the records of every section while all else is whole.
TEST(StillPicture, EveryCutOfALibraryIsReadNoFurtherThanItsEnd) {
    const auto whole = readBytes(fixture("still_other_kinds"));
    const uint32_t sections = whole.at(peOffset(whole) + 6);
    for (uint32_t moved = 0; moved <= sections; ++moved) {
        size_t start = 1;
        const auto library = moved == sections ? whole : withSectionLast(whole, moved, start);
        for (size_t size = start; size < library.size(); ++size) {
            const std::vector<uint8_t> cut(library.begin(), library.begin() + std::ptrdiff_t(size));
            const Still s = stillOf(cut, bench::Guard::After);
            EXPECT_TRUE(s.ok || !s.why.empty()) << moved << ", " << size;
            auto* bytes = static_cast<uint8_t*>(bench::guardedBlock(size, bench::Guard::After));
            std::copy(cut.begin(), cut.end(), bytes);
            panel::GaugeNames names;
            panel::gaugeNamesInFile(bytes, size, names);
            bench::releaseGuarded(bytes);
        }
    }
}

// The bench runs a tree exactly as deep as the readers allow, and the still
// looks as it does running; one deeper it refuses, as the still does.
TEST(StillPicture, ATreeAtTheDepthLimitLooksAsItDoesRunning) {
    const Still s = stillOf(fixture("still_at_depth_limit"));
    ASSERT_TRUE(s.ok) << s.why;
    EXPECT_EQ(difference(s.picture, runningAtZero(fixture("still_at_depth_limit"))), "");
    EXPECT_THROW(bench::GaugeHost{fixture("still_deep")}, bench::BadFile);
}

TEST(StillPicture, TheRunningHostsCannotShowTheFixturesTheStillDraws) {
    EXPECT_THROW(bench::GaugeHost{fixture("still_other_kinds")}, bench::BadFile) << "kinds not ours";
    bench::GaugeHost host(fixture("still_calls_unoffered_slot"));
    EXPECT_ANY_THROW(host.start()) << "slot 30 stops it";
}

// Byte patches of a real library, each one defect.
struct PatchCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> patch;
    const char* refusal;
};

size_t shaftDibHeader(const std::vector<uint8_t>& b) {
    const uint8_t header[] = {40, 0, 0, 0, 91, 0, 0, 0, 167, 0, 0, 0, 1, 0, 8, 0};
    const auto it = std::search(b.begin(), b.end(), std::begin(header), std::end(header));
    if (it == b.end()) throw std::runtime_error("shaft bitmap not found");
    return size_t(it - b.begin());
}

const PatchCase kPatches[] = {
    {"NotAnExecutable", [](auto& b) { b[0] = 'X'; }, "it is no 32-bit Windows library"},
    {"SixtyFourBit", [](auto& b) { b[peOffset(b) + 24 + 1] = 0x02; }, "it is no 32-bit Windows library"},
    {"FourBitBitmap", [](auto& b) { b[shaftDibHeader(b) + 14] = 4; }, "is not one plane of 8 bits per pixel"},
    {"CompressedBitmap", [](auto& b) { b[shaftDibHeader(b) + 16] = 1; }, "is compressed"},
    {"CoreHeaderBitmap", [](auto& b) { b[shaftDibHeader(b)] = 12; }, "does not have the 40-byte information header"},
    {"TallBitmap", [](auto& b) { b[shaftDibHeader(b) + 9] = 0x7F; }, "has an unusable size"},
    {"ManyColours", [](auto& b) { b[shaftDibHeader(b) + 33] = 2; }, "claims more than 256 colours"},
    // Top-down (a negative height) and taller than any picture: refused
    // before a row is read, whatever the row count makes of the size.
    {"TopDownHuge", [](auto& b) { setWord(b, shaftDibHeader(b) + 8, 0xC0000000); }, "has an unusable size"},
    {"TopDownLowest", [](auto& b) { setWord(b, shaftDibHeader(b) + 8, 0x80000000); }, "has an unusable size"},
    {"TopDownOneTooTall", [](auto& b) { setWord(b, shaftDibHeader(b) + 8, uint32_t(-4097)); }, "has an unusable size"},
    {"Cut", [](auto& b) { b.resize(b.size() - 4000); }, ""},
};

TEST(StillPicture, DefectsOfARealLibraryAreNamed) {
    for (const PatchCase& c : kPatches) {
        auto b = readBytes(kThrottle);
        c.patch(b);
        const Still s = stillOf(b);
        EXPECT_FALSE(s.ok) << c.name;
        EXPECT_NE(s.why.find(c.refusal), std::string::npos) << c.name << ": " << s.why;
        EXPECT_EQ(s.why.find('\n'), std::string::npos) << c.name;
    }
}

// Seeded damaged copies from the damage tool, at random bytes and where the
// reader reads (record words at the file's end, lists, depths, bitmap sizes
// and orientations), all read against guard pages: each gives a picture or
// one sentence, and all of them together take a few seconds at most.
TEST(StillPicture, DamagedCopiesGiveAPictureOrASentence) {
    for (const char* damage : {"", "--at-records "}) {
        const auto dir = temporary("gauge-still");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        constexpr int kCopies = 1500;
        const std::string command = std::string(DAMAGE_LIBRARY) + " " + damage + "20261218 " + std::to_string(kCopies) +
                                    " " + dir.string() + " " + kThrottle + " " + kMixture + " " + kSelector + " " +
                                    fixture("still_other_kinds") + " > " + (dir / "list.txt").string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        const auto start = std::chrono::steady_clock::now();
        int pictures = 0, sentences = 0;
        for (int i = 1; i <= kCopies; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "damaged_%04d.gau", i);
            const Still s = stillOf((dir / name).string());
            if (s.ok) {
                ++pictures;
                EXPECT_GT(s.picture.width, 0) << damage << name;
                EXPECT_GT(s.picture.height, 0) << damage << name;
            } else {
                ++sentences;
                EXPECT_FALSE(s.why.empty()) << damage << name;
                EXPECT_EQ(s.why.find('\n'), std::string::npos) << damage << name;
            }
        }
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Reported, not asserted: a copy that hangs the reader is stopped by the test's own time limit.
        std::cout << "damaged copies " << damage << ": " << pictures << " pictures, " << sentences << " sentences, "
                  << seconds << " s\n";
        EXPECT_GT(pictures, 0);
        EXPECT_GT(sentences, 0);
        std::filesystem::remove_all(dir);
    }
}

// Each allocation failing in turn: the sentence, and no picture.
TEST(StillPicture, RunningOutOfMemoryGivesTheSentenceAndNoPicture) {
    const auto bytes = readBytes(kMixture);
    panel::StillPicture picture;
    panel::Text why;
    int leftOut = 0;
    bench::failAllocation(0);
    ASSERT_TRUE(panel::stillPictureOf(bytes.data(), bytes.size(), picture, leftOut, why)) << why.c_str();
    const unsigned long count = bench::allocationsSince();
    EXPECT_EQ(count, 2u) << "the element list and the pixels";
    for (unsigned long n = 1; n <= count; ++n) {
        why.clear();
        bench::failAllocation(n);
        const bool ok = panel::stillPictureOf(bytes.data(), bytes.size(), picture, leftOut, why);
        bench::failAllocation(0);
        EXPECT_FALSE(ok) << n;
        EXPECT_EQ(picture.pixels, nullptr) << n;
        EXPECT_EQ(std::string(why.c_str()).rfind("there is no memory to ", 0), 0u) << n << ": " << why.c_str();
    }
}

}  // namespace
