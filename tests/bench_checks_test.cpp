// The bench must catch every way a library can break the host's rules, and
// refuse every malformed file with one clear sentence and exit status 2.
#include <algorithm>
#include <iostream>
#include <random>

#include "bench/machine.h"
#include "test_support.h"

using namespace bench;
using namespace testing_support;

namespace {

// The routine's name serves three times: as the export to call, as text the report must contain
// and as the name of the test.
struct Misdeed {
    const char* routine;
    const char* report;  // what the fault report must say
};

class MisbehavingRoutine : public ::testing::TestWithParam<Misdeed> {};

TEST_P(MisbehavingRoutine, IsStoppedWithAReportNamingRoutineAndFault) {
    GaugeHost host(fixture("misbehaving"));
    host.bind();
    const Misdeed m = GetParam();
    try {
        // The limit of 100,000 instructions is what ends loopsForever, and it keeps that case
        // short. The one argument, 0, is the 4 bytes that the wrongCleanup report speaks of.
        host.machine().call(m.routine, host.module().exportAddress(m.routine), {0}, {.instructionLimit = 100'000});
        FAIL() << m.routine << " was not caught";
    } catch (const GaugeFault& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(m.routine), std::string::npos) << what;
        EXPECT_NE(what.find(m.report), std::string::npos) << what;
    }
    // The machine stays usable: the next, well-behaved routine runs normally.
    EXPECT_EQ(host.machine().call("returnsSeven", host.module().exportAddress("returnsSeven"), {0}).eax, 7u);
}

// The expected reports carry the values each fixture routine produces. Changing 0x27F to 0xE7F,
// for example, sets the two rounding bits, 0xC00, of the x87 control word. The generator uses
// routine names as test names, so they must stay unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    EveryCheck, MisbehavingRoutine,
    ::testing::Values(Misdeed{"wrongCleanup",
                              "removed 0 bytes of arguments from the stack; its 1 arguments are 4 bytes"},
                      Misdeed{"clobbersEbx", "changed EBX"},
                      Misdeed{"changesControlWord", "changed the x87 control word from 0x27F to 0xE7F"},
                      Misdeed{"loopsForever", "ran away"},
                      Misdeed{"callsSlot30", "called slot 30 of the service table"},
                      Misdeed{"writesOwnRecords", "wrote into its own image: 4 bytes"},
                      Misdeed{"readsNull", "read from unmapped memory at 0x0, at"},
                      Misdeed{"setsDirectionFlag", "direction flag set"},
                      Misdeed{"leavesX87Value", "left 1 values on the x87 stack; expected 0"}),
    [](const auto& info) { return std::string(info.param.routine); });

TEST(BenchChecks, FaultReportShowsTheInstruction) {
    GaugeHost host(fixture("misbehaving"));
    try {
        host.machine().call("readsNull", host.module().exportAddress("readsNull"), {0});
        FAIL();
    } catch (const GaugeFault& e) {
        // The report has to hold the disassembled instruction as well as the address it read.
        EXPECT_NE(std::string(e.what()).find("mov eax, dword ptr [0]"), std::string::npos) << e.what();
    }
}

TEST(BenchChecks, CallingAnImportStopsTheGaugeNamingTheImport) {
    GaugeHost host(fixture("imports"));
    // With a single import in the fixture, the name in the report can come from no other entry.
    ASSERT_EQ(host.file().imports.size(), 1u);
    try {
        host.machine().call("callsImport", host.module().exportAddress("callsImport"), {0});
        FAIL();
    } catch (const GaugeFault& e) {
        EXPECT_NE(std::string(e.what()).find("called import"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("GetTickCount"), std::string::npos) << e.what();
    }
}

TEST(BenchChecks, WritesIntoTheImageAreRecordedWithTheirPlace) {
    GaugeHost host(fixture("misbehaving"));
    EXPECT_THROW(host.machine().call("writesOwnRecords", host.module().exportAddress("writesOwnRecords"), {0}),
                 GaugeFault);
    // The write is still on record after the call has thrown. The count is asserted because
    // front() on an empty list is undefined.
    ASSERT_EQ(host.machine().writes().size(), 1u);
    const GuestWrite& w = host.machine().writes().front();
    EXPECT_EQ(w.address, host.gauge().header + layout::gaugeHeader::defaultSize);
    EXPECT_EQ(w.value, 7u);
    EXPECT_EQ(w.routine, "writesOwnRecords");
}

// Status 1 means that the gauge broke a rule while running; a file that cannot be used gives 2, as
// the cases below expect.
TEST(BenchChecks, CommandReportsAFaultingGaugeWithStatusOne) {
    const auto r = runBench("call " + fixture("misbehaving") + " loopsForever 0");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("loopsForever ran away"), std::string::npos) << r.output;
}

// --- Bad files: one sentence naming the file, exit status 2, never a crash.

std::vector<uint8_t> patched(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with) {
    // Overwrites in place and never lengthens the file, so the patch must fit between `at` and the
    // end: std::copy does not check. The vector came by value, so the caller's bytes stay as they
    // were.
    std::copy(with.begin(), with.end(), bytes.begin() + long(at));
    return bytes;
}

// The shaft bitmap's information header inside the throttle library.
size_t shaftDibHeader(const std::vector<uint8_t>& b) {
    // The first 16 bytes of a BITMAPINFOHEADER: size 40, width 91, height 167, one plane, 8 bits
    // per pixel. Searching for them spares the tests a fixed file offset; if the artwork changes
    // size, this pattern must change too.
    const uint8_t header[] = {40, 0, 0, 0, 91, 0, 0, 0, 167, 0, 0, 0, 1, 0, 8, 0};
    const auto it = std::search(b.begin(), b.end(), std::begin(header), std::end(header));
    if (it == b.end()) throw std::runtime_error("shaft bitmap not found");
    return size_t(it - b.begin());
}

// `make` builds the file when its test runs and returns the path. `sentence` is a part of the
// expected message, not the whole.
struct BadFileCase {
    const char* name;
    std::function<std::string()> make;
    const char* sentence;
};

class BadFileRefused : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFileRefused, WithOneSentenceAndStatusTwo) {
    const std::string path = GetParam().make();
    const auto r = runBench("inspect " + path);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(path), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(GetParam().sentence), std::string::npos) << r.output;
    // Exactly one newline proves that the refusal is a single line, with no partial listing before
    // it.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    // The library interface refuses it the same way, at load or at install.
    auto loadAndInstall = [&] {
        GaugeHost host(path);
        host.bind();
        host.run(Routine::Install);
    };
    // Some faults show when the file is loaded, others when its records are followed, so the whole
    // sequence is wrapped and BadFile may come from any of its steps.
    EXPECT_THROW(loadAndInstall(), BadFile);
}

const std::vector<BadFileCase> kBadFiles = {
    {"Missing", [] { return std::string("/nonexistent/Throttle.gau"); }, "no such file"},
    {"NotPe",
     [] {
         return writeTemp("text.gau", {'h', 'e', 'l', 'l', 'o', '\n'});
     },
     "not a Windows executable"},
    {"Truncated",
     [] {
         auto b = readBytes(kThrottle);
         b.resize(0x500);
         return writeTemp("truncated.gau", b);
     },
     "truncated"},
    {"SixtyFourBit",
     [] {
         auto b = readBytes(kThrottle);
         // The 4-byte PE signature and the 20-byte file header put the optional header at 24. Its
         // magic, stored low byte first, becomes 0x020B, which marks a 64-bit image.
         return writeTemp("pe64.gau", patched(b, peOffset(b) + 24, {0x0B, 0x02}));
     },
     "a 64-bit library"},
    {"NotI386",
     [] {
         auto b = readBytes(kThrottle);
         // The machine field follows the 4-byte signature; 0x01C4 is an ARM machine type.
         return writeTemp("arm.gau", patched(b, peOffset(b) + 4, {0xC4, 0x01}));
     },
     "not i386"},
    {"NotADll",
     [] {
         auto b = readBytes(kThrottle);
         // The characteristics field is at 4 + 18 = 22, so 23 is its high byte. The DLL flag
         // 0x2000 is bit 0x20 there, and the mask 0xDF clears that bit alone.
         const size_t at = peOffset(b) + 23;
         b[at] &= 0xDF;
         return writeTemp("exe.gau", b);
     },
     "not a DLL"},
    {"NoLinkage", [] { return fixture("no_linkage"); }, "exports no Linkage"},
    {"PointerOutsideImage", [] { return fixture("pointer_outside"); }, "lies outside the library's image"},
    {"UnterminatedElementList", [] { return fixture("unterminated_list"); }, "has no null terminator"},
    {"UnterminatedMouseTable", [] { return fixture("unterminated_table"); }, "has no EndOfTable entry"},
    {"TwentyFourBitBitmap",
     [] {
         auto b = readBytes(kThrottle);
         // Offset 14 in the information header is the bits per pixel.
         return writeTemp("rgb.gau", patched(b, shaftDibHeader(b) + 14, {24, 0}));
     },
     "has 24 bits per pixel, not 8"},
    {"CompressedBitmap",
     [] {
         auto b = readBytes(kThrottle);
         // Offset 16 is the compression field, where 1 means 8-bit run-length encoding.
         return writeTemp("rle.gau", patched(b, shaftDibHeader(b) + 16, {1, 0, 0, 0}));
     },
     "is compressed"},
};

INSTANTIATE_TEST_SUITE_P(EveryFault, BadFileRefused, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Randomly damaged copies of a real library: whatever the damage, the bench
// either runs the gauge or says what is wrong as a bad file or a gauge fault;
// it never crashes and never fails in some third, unexplained way.
TEST(BenchChecks, DamagedLibrariesAreRefusedOrRunNeverCrash) {
    const auto original = readBytes(kSelector);
    // Both seeds add to the same tally, so the expectations below apply to their sum and not to
    // each seed.
    DamageTally tally;
    // Seed 7's copy 654 calls a service with its stack pointer moved off the stack.
    for (const unsigned seed : {1214u, 7u}) runDamagedCopies(original, seed, 1000, 0x133, tally);
    std::cout << "damaged copies: " << tally.ran << " ran, " << tally.refused << " refused, " << tally.faulted
              << " faulted\n";
    // Guards the test itself: damage that was never refused, or that left no library able to run,
    // would exercise one path alone. Faults are printed but not required.
    EXPECT_GT(tally.refused, 0);
    EXPECT_GT(tally.ran, 0);
}

}  // namespace
