// The fuel selector's own behaviour: the value callback, the two handlers,
// the left turn at every initialize, and its pictures.
#include <array>
#include <cmath>
#include <cstring>

#include "bench/picture.h"
#include "test_support.h"

using namespace bench;
using namespace testing_support;

namespace {

// Runs the fuel selector library on the bench at two load bases and checks what its callback,
// mouse handlers and drawing give back. The fixture's constructor starts the gauge, which already
// sends a left command, so the tests that count commands clear the list first. Handler and
// callback addresses are read from the loaded gauge, not written down here, since they move with
// the base. The last test decodes the bitmaps straight from the file and runs no gauge code.
class Selector : public ::testing::TestWithParam<std::optional<uint32_t>> {
protected:
    Selector() { host.start(); }
    GaugeHost host{kSelector, at(GetParam())};
    const ElementView& icon() const { return host.gauge().root.children.at(0); }
    // Index 1 of the mouse table is the left area and index 2 the right one, the same numbers
    // press() reports as the entry hit.
    uint32_t left() const { return host.mouseTable().at(1).handler; }
    uint32_t right() const { return host.mouseTable().at(2).handler; }
};

TEST_P(Selector, CallbackReturnsTheValueAsASignedFloat64) {
    // Values with no picture, such as -1, 4 and 7, must come back unchanged: the callback converts
    // and does not limit. 0xFFFFFFFF is -1 again, so -1.0 is expected and not 4294967295.0.
    const int32_t values[] = {0, 1, 2, 3, -1, 4, 7, int32_t(0xFFFFFFFF), INT32_MIN, INT32_MAX, 123456789};
    for (int32_t v : values) {
        host.machine().write32(icon().varAddress + layout::varBinding::currentValue, uint32_t(v));
        // The first control word sets the x87 to 53-bit precision, the second to 24-bit. 123456789
        // needs 27 bits, so a result rounded to 24 would be 123456792 and fail.
        for (uint16_t cw : {uint16_t(0x027F), uint16_t(0x007F)}) {
            // The bench checks that exactly one value is left on the x87 stack.
            const double result =
                host.callValueCallback(icon().valueCallback, icon().varAddress, {.controlWord = cw}).st0;
            // The bits are compared, not the numbers, because == would take -0.0 for 0.0.
            uint64_t got, want;
            const double expected = double(v);
            std::memcpy(&got, &result, 8);
            std::memcpy(&want, &expected, 8);
            EXPECT_EQ(got, want) << v << " with control word " << cw;
        }
    }
}

TEST_P(Selector, HandlersSendTheirCommandAndReturnWhatSendEventReturned) {
    // Points outside the picture and at the limits of int32 show that the handlers' command does
    // not depend on where the press was.
    const std::pair<int32_t, int32_t> points[] = {{0, 0}, {39, 59}, {-5, 1000}, {INT32_MIN, INT32_MAX}};
    for (uint32_t answer : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        host.sendEventResult = answer;
        for (const auto& [x, y] : points) {
            for (const auto& [handler, command] : {std::pair{left(), 0x101A5u}, std::pair{right(), 0x101A6u}}) {
                host.commands.clear();
                EXPECT_EQ(host.callHandler(handler, x, y, 0xFFFFFFFF).eax, answer);
                ASSERT_EQ(host.commands.size(), 1u);
                EXPECT_EQ(host.commands[0].eventId, command);
                EXPECT_EQ(host.commands[0].value, 1);
            }
        }
    }
}

TEST_P(Selector, InitializeTurnsTheSelectorLeftEveryTime) {
    host.simulation().set(0x133, 3);
    host.commands.clear();
    host.run(Routine::Initialize);
    host.run(Routine::Initialize);
    ASSERT_EQ(host.commands.size(), 2u);
    for (const auto& c : host.commands) {
        EXPECT_EQ(c.eventId, 0x101A5u);
        EXPECT_EQ(c.value, 1);
    }
    // Two left commands from 3 end at 2, not at 1: the command chooses a position and does not
    // step down by one.
    EXPECT_EQ(host.simulation().get(0x133), 2);
}

TEST_P(Selector, OverlappingAreasGoToTheLeftOneFirst) {
    struct Hit {
        int32_t x, y;
        int entry;  // 0: no area
    };
    // The points sit on the edges: x 1 and 40 and y 1 and 60 still hit the left area, x 79 the
    // right one, while x 0 and 80 and y 0 and 61 miss both.
    const Hit hits[] = {{40, 1, 2}, {40, 60, 2}, {1, 1, 2},   {41, 30, 3}, {79, 60, 3},
                        {0, 30, 0}, {20, 0, 0},  {80, 30, 0}, {20, 61, 0}};
    for (const Hit& h : hits) {
        const PressResult r = host.press(h.x, h.y, layout::kMousePress);
        // One is added to the index so that 0 can stand for a miss; the left area, index 1,
        // becomes 2.
        EXPECT_EQ(r.hit ? int(r.entry) + 1 : 0, h.entry) << h.x << "," << h.y;
    }
    EXPECT_FALSE(host.press(20, 30, layout::kMouseDrag).hit) << "the areas take presses only";
}

TEST_P(Selector, ShowsThePictureTheVariableNames) {
    // Runs one past each end of the four pictures, 0 to 3, where nothing may be drawn.
    for (int32_t v = -1; v <= 4; ++v) {
        host.simulation().set(0x133, v);
        const Image img = host.draw();
        const bool drawn = v >= 0 && v <= 3;
        int lit = 0;
        // The background is all black, so any other colour comes from the icon.
        for (const Rgb& px : img.pixels) lit += !(px == Rgb{0, 0, 0});
        EXPECT_EQ(lit > 0, drawn) << v;
        if (v == 0) {
            EXPECT_EQ(img.at(28 + 1 + 0, 43 + 1 + 8), (Rgb{192, 192, 192})) << "digit 0 at (28, 43) + (1, 1)";
        }
    }
}

TEST_P(Selector, PreviewSettingsOutliveTheLeftTurnOfInitialize) {
    GaugeHost preview(kSelector, at(GetParam()));
    // The setting is applied after initialize has turned the selector to 2; applied before it, the
    // 0 would be lost.
    preview.start({{0x133, 0}});
    EXPECT_EQ(preview.simulation().get(0x133), 0);
    EXPECT_EQ(preview.draw().at(28 + 1, 43 + 1 + 8), (Rgb{192, 192, 192})) << "the digit 0, not the handle";
}

INSTANTIATE_TEST_SUITE_P(Bases, Selector, ::testing::ValuesIn(kBases),
                         [](const auto& info) { return baseName(info.param); });

TEST(SelectorPictures, DigitsHandleAndMirror) {
    const PeFile file = readPeFile(kSelector);
    std::vector<Picture> p;
    for (uint32_t id : {0x1000u, 0x2000u, 0x2003u, 0x2006u, 0x2009u})
        p.push_back(decodeDib(file.findBitmap(id)->dib, id, kSelector));
    // With one palette for all five, index 7 is the same grey in each, so its colour needs
    // checking only once.
    for (const auto& pic : p) EXPECT_EQ(pic.palette, p[0].palette);
    EXPECT_EQ(p[0].palette[7], (Rgb{192, 192, 192}));
    EXPECT_EQ(std::count(p[0].pixels.begin(), p[0].pixels.end(), 0), 100 * 92) << "an all-black background";
    // The digits: only index 7, inside their boxes, touching every side of them.
    auto box = [](const Picture& pic) {
        // The box starts inside out, so a picture with no lit pixel gives a width of -999 and
        // fails. For the digit 0, columns 28 to 37 give 37 - 28 + 1 = 10.
        int x0 = 999, y0 = 999, x1 = -1, y1 = -1;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                if (pic.at(x, y)) {
                    EXPECT_EQ(pic.at(x, y), 7);
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        return std::array<int, 4>{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    };
    EXPECT_EQ(box(p[1]), (std::array<int, 4>{28, 43, 10, 18}));
    EXPECT_EQ(box(p[2]), (std::array<int, 4>{25, 27, 5, 18}));
    // The handle: pointed end upper left, boss near (49, 43), broad end lower right.
    EXPECT_NE(p[3].at(49, 43), 0);
    EXPECT_NE(p[3].at(17, 21), 0);
    EXPECT_NE(p[3].at(75, 61), 0);
    // The upper right corner is empty, so a handle stored the wrong way round fails here.
    EXPECT_EQ(p[3].at(83, 19), 0);
    // Column 0 of the second handle must equal column 99 of the first, and so on across the 100
    // columns.
    for (int y = 0; y < 92; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(p[4].at(x, y), p[3].at(99 - x, y)) << x << "," << y;
}

}  // namespace
