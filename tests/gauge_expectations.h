// What each of the three libraries must hold, in one table, so that the
// generic tests check every gauge the same way.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace testing_support {

// Holds the expected contents of three gauge libraries as plain data and pairs each with every
// entry of kBases for parameterised tests. Area and bitmap rows nest inside one expectation per
// library. allGauges owns the table, everyGaugeAtEveryBase copies its rows into test parameters,
// and gaugeAtBaseName labels them. The rows are filled by position, so a field added or moved here
// must be matched in each initialiser.
struct AreaRow {
    uint32_t kind;
    int32_t x, y, width, height, cursor;
    uint32_t textId, eventMask;
    bool handler;
};

struct BitmapRow {
    uint32_t id;
    int width, height;
};

struct GaugeExpectation {
    std::string name;  // for test names
    // gaugeName can't be derived from fileName: the throttle's keeps the .gau ending, the other
    // two drop it.
    std::string path, fileName, gaugeName;
    uint32_t defaultSize;
    uint32_t backgroundBitmap, backgroundFlags;
    // movingKind is 3 in the two slider rows, which fill scaleBits, and 4 in the icon row, which
    // fills pictureCount; the field that doesn't apply is 0.
    uint32_t movingKind, movingBitmap, movingFlags;
    int32_t movingX, movingY;
    uint32_t token;
    // Held as a 64-bit integer so that a comparison is of exact bits, without rounding or a
    // tolerance.
    uint64_t scaleBits;     // slider only
    // The selector's 4 matches its bitmaps 0x2000, 0x2003, 0x2006 and 0x2009, the first of which
    // is movingBitmap.
    uint32_t pictureCount;  // icon only
    bool hasFailureList;
    // The group and end markers are rows too, so one mouse area makes four rows and the selector's
    // two make five.
    std::vector<AreaRow> areas;
    std::vector<BitmapRow> bitmaps;
    // Each version half packs two 16-bit numbers, high word first: the throttle's 0x00010000 and
    // 0x00000001 read 1.0.0.1.
    uint32_t fileVersionMS, fileVersionLS, flags, fileOS, fileType;
    std::map<std::string, std::string> strings;  // entries that must be present with these values
    bool sendsLeftAtInitialize;
};

constexpr uint32_t kGroupBegin = 1, kArea = 2, kGroupEnd = 3, kEnd = 0;

// The table is built once, on the first call, and the reference stays valid until static objects
// are destroyed at exit.
inline const std::vector<GaugeExpectation>& allGauges() {
    static const std::vector<GaugeExpectation> gauges = {
        {"Throttle",
         kThrottle,
         "Ostrin.Lark_Throttle.gau",
         "Ostrin.Lark_Throttle.gau",
         40,
         101,
         0x1,
         3,
         102,
         0x3,
         0,
         78,
         0x80,
         0xBF6CAC083126E979ull,
         0,
         false,
         {{kGroupBegin, 0, 0, 0, 0, -1, 0xA019, 0, false},
          {kArea, 2, 20, 87, 147, 5, 0, 0x00800000, true},
          {kGroupEnd, 0, 0, 0, 0, -1, 0, 0, false},
          {kEnd, 0, 0, 0, 0, -1, 0, 0, false}},
         {{101, 91, 167}, {102, 91, 87}},
         0x00010000,
         0x00000001,
         0x28,
         0x40004,
         2,
         {{"FileDescription", "Flight Simulator 98 gauge"},
          {"FileVersion", "1, 0, 0, 1"},
          {"ProductVersion", "1, 0, 0, 1"},
          {"LegalTrademarks", " "},
          {"PrivateBuild", " "},
          {"SpecialBuild", " "}},
         false},
        {"Mixture",
         kMixture,
         "Varnel_T8_MIX.gau",
         "Varnel_T8_MIX",
         40,
         0x1000,
         0x4001,
         3,
         0x1200,
         0x4003,
         6,
         85,
         0x82,
         0xBF75400000000000ull,
         0,
         false,
         {{kGroupBegin, 0, 0, 0, 0, -1, 0, 0, false},
          {kArea, 0, 0, 45, 100, 5, 0, 0x20800000, true},
          {kGroupEnd, 0, 0, 0, 0, -1, 0, 0, false},
          {kEnd, 0, 0, 0, 0, -1, 0, 0, false}},
         {{0x1000, 47, 76}, {0x1200, 23, 27}},
         0x00010000,
         0x00000000,
         0,
         0x10004,
         1,
         {{"FileDescription", "Flight Simulator 98 Gauge"}, {"FileVersion", "1.0.0"}, {"ProductVersion", "1.0.0"}},
         false},
        {"FuelSelector",
         kSelector,
         "Varnel_T8_FSEL.gau",
         "Varnel_T8_FSEL",
         16,
         0x1000,
         0x1,
         4,
         0x2000,
         0x3,
         1,
         1,
         0x133,
         0,
         4,
         true,
         {{kGroupBegin, 0, 0, 0, 0, -1, 0, 0, false},
          {kArea, 1, 1, 40, 60, 5, 0, 0x20000000, true},
          {kArea, 40, 1, 40, 60, 5, 0, 0x20000000, true},
          {kGroupEnd, 0, 0, 0, 0, -1, 0, 0, false},
          {kEnd, 0, 0, 0, 0, -1, 0, 0, false}},
         {{0x1000, 100, 92}, {0x2000, 100, 92}, {0x2003, 100, 92}, {0x2006, 100, 92}, {0x2009, 100, 92}},
         0x00010000,
         0x00000000,
         0,
         0x10004,
         1,
         {{"FileDescription", "Flight Simulator 98 Gauge"},
          {"FileVersion", "1.0.0"},
          {"ProductVersion", "1.0.0"},
          {"CompanyName", ""},
          {"LegalCopyright", ""},
          {"ProductName", ""}},
         true},
    };
    return gauges;
}

// Every gauge at both bases, for parameterised suites.
struct GaugeAtBase {
    GaugeExpectation gauge;
    std::optional<uint32_t> base;
};
// The base varies fastest: the throttle at each base comes first, then the mixture, then the
// selector.
inline std::vector<GaugeAtBase> everyGaugeAtEveryBase() {
    std::vector<GaugeAtBase> out;
    for (const auto& g : allGauges())
        for (const auto& b : kBases) out.push_back({g, b});
    return out;
}
// GoogleTest needs unique names of letters, digits and underscores, so a new row's name must be
// distinct and hold no spaces or dots.
inline std::string gaugeAtBaseName(const ::testing::TestParamInfo<GaugeAtBase>& info) {
    return info.param.gauge.name + "_" + baseName(info.param.base);
}

}  // namespace testing_support
