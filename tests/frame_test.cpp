// The frame in every library: module records, header, element tree, mouse
// table, resources, and the service calls of each standard routine, all read
// and run in the emulated host at the preferred base and at a second one.
#include <cstring>

#include "bench/picture.h"
#include "gauge_expectations.h"

using namespace bench;
using namespace testing_support;
namespace L = layout;

namespace {

// Each test runs once per library and base pair, and gtest builds a new fixture for each run. The
// host therefore starts fresh every time, and nothing one test does to the emulated memory reaches
// the next. A test that needs the routines to call services must bind the host itself.
class Frame : public ::testing::TestWithParam<GaugeAtBase> {
protected:
    GaugeHost host{GetParam().gauge.path, at(GetParam().base)};
    const GaugeExpectation& want = GetParam().gauge;
    uint32_t word(uint32_t address) { return host.machine().read32(address); }
    // Every byte of [address, address + size) except the named words is zero.
    void expectZeroExcept(uint32_t address, uint32_t size, std::vector<uint32_t> named, const std::string& what) {
        // Memory is compared in 32-bit steps, so size has to be a multiple of four and the named
        // offsets must be too: an offset such as 0x22 would never match and would excuse nothing.
        const auto bytes = host.machine().read(address, size);
        for (uint32_t off = 0; off < size; off += 4) {
            if (std::find(named.begin(), named.end(), off) != named.end()) continue;
            uint32_t v;
            std::memcpy(&v, &bytes[off], 4);
            EXPECT_EQ(v, 0u) << what << " word at offset " << off;
        }
    }
    uint32_t root() const { return host.gauge().root.address; }
    uint32_t header() const { return host.gauge().header; }
    // at(0) throws when the root has no child, which fails the test instead of reading from a
    // wrong address.
    uint32_t moving() const { return host.gauge().root.children.at(0).address; }
};

// Pointers in the two records are absolute, so they are checked by where they land, inside the
// module as loaded, and not by value. That lets the same test hold at both bases.
TEST_P(Frame, LinkageAndImportTableAsTheHostReadsThem) {
    const GaugeView& g = host.gauge();
    EXPECT_EQ(word(g.linkage + 0), 0x13u);
    EXPECT_TRUE(host.module().contains(word(g.linkage + 4)));
    EXPECT_TRUE(host.module().contains(word(g.linkage + 8)));
    for (uint32_t off : {12u, 16u, 20u}) EXPECT_EQ(word(g.linkage + off), 0u);
    EXPECT_EQ(word(g.linkage + 24), header());
    EXPECT_EQ(word(g.linkage + 28), 0u);
    EXPECT_EQ(word(g.importTable + 0), 0x0Fu);
    for (uint32_t off : {4u, 8u, 12u}) EXPECT_EQ(word(g.importTable + off), 0u);
    for (uint32_t record : {g.linkage, g.importTable}) EXPECT_EQ(record % 8, 0u);
}

TEST_P(Frame, ExportsExactlyTheTwoRecordsUnderTheLibraryName) {
    const PeFile& f = host.file();
    ASSERT_EQ(f.exports.size(), 2u);
    EXPECT_EQ(f.exports[0].name, "ImportTable");
    EXPECT_EQ(f.exports[0].ordinal, 1u);
    EXPECT_EQ(f.exports[1].name, "Linkage");
    EXPECT_EQ(f.exports[1].ordinal, 2u);
    EXPECT_EQ(f.exportModuleName, want.fileName);
    // The sections are checked for write access because these records are data, not code.
    for (const auto& e : f.exports) EXPECT_TRUE(f.sectionAt(e.rva)->writable) << e.name << " must be writable data";
}

TEST_P(Frame, HeaderByOffsetAndValue) {
    const uint32_t h = header();
    EXPECT_EQ(h % 8, 0u);
    EXPECT_EQ(word(h + L::gaugeHeader::headerVersion), 610u);
    EXPECT_EQ(host.gauge().gaugeName, want.gaugeName);
    EXPECT_EQ(word(h + L::gaugeHeader::defaultSize), want.defaultSize);
    // The seven routine pointers are consecutive words starting at onQuery, so i = 3 reads onQuery
    // + 12, and kRoutineNames has to keep the same order.
    for (int i = 0; i < 7; ++i) {
        const uint32_t routine = word(h + L::gaugeHeader::onQuery + 4 * i);
        // The header holds load addresses while sections are looked up by RVA, hence the
        // subtraction of the base.
        const PeSection* s = host.file().sectionAt(routine - host.module().base);
        // Stops the test before s is dereferenced when a pointer lies in no section.
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->executable) << kRoutineNames[i];
    }
    // 0x28 is absent from the list, so the word between 0x24 and 0x2C is required to be zero as
    // well.
    expectZeroExcept(h, L::gaugeHeader::size, {0x00, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x18, 0x1C, 0x20, 0x24, 0x2C},
                     "header");
    // The list is an array of element pointers closed by a null word; here it holds the root
    // alone.
    const uint32_t rootList = word(h + L::gaugeHeader::elementList);
    EXPECT_EQ(rootList % 8, 0u);
    EXPECT_EQ(word(rootList), root());
    EXPECT_EQ(word(rootList + 4), 0u);
}

// Walks from the static background through its null-terminated child list to the one moving
// element, and checks the back pointers to the header on the way. No routine is run first, so the
// values are those of the library as loaded.
TEST_P(Frame, ElementTreeByOffsetAndValue) {
    const uint32_t r = root(), m = moving();
    EXPECT_EQ(r % 8, 0u);
    EXPECT_EQ(m % 8, 0u);
    EXPECT_EQ(word(r + L::element::elementKind), 0u);
    EXPECT_EQ(word(r + L::element::resourceId), want.backgroundBitmap);
    EXPECT_EQ(word(r + L::element::positionX), 0u);
    EXPECT_EQ(word(r + L::element::positionY), 0u);
    EXPECT_EQ(word(r + L::element::gauge), header());
    EXPECT_EQ(word(r + L::element::failureList), 0u);
    EXPECT_EQ(word(r + L::element::drawFlags), want.backgroundFlags);
    // Still null because Install has not run; the service call test reads the same word after
    // Install and finds the picture there.
    EXPECT_EQ(word(r + L::staticImage::image), 0u);
    expectZeroExcept(r, L::staticImage::size, {0x00, 0x04, 0x20, 0x28, 0x30}, "background");
    const uint32_t list = word(r + L::element::nextList);
    EXPECT_EQ(list % 8, 0u);
    EXPECT_EQ(word(list), m);
    EXPECT_EQ(word(list + 4), 0u);

    EXPECT_EQ(word(m + L::element::elementKind), want.movingKind);
    EXPECT_EQ(word(m + L::element::resourceId), want.movingBitmap);
    EXPECT_EQ(signedWord(host, m + L::element::positionX), want.movingX);
    EXPECT_EQ(signedWord(host, m + L::element::positionY), want.movingY);
    EXPECT_EQ(word(m + L::element::gauge), header());
    EXPECT_EQ(word(m + L::element::nextList), 0u);
    EXPECT_EQ(word(m + L::element::drawFlags), want.movingFlags);
    // Words that may be nonzero in both kinds of moving element. Each branch below adds its own
    // before everything else is required to be zero.
    std::vector<uint32_t> named = {0x00, 0x04, 0x08, 0x0C, 0x20, 0x30};
    if (want.movingKind == L::element::kindSlider) {
        EXPECT_EQ(word(m + L::slider::verticalVar + L::varBinding::token), want.token);
        uint64_t bits;
        // The eight bytes of the scale are compared as one bit pattern, so a difference in the
        // last bit fails where a comparison with a tolerance would pass.
        std::memcpy(&bits, host.machine().read(m + L::slider::verticalScale, 8).data(), 8);
        EXPECT_EQ(bits, want.scaleBits);
        // The scale takes two entries because expectZeroExcept works in 32-bit words. failureList
        // is not added here, so a slider must leave it null; the icon branch names it and leaves
        // the check to the end of the test.
        named.insert(named.end(), {L::slider::verticalVar, L::slider::verticalScale, L::slider::verticalScale + 4});
        expectZeroExcept(m, L::slider::size, named, "slider");
    } else {
        EXPECT_EQ(word(m + L::icon::valueVar + L::varBinding::token), want.token);
        EXPECT_TRUE(host.module().contains(word(m + L::icon::valueCallback)));
        EXPECT_EQ(word(m + L::icon::pictureCount), want.pictureCount);
        named.insert(named.end(),
                     {L::element::failureList, L::icon::valueVar, L::icon::valueCallback, L::icon::pictureCount});
        expectZeroExcept(m, L::icon::size, named, "icon");
    }
    const uint32_t failures = word(m + L::element::failureList);
    if (want.hasFailureList) {
        EXPECT_EQ(failures % 8, 0u);
        // A first word of 2 in little-endian order, followed by five zero words.
        EXPECT_EQ(host.machine().read(failures, 24),
                  (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    } else {
        EXPECT_EQ(failures, 0u);
    }
}

TEST_P(Frame, MouseTableByOffsetAndValue) {
    host.bind();
    host.run(Routine::Install);
    // The table is not exported, so its address comes from the second call Install makes,
    // InstallMouseAreas, whose first argument it is. This needs bind() beforehand: an unbound
    // library makes no calls and at(1) would throw.
    const uint32_t table = host.calls.at(1).args.at(0);
    EXPECT_EQ(table % 8, 0u);
    // Has to hold before the loop, which reads as many entries as are expected.
    ASSERT_EQ(host.mouseTable().size(), want.areas.size());
    for (size_t i = 0; i < want.areas.size(); ++i) {
        const AreaRow& row = want.areas[i];
        const uint32_t e = table + uint32_t(i) * L::mouseArea::size;
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        EXPECT_EQ(word(e + L::mouseArea::kind), row.kind);
        EXPECT_EQ(signedWord(host, e + L::mouseArea::boxX), row.x);
        EXPECT_EQ(signedWord(host, e + L::mouseArea::boxY), row.y);
        EXPECT_EQ(signedWord(host, e + L::mouseArea::boxWidth), row.width);
        EXPECT_EQ(signedWord(host, e + L::mouseArea::boxHeight), row.height);
        EXPECT_EQ(signedWord(host, e + L::mouseArea::cursor), row.cursor);
        EXPECT_EQ(word(e + L::mouseArea::textId), row.textId);
        EXPECT_EQ(word(e + L::mouseArea::eventMask), row.eventMask);
        EXPECT_EQ(word(e + L::mouseArea::eventId), 0u);
        // The handler's address changes with the base, so only whether there is one is compared.
        EXPECT_EQ(word(e + L::mouseArea::handler) != 0, row.handler);
        EXPECT_EQ(word(e + 0x28), 0u);
    }
}

TEST_P(Frame, BitmapsAreEightBitDibsWithFullColourTables) {
    const PeFile& f = host.file();
    ASSERT_EQ(f.bitmaps.size(), want.bitmaps.size());
    for (size_t i = 0; i < want.bitmaps.size(); ++i) {
        const BitmapResource& b = f.bitmaps[i];
        SCOPED_TRACE("bitmap " + std::to_string(b.id));
        EXPECT_EQ(b.id, want.bitmaps[i].id);
        EXPECT_EQ(b.language, 0x409u);
        const Picture p = decodeDib(b.dib, b.id, f.path);
        EXPECT_EQ(p.width, want.bitmaps[i].width);
        EXPECT_EQ(p.height, want.bitmaps[i].height);
        EXPECT_TRUE(p.bottomUp);
        // In a DIB of 8 bits a pixel, a colour count of 0 means the full 256, so both forms are
        // accepted.
        EXPECT_TRUE(p.colorsUsed == 0 || p.colorsUsed == 256);
        EXPECT_EQ(p.palette[0], (Rgb{0, 0, 0}));
        EXPECT_EQ(std::count(p.palette.begin(), p.palette.end(), Rgb{0, 0, 0}), 1) << "entry 0 is the only black";
    }
}

TEST_P(Frame, VersionResource) {
    const VersionInfo& v = host.file().version;
    ASSERT_TRUE(v.present);
    EXPECT_EQ(v.fileVersionMS, want.fileVersionMS);
    EXPECT_EQ(v.fileVersionLS, want.fileVersionLS);
    EXPECT_EQ(v.productVersionMS, want.fileVersionMS);
    EXPECT_EQ(v.productVersionLS, want.fileVersionLS);
    EXPECT_EQ(v.fileFlagsMask, 0x3Fu);
    EXPECT_EQ(v.fileFlags, want.flags);
    EXPECT_EQ(v.fileOS, want.fileOS);
    EXPECT_EQ(v.fileType, want.fileType);
    EXPECT_EQ(v.fileSubtype, 0u);
    // Language 0x0409 followed by code page 0x04B0. The translation entry below holds the same
    // pair with the language in the low half, which gives 0x04B00409.
    EXPECT_EQ(v.stringTable, "040904b0");
    for (const auto& [key, value] : want.strings) {
        ASSERT_TRUE(v.strings.count(key)) << key;
        // An empty expected value means that the string must be there with some text, whatever it
        // says.
        if (value.empty())
            EXPECT_FALSE(v.strings.at(key).empty()) << key;
        else
            EXPECT_EQ(v.strings.at(key), value) << key;
    }
    // Every expected key was found above, so equal counts rule out extra strings.
    EXPECT_EQ(v.strings.size(), want.strings.size());
    EXPECT_EQ(v.translations, std::vector<uint32_t>{0x04B00409});
}

// One service call as the host should record it, with the arguments in the order they are passed.
struct ExpectedCall {
    std::string service;
    std::vector<uint32_t> args;
};

TEST_P(Frame, EachRoutineMakesItsServiceCallsInOrder) {
    host.bind();
    // Install runs once ahead of the loop only to learn the table's address, which the expected
    // calls below need. 0xC0FFEE is an arbitrary argument that must turn up again in
    // InstallElementTree and GenerateElementTree.
    const uint32_t table = [&] {
        host.run(Routine::Install, 0xC0FFEE);
        return host.calls.at(1).args.at(0);
    }();
    // The size pair is taken after the tree install linked the picture.
    const uint32_t sizePair = word(root() + L::staticImage::image) + 4;
    EXPECT_EQ(sizePair, host.imageInfo() + 4);
    std::vector<ExpectedCall> initialize = {{"InitializeElementTree", {root()}}};
    if (want.sendsLeftAtInitialize) initialize.push_back({"SendEvent", {0x101A5, 1}});
    // All routines run on the one host in this order. Kill comes last and takes things down in
    // reverse: the mouse areas are unregistered before the element tree is killed.
    const std::vector<std::pair<Routine, std::vector<ExpectedCall>>> expected = {
        {Routine::Query, {{"QueryElementTree", {root()}}}},
        {Routine::Install,
         {{"InstallElementTree", {root(), 0xC0FFEE}},
          {"InstallMouseAreas", {table, header(), sizePair}},
          {"RegisterMouseAreas", {table, header()}}}},
        {Routine::Initialize, initialize},
        {Routine::Update, {{"UpdateElementTree", {root()}}}},
        {Routine::Generate, {{"GenerateElementTree", {root(), 0xC0FFEE}}}},
        {Routine::Draw, {{"DrawElementTree", {root()}}}},
        {Routine::Kill, {{"UnregisterMouseAreas", {table, header()}}, {"KillElementTree", {root()}}}},
    };
    for (const auto& [routine, calls] : expected) {
        for (int round = 0; round < 2; ++round) {  // the same calls every time
            SCOPED_TRACE(GaugeHost::routineName(routine) + " round " + std::to_string(round));
            host.calls.clear();
            host.run(routine, 0xC0FFEE);
            // The counts must agree before the loop indexes host.calls; a missing or extra call
            // ends the test here.
            ASSERT_EQ(host.calls.size(), calls.size());
            for (size_t i = 0; i < calls.size(); ++i) {
                EXPECT_EQ(host.calls[i].service, calls[i].service);
                EXPECT_EQ(host.calls[i].args, calls[i].args);
            }
        }
    }
}

TEST_P(Frame, DllMainThroughTheEntryPointReturnsOneForEveryReason) {
    // A copy of the whole loaded module, compared at the end to show that neither the entry point
    // nor the hook changes a byte of it.
    const auto before = host.machine().read(host.module().base, host.module().size);
    // The four reasons Windows passes: process detach, process attach, thread attach and thread
    // detach.
    for (uint32_t reason : {0u, 1u, 2u, 3u}) EXPECT_EQ(host.dllMain(reason).eax, 1u) << "reason " << reason;
    host.moduleHook(true);
    host.moduleHook(false);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.machine().read(host.module().base, host.module().size), before);
}

TEST_P(Frame, AnUnboundLibraryCallsNothing) {
    // Binding and installing first gives the host a mouse table to walk. The calls are cleared
    // after unbind(), so the final check sees only what the unbound library does.
    host.bind();
    host.run(Routine::Install);
    host.unbind();
    host.calls.clear();
    for (Routine r : {Routine::Query, Routine::Install, Routine::Initialize, Routine::Update, Routine::Generate,
                      Routine::Draw, Routine::Kill})
        host.run(r);
    // Each handler gets its own area's event mask as flags, so it is called with events the area
    // asks for.
    for (const auto& area : host.mouseTable())
        if (area.handler) host.callHandler(area.handler, 1, 1, area.eventMask);
    EXPECT_TRUE(host.calls.empty());
}

TEST_P(Frame, NoMouseAreasWhenTheHostLeavesImageNull) {
    // A host of its own, because attachPictures is chosen at construction and the fixture's host
    // is already built. With the image left null there is no size pair to pass on, so Install must
    // stop after InstallElementTree.
    GaugeHost careless(GetParam().gauge.path, {.base = GetParam().base, .attachPictures = false});
    careless.bind();
    careless.run(Routine::Install, 5);
    ASSERT_EQ(careless.calls.size(), 1u);
    EXPECT_EQ(careless.calls[0].service, "InstallElementTree");
    EXPECT_FALSE(careless.mouseAreasRegistered());
}

INSTANTIATE_TEST_SUITE_P(EveryGauge, Frame, ::testing::ValuesIn(everyGaugeAtEveryBase()), gaugeAtBaseName);

}  // namespace
