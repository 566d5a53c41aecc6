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

Still stillOf(const std::vector<uint8_t>& bytes) {
    Still s;
    panel::StillGauge gauge;
    panel::StillPicture picture;
    panel::Text why;
    s.ok =
        panel::readStillGauge(bytes.data(), bytes.size(), gauge, why) && panel::drawStillPicture(gauge, picture, why);
    s.why = why.c_str();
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

// Seeded damaged copies from the damage tool: each gives a picture or one
// sentence, and all of them together take a few seconds at most.
TEST(StillPicture, DamagedCopiesGiveAPictureOrASentence) {
    const auto dir = std::filesystem::temp_directory_path() / ("gauge-still-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    constexpr int kCopies = 1500;
    const std::string command = std::string(DAMAGE_LIBRARY) + " 20261218 " + std::to_string(kCopies) + " " +
                                dir.string() + " " + kThrottle + " " + kMixture + " " + kSelector + " " +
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
            EXPECT_GT(s.picture.width, 0) << name;
            EXPECT_GT(s.picture.height, 0) << name;
        } else {
            ++sentences;
            EXPECT_FALSE(s.why.empty()) << name;
            EXPECT_EQ(s.why.find('\n'), std::string::npos) << name;
        }
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 30.0);
    std::cout << "damaged copies: " << pictures << " pictures, " << sentences << " sentences, " << seconds << " s\n";
    EXPECT_GT(pictures, 0);
    EXPECT_GT(sentences, 0);
    std::filesystem::remove_all(dir);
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
