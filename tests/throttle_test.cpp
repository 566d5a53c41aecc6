// The throttle's own behaviour: its mouse handler over a table of points,
// its pictures' facts, and the knob's travel as the host draws it.
#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "bench/picture.h"
#include "test_support.h"

using namespace bench;
using namespace testing_support;

namespace {

class Throttle : public ::testing::TestWithParam<std::optional<uint32_t>> {
protected:
    Throttle() { host.start(); }
    GaugeHost host{kThrottle, at(GetParam())};
    uint32_t handler() const { return host.mouseTable().at(1).handler; }
};

struct Row {
    int32_t y;
    int32_t value;
};

TEST_P(Throttle, HandlerSendsFullTravelMinus350PerRow) {
    const Row rows[] = {{0, 16384},         {1, 16034},
                        {10, 12884},        {46, 284},
                        {47, -66},          {146, -34716},
                        {-1, 16734},        {INT32_MAX, int32_t(16384u + 350u)},
                        {INT32_MIN, 16384}, {6135667, int32_t(16384u - 350u * 6135667u)}};
    for (const Row& row : rows) {
        for (int32_t x : {0, 86}) {
            for (uint32_t flags : {0u, 0x00800000u, 0xFFFFFFFFu}) {
                host.commands.clear();
                host.sendEventResult = 0xDEAD;
                const CallResult r = host.callHandler(handler(), x, row.y, flags);
                EXPECT_EQ(r.eax, 0u) << "y " << row.y;
                ASSERT_EQ(host.commands.size(), 1u);
                EXPECT_EQ(host.commands[0].eventId, 0x100A1u);
                EXPECT_EQ(host.commands[0].value, row.value) << "y " << row.y;
                // The point belongs to the host: the handler leaves it alone.
                EXPECT_EQ(signedWord(host, host.mousePoint), x);
                EXPECT_EQ(signedWord(host, host.mousePoint + 4), row.y);
            }
        }
    }
}

TEST_P(Throttle, PressOnTheAreaTopEdgeReachesTheHandlerAtRowZero) {
    const PressResult top = host.press(2, 20, layout::kMouseDrag);
    ASSERT_TRUE(top.hit);
    EXPECT_EQ(host.commands.back().value, 16384);
    EXPECT_EQ(host.simulation().get(0x80), 16384);
    EXPECT_TRUE(host.press(88, 166, layout::kMouseDrag).hit);
    EXPECT_EQ(host.simulation().get(0x80), 0) << "the simulator clamps the negative command";
    // Outside the box, or with an event the mask does not take: no call.
    const size_t sent = host.commands.size();
    EXPECT_FALSE(host.press(1, 20, layout::kMouseDrag).hit);
    EXPECT_FALSE(host.press(89, 20, layout::kMouseDrag).hit);
    EXPECT_FALSE(host.press(50, 19, layout::kMouseDrag).hit);
    EXPECT_FALSE(host.press(50, 167, layout::kMouseDrag).hit);
    EXPECT_FALSE(host.press(50, 60, layout::kMousePress).hit);
    EXPECT_EQ(host.commands.size(), sent);
}

TEST_P(Throttle, KnobFollowsTheLeverVariable) {
    // Corner rows 78, 49.328 and 20.656 round to 78, 49 and 21; the knob's
    // first drawn row is 5 rows below its corner.
    const std::pair<int32_t, int> travel[] = {{0, 78}, {8192, 49}, {16384, 21}};
    const Picture& knob = host.gauge().root.children[0].pictures[0];
    const Picture& shaft = host.gauge().root.pictures[0];
    for (const auto& [value, corner] : travel) {
        host.simulation().set(0x80, value);
        const Image img = host.draw();
        const int x = 44;
        EXPECT_EQ(img.at(x, corner + 5), knob.palette[knob.at(x, 5)]) << value;
        EXPECT_EQ(img.at(x, corner + 77), knob.palette[knob.at(x, 77)]) << value;
        // Index 0 of the knob's picture is see-through: above its shape the shaft shows.
        ASSERT_EQ(knob.at(x, 2), 0);
        ASSERT_NE(shaft.at(x, corner + 2), 0) << "the shaft itself is drawn there";
        EXPECT_EQ(img.at(x, corner + 2), shaft.palette[shaft.at(x, corner + 2)]) << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, Throttle, ::testing::ValuesIn(kBases),
                         [](const auto& info) { return baseName(info.param); });

TEST(ThrottlePictures, ShapesSurroundedByIndexZeroAndOwnColourTables) {
    const PeFile file = readPeFile(kThrottle);
    const Picture shaft = decodeDib(file.findBitmap(101)->dib, 101, kThrottle);
    const Picture knob = decodeDib(file.findBitmap(102)->dib, 102, kThrottle);
    EXPECT_NE(shaft.palette, knob.palette) << "each picture carries its own table";
    const Rgb windows[20] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                             {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
                             {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
                             {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (const Picture* p : {&shaft, &knob})
        for (int i = 0; i < 20; ++i) EXPECT_EQ(p->palette[i < 10 ? i : 236 + i], windows[i]) << i;
    // Where the shapes lie, and index 0 everywhere else.
    auto drawnBox = [](const Picture& p) {
        int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        return std::array<int, 4>{x0, y0, x1, y1};
    };
    const auto shaftBox = drawnBox(shaft);
    EXPECT_EQ(shaftBox, (std::array<int, 4>{15, 2, 75, 87}));
    const auto knobBox = drawnBox(knob);
    EXPECT_EQ(knobBox, (std::array<int, 4>{19, 5, 70, 77}));
    // The brass shaft spans columns 35-54 below the nut, and is shaded.
    std::set<uint8_t> shades;
    for (int x = 35; x <= 54; ++x) shades.insert(shaft.at(x, 75));
    EXPECT_EQ(shaft.at(34, 75), 0);
    EXPECT_EQ(shaft.at(55, 75), 0);
    EXPECT_GE(shades.size(), 8u);
}

// The throttle with its knob's scale replaced by `bits`, as a damaged copy
// would carry it.
std::string withKnobScale(uint64_t bits) {
    auto b = readBytes(kThrottle);
    const uint64_t built = 0xBF6CAC083126E979;  // the knob's scale, -0.0034...
    const auto at = std::search(b.begin(), b.end(), reinterpret_cast<const uint8_t*>(&built),
                                reinterpret_cast<const uint8_t*>(&built) + 8);
    if (at == b.end() || std::search(at + 1, b.end(), reinterpret_cast<const uint8_t*>(&built),
                                     reinterpret_cast<const uint8_t*>(&built) + 8) != b.end())
        throw std::runtime_error("the knob's scale is not in the throttle once");
    std::memcpy(&*at, &bits, 8);
    return writeTemp("scaled_throttle.gau", b);
}

bool sameImage(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// A scale that places the knob at no row an int holds leaves the knob out,
// the shaft drawn, instead of converting a double no int holds.
TEST(ThrottleDamaged, AKnobNoRowCanHoldIsLeftOut) {
    GaugeHost farOff(withKnobScale(0x3FF0000000000000));  // 1.0: the lever's full travel puts it far below
    farOff.start();
    farOff.simulation().set(0x80, 16384);
    const Image shaft = farOff.draw();
    struct Case {
        const char* name;
        uint64_t bits;
        std::vector<int32_t> leftOutAt;
    };
    const Case cases[] = {
        {"NotANumber", 0x7FF8000000000000, {0, 1, 16384, -16384}},
        {"Infinite", 0x7FF0000000000000, {0, 1, 16384, -1}},
        {"Huge", 0x7E37E43C8800759C, {1, 16384, -1, INT32_MIN}},  // 1e300
    };
    for (const Case& c : cases) {
        GaugeHost host(withKnobScale(c.bits));
        host.start();
        for (int32_t value : c.leftOutAt) {
            host.simulation().set(0x80, value);
            EXPECT_TRUE(sameImage(host.draw(), shaft)) << c.name << " at " << value;
        }
    }
    // At 0 a huge but finite scale leaves the knob where it stands.
    GaugeHost huge(withKnobScale(0x7E37E43C8800759C));
    huge.start();
    huge.simulation().set(0x80, 0);
    EXPECT_FALSE(sameImage(huge.draw(), shaft));
}

TEST(ThrottleBuild, CarriesNoTimeStamp) {
    const PeFile file = readPeFile(kThrottle);
    EXPECT_EQ(file.timeDateStamp, 0u);
}

}  // namespace
