// A seeded million calls per mouse handler, with points and flags from the
// whole 32-bit range, each result checked against a model of the gauge
// written here. Set GAUGE_FUZZ_SEED to replay another seed.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>

#include "test_support.h"

using namespace bench;
using namespace testing_support;

namespace {

constexpr int kCalls = 1'000'000;

// Base 0 lets strtoul take decimal, 0x hexadecimal or octal with a leading 0, so "0x10" is seed
// 16. Text that is no number gives seed 0. Without the variable the seed is fixed and runs repeat.
uint32_t seed() {
    const char* text = std::getenv("GAUGE_FUZZ_SEED");
    return text ? uint32_t(std::strtoul(text, nullptr, 0)) : 20261214u;
}

// What one call must do. eventId and value are compared only when sends is true; result is always
// compared with eax.
struct Expected {
    bool sends;
    uint32_t eventId;
    int32_t value;
    uint32_t result;
};

// Runs `kCalls` calls of one handler; `prepare` sets the host up for the call
// and returns what the gauge must do.
template <class Prepare>
void fuzz(const std::string& path, std::optional<uint32_t> base, size_t area, const std::string& what,
          Prepare prepare) {
    GaugeHost host(path, at(base));
    host.start();
    const uint32_t handler = host.mouseTable().at(area).handler;
    std::mt19937 random(seed());
    for (int i = 0; i < kCalls; ++i) {
        // x and flags are not given to prepare, so the models claim that neither affects the
        // outcome.
        const int32_t x = int32_t(random()), y = int32_t(random());
        const uint32_t flags = random();
        // prepare draws from the same generator, so adding or removing a draw in it changes every
        // later call for a given seed.
        const Expected want = prepare(host, random, y);
        host.commands.clear();
        host.calls.clear();
        const CallResult r = host.callHandler(handler, x, y, flags);
        // The first mismatch ends the run, so one fault does not print a million failures.
        ASSERT_EQ(r.eax, want.result) << what << " call " << i << " y " << y;
        ASSERT_EQ(host.commands.size(), want.sends ? 1u : 0u) << what << " call " << i << " y " << y;
        if (want.sends) {
            ASSERT_EQ(host.commands[0].eventId, want.eventId);
            ASSERT_EQ(host.commands[0].value, want.value) << what << " call " << i << " y " << y;
        }
    }
    std::cout << "fuzz " << what << " at " << hex(host.module().base) << ": " << kCalls << " calls, seed " << seed()
              << "\n";
}

class Fuzz : public ::testing::TestWithParam<std::optional<uint32_t>> {};

TEST_P(Fuzz, ThrottleHandler) {
    fuzz(kThrottle, GetParam(), 1, "throttle", [](GaugeHost& host, std::mt19937& random, int32_t y) {
        host.sendEventResult = random();
        // Unsigned arithmetic wraps as the 32-bit gauge does, with no clamping: y = 10 gives 12884
        // and y = -1 gives 16734. The result stays 0 whatever SendEvent returned.
        return Expected{true, 0x100A1, int32_t(16384u - 350u * uint32_t(y)), 0};
    });
}

// The mixture model in double precision, saturating past the 32-bit range.
int32_t mixtureModel(int32_t h, int32_t y) {
    // The product wraps at 32 bits before the division. For h = 100 and y = 50 it is 824200, then
    // 8242 after dividing, and 9890 after the factor 1.2 is truncated. h must be above zero, which
    // the caller sees to.
    const int32_t p = int32_t((uint32_t(h) - uint32_t(y)) * 16484u);
    const double v = std::trunc(std::trunc(double(p) / double(h)) * 1.2);
    return v < 0 ? 0 : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

TEST_P(Fuzz, MixtureHandler) {
    fuzz(kMixture, GetParam(), 1, "mixture", [](GaugeHost& host, std::mt19937& random, int32_t y) {
        const uint32_t image = host.gauge().root.address + layout::staticImage::image;
        // Heights run from -10 to 10000, so zero and negative ones come up too.
        const int32_t h = int32_t(random() % 10011) - 10;
        const bool noImage = random() % 50 == 0;
        // Written on every call, so a null image from one call does not last into the next.
        host.machine().write32(image, noImage ? 0 : host.imageInfo());
        host.setBackgroundSize(47, h);
        host.sendEventResult = random();
        if (noImage || h <= 0) return Expected{false, 0, 0, 1};
        return Expected{true, 0x100ED, mixtureModel(h, y), 1};
    });
}

TEST_P(Fuzz, SelectorLeftHandler) {
    fuzz(kSelector, GetParam(), 1, "selector left", [](GaugeHost& host, std::mt19937& random, int32_t) {
        host.sendEventResult = random();
        // Unlike the throttle and mixture, the selector hands SendEvent's result back as its own.
        return Expected{true, 0x101A5, 1, host.sendEventResult};
    });
}

TEST_P(Fuzz, SelectorRightHandler) {
    fuzz(kSelector, GetParam(), 2, "selector right", [](GaugeHost& host, std::mt19937& random, int32_t) {
        host.sendEventResult = random();
        return Expected{true, 0x101A6, 1, host.sendEventResult};
    });
}

INSTANTIATE_TEST_SUITE_P(Bases, Fuzz, ::testing::ValuesIn(kBases),
                         [](const auto& info) { return baseName(info.param); });

}  // namespace
