// The mixture lever's own behaviour: its handler scaled by the quadrant's
// height, its guards, its independence from the caller's x87 settings, and
// its pictures' facts.
#include <cmath>

#include "bench/picture.h"
#include "test_support.h"

using namespace bench;
using namespace testing_support;

namespace {

// The lever value as the gauge's formula gives it, in double precision.
int32_t referenceMixture(int32_t h, int32_t y) {
    // The difference and the product are taken unsigned, so they wrap at 32 bits instead of
    // overflowing. Both later steps cut towards zero: for height 76 and y 38 the product is 38 *
    // 16484 = 626392, the quotient 8242, and 8242 * 1.2 = 9890.4 gives 9890. A point below the
    // quadrant turns negative and is held at 0. h must not be 0.
    const int32_t d = int32_t(uint32_t(h) - uint32_t(y));
    const int32_t p = int32_t(uint32_t(d) * 16484u);
    const double q = std::trunc(double(p) / double(h));
    const double v = std::trunc(q * 1.2);
    return v < 0 ? 0 : int32_t(v);
}

class Mixture : public ::testing::TestWithParam<std::optional<uint32_t>> {
protected:
    Mixture() { host.start(); }
    GaugeHost host{kMixture, at(GetParam())};
    uint32_t handler() const { return host.mouseTable().at(1).handler; }
    // Calls the handler and returns the one value it sent.
    int32_t sent(int32_t x, int32_t y, uint32_t flags = layout::kMousePress, uint16_t controlWord = kHostControlWord) {
        // Commands left from an earlier call would spoil the count below, so the list is emptied
        // first. at(0) throws when nothing was sent, which ends the test instead of reading past
        // the list.
        host.commands.clear();
        const CallResult r = host.callHandler(handler(), x, y, flags, {.controlWord = controlWord});
        EXPECT_EQ(r.eax, 1u);
        EXPECT_EQ(host.commands.size(), 1u);
        EXPECT_EQ(host.commands.at(0).eventId, 0x100EDu);
        return host.commands.at(0).value;
    }
};

struct Row {
    int32_t height, y, value;
};

TEST_P(Mixture, HandlerScalesByTheQuadrantHeight) {
    const Row rows[] = {{76, 0, 19780},  {76, 2, 19260},  {76, 13, 16396},  {76, 14, 16136}, {76, 38, 9890},
                        {76, 75, 259},   {76, 76, 0},     {76, 77, 0},      {76, 99, 0},     {76, -1, 20040},
                        {100, 0, 19780}, {100, 50, 9890}, {100, 100, 0},    {100, 99, 196},  {100, 101, 0},
                        {1, 0, 19780},   {1, 1, 0},       {10000, 3, 19774}};
    for (const Row& row : rows) {
        // The height changes while the gauge stays loaded, so a handler that kept the height from
        // the start would fail. With 100 rows and y 99 the quotient is 164, and 164 * 1.2 = 196.8
        // gives 196. A point above the picture is not capped: y -1 over 76 rows gives 20040.
        host.setBackgroundSize(47, row.height);
        EXPECT_EQ(sent(0, row.y), row.value) << "h " << row.height << " y " << row.y;
        EXPECT_EQ(row.value, referenceMixture(row.height, row.y)) << "the table itself agrees with the formula";
    }
}

TEST_P(Mixture, XAndFlagsHaveNoInfluence) {
    for (int32_t x : {0, 44, -7, INT32_MAX})
        for (uint32_t flags : {0u, 0x20000000u, 0x00800000u, 0xFFFFFFFFu}) EXPECT_EQ(sent(x, 38, flags), 9890);
}

// The setting would show if the handler took it over: the double nearest to 1.2 lies just below
// it, so 16050 * 1.2, the last step for y 2, reaches 19260 by rounding to nearest but stays below
// it when results are truncated. 0x0A7F rounds up.
TEST_P(Mixture, SameValueWhateverTheCallersPrecisionAndRounding) {
    // 0x007F: 24-bit precision, as some 3-D drivers leave it; 0x0E7F: truncating rounding.
    for (uint16_t cw : {uint16_t(0x027F), uint16_t(0x007F), uint16_t(0x0E7F), uint16_t(0x0A7F)})
        for (int32_t y = -400; y <= 110; ++y)
            ASSERT_EQ(sent(3, y, layout::kMousePress, cw), referenceMixture(76, y)) << cw;
}

TEST_P(Mixture, ExactForLargePointsAndDefinedBeyond) {
    // With h 9999 and y -100000 the product is about 1.81e9, still inside 32 bits, so the formula
    // is compared in full. In the second loop the value times 1.2 can pass the int32_t range,
    // which referenceMixture cannot convert, so there the check is just that no negative value is
    // sent.
    for (int32_t h : {76, 100, 9999})
        for (int32_t y = -100000; y <= 100000; y += 997) {
            host.setBackgroundSize(47, h);
            ASSERT_EQ(sent(0, y), referenceMixture(h, y)) << "h " << h << " y " << y;
        }
    for (int32_t y : {INT32_MIN, INT32_MIN + 1, -1000000000, 1000000000, INT32_MAX}) {
        host.setBackgroundSize(47, 1);
        EXPECT_GE(sent(0, y), 0) << y;
    }
}

TEST_P(Mixture, SendsNothingWhenTheHostBrokeItsPromises) {
    // The height is the formula's divisor, so 0 must be caught before the division. The handler
    // still answers 1, but sends no command.
    for (int32_t h : {0, -1, -76, INT32_MIN}) {
        host.setBackgroundSize(47, h);
        host.commands.clear();
        EXPECT_EQ(host.callHandler(handler(), 0, 10, layout::kMousePress).eax, 1u);
        EXPECT_TRUE(host.commands.empty()) << "height " << h;
    }
    // The host-owned image pointer taken away again.
    host.machine().write32(host.gauge().root.address + layout::staticImage::image, 0);
    host.commands.clear();
    EXPECT_EQ(host.callHandler(handler(), 0, 10, layout::kMousePress).eax, 1u);
    EXPECT_TRUE(host.commands.empty());
}

TEST_P(Mixture, KnobTravelsExactly85Rows) {
    const Picture& knob = host.gauge().root.children[0].pictures[0];
    // Corners at rows 85 (below the picture), 42.5 (drawn at 43) and 0.
    host.simulation().set(0x82, 0);
    const Image low = host.draw();
    const Picture& quadrant = host.gauge().root.pictures[0];
    EXPECT_EQ(low.at(17, 75), quadrant.palette[quadrant.at(17, 75)]) << "the knob is out of sight at cut-off";
    host.simulation().set(0x82, 8192);
    // The knob's column is 6, and (11, 13) is the middle of its 23 by 27 pixels. The row is 85 -
    // value * 85 / 16384, so 8192 gives 42.5.
    EXPECT_EQ(host.draw().at(6 + 11, 43 + 13), knob.palette[knob.at(11, 13)]);
    host.simulation().set(0x82, 16384);
    EXPECT_EQ(host.draw().at(6 + 11, 13), knob.palette[knob.at(11, 13)]);
}

INSTANTIATE_TEST_SUITE_P(Bases, Mixture, ::testing::ValuesIn(kBases),
                         [](const auto& info) { return baseName(info.param); });

TEST(MixturePictures, SharedMutedTableAndTheirShapes) {
    const PeFile file = readPeFile(kMixture);
    const Picture quadrant = decodeDib(file.findBitmap(0x1000)->dib, 0x1000, kMixture);
    const Picture knob = decodeDib(file.findBitmap(0x1200)->dib, 0x1200, kMixture);
    EXPECT_EQ(quadrant.palette, knob.palette);
    EXPECT_EQ(quadrant.palette[1], (Rgb{99, 30, 30}));
    EXPECT_EQ(quadrant.palette[255], (Rgb{224, 224, 224}));
    // Entry 0 is left out, since index 0 marks the holes counted below.
    for (int i = 1; i < 256; ++i)
        for (uint8_t c : {quadrant.palette[i].r, quadrant.palette[i].g, quadrant.palette[i].b})
            EXPECT_TRUE(c >= 30 && c <= 224) << "entry " << i;
    const double zeros = double(std::count(quadrant.pixels.begin(), quadrant.pixels.end(), 0)) / quadrant.pixels.size();
    EXPECT_NEAR(zeros, 1.0 / 3, 0.05);
    // The metal strip on the left edge has no holes; the knob is solid but for its corners.
    for (int y = 0; y < 76; ++y) EXPECT_NE(quadrant.at(0, y), 0);
    EXPECT_EQ(knob.at(0, 0), 0);
    EXPECT_EQ(knob.at(22, 26), 0);
    for (int y = 5; y < 22; ++y)
        for (int x = 0; x < 23; ++x) EXPECT_NE(knob.at(x, y), 0) << x << "," << y;
    const Rgb centre = knob.palette[knob.at(11, 13)];
    EXPECT_GT(centre.r, centre.g + 40) << "a red knob";
}

}  // namespace
