// Promises that let our libraries load on every Windows the host ran on and
// live safely in its process: no imports, old subsystem version, hardening
// flags, relocations, Pentium-only code, and nothing but allowed service
// calls however the host orders (or breaks) its calls.
#include <random>
#include <set>

#include "bench/instruction_audit.h"
#include "gauge_expectations.h"

using namespace bench;
using namespace testing_support;

namespace {

class Compatibility : public ::testing::TestWithParam<GaugeExpectation> {
protected:
    // The test framework builds a new fixture for each test and gauge, so each test reads the file
    // afresh and shares nothing with the others.
    PeFile file = readPeFile(GetParam().path);
};

TEST_P(Compatibility, LoadsOnTheOldestLoaderWithoutImports) {
    EXPECT_TRUE(file.imports.empty());
    EXPECT_EQ(file.subsystem, 2) << "GUI";
    EXPECT_EQ(file.subsystemMajor, 4);
    EXPECT_EQ(file.subsystemMinor, 0);
    EXPECT_EQ(file.osMajor, 4);
    EXPECT_EQ(file.osMinor, 0);
    EXPECT_TRUE(file.dllCharacteristics & 0x0040) << "dynamic base";
    EXPECT_TRUE(file.dllCharacteristics & 0x0100) << "NX compatible";
    EXPECT_TRUE(file.dllCharacteristics & 0x0400) << "no SEH";
    // The dynamic base flag is of use only with relocations: without them the loader cannot move
    // the library from its preferred address.
    EXPECT_FALSE(file.relocations.empty());
    EXPECT_EQ(file.timeDateStamp, 0u);
    for (const auto& s : file.sections) EXPECT_FALSE(s.writable && s.executable) << s.name;
    ASSERT_EQ(file.exports.size(), 2u);
}

TEST_P(Compatibility, CodeUsesOnlyPentiumInstructions) {
    const AuditedCode code = auditInstructions(file);
    // An audit that decoded next to nothing would find nothing forbidden either, so a minimum
    // count keeps the next check meaningful.
    EXPECT_GT(code.instructions, 20u);
    // The message is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(code.beyondPentium.empty()) << code.beyondPentium.front();
}

// Whatever order and however often the host calls, each call makes only the
// service calls its routine is allowed, and nothing faults.
TEST_P(Compatibility, AnyOrderAnyCountAndBrokenPromisesStaySafe) {
    for (const auto& base : kBases) {
        for (bool attachPictures : {true, false}) {
            GaugeHost host(GetParam().path, {.base = base, .attachPictures = attachPictures});
            // The fixed seed makes each combination of base and pictures repeat its sequence, so a
            // failure can be run again.
            std::mt19937 random(20261214);
            const std::map<Routine, std::set<std::string>> allowed = {
                {Routine::Query, {"QueryElementTree"}},
                {Routine::Install, {"InstallElementTree", "InstallMouseAreas", "RegisterMouseAreas"}},
                {Routine::Initialize, {"InitializeElementTree", "SendEvent"}},
                {Routine::Update, {"UpdateElementTree"}},
                {Routine::Generate, {"GenerateElementTree"}},
                {Routine::Draw, {"DrawElementTree"}},
                {Routine::Kill, {"UnregisterMouseAreas", "KillElementTree"}},
            };
            bool bound = false;
            for (int step = 0; step < 3000; ++step) {
                // Numbers 0 to 6 are cast to a Routine, 7 toggles the binding, 8 calls the mouse
                // handlers and 9 changes the background size. A new Routine needs this split and
                // the table above changed together.
                const int op = int(random() % 10);
                // Cleared before each step, so the checks below judge this step's calls alone.
                host.calls.clear();
                if (op == 7) {
                    bound ? host.unbind() : host.bind();
                    bound = !bound;
                } else if (op == 8) {
                    for (const auto& area : host.mouseTable()) {
                        if (area.handler)
                            host.callHandler(area.handler, int32_t(random()), int32_t(random()), uint32_t(random()));
                    }
                    for (const auto& c : host.calls) EXPECT_EQ(c.service, "SendEvent");
                } else if (op == 9) {
                    // The remainder is 0 to 2, so each side becomes -1, 0 or 1: negative and empty
                    // backgrounds are covered too.
                    if (host.imageInfo()) host.setBackgroundSize(int32_t(random() % 3) - 1, int32_t(random() % 3) - 1);
                } else {
                    const Routine r = Routine(op);
                    host.run(r, uint32_t(random()));
                    for (const auto& c : host.calls) EXPECT_TRUE(allowed.at(r).count(c.service)) << c.service;
                }
                // Without a binding even the allowed services are off limits, both before the
                // first bind and after each unbind.
                if (!bound) {
                    EXPECT_TRUE(host.calls.empty());
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGauge, Compatibility, ::testing::ValuesIn(allGauges()),
                         [](const auto& info) { return info.param.name; });

TEST(InstructionAudit, FindsWhatThePentiumLacked) {
    const AuditedCode code = auditInstructions(readPeFile(fixture("misbehaving")));
    // This shows that the audit can find something; otherwise the empty lists demanded of the real
    // gauges would prove little.
    std::string all;
    for (const auto& s : code.beyondPentium) all += s + "\n";
    EXPECT_NE(all.find("cmove"), std::string::npos) << all;
    EXPECT_NE(all.find("fcomi"), std::string::npos) << all;
    EXPECT_NE(all.find("movaps"), std::string::npos) << all;
}

}  // namespace
