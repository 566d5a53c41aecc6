/*
 * Loads one library into an emulated host of its own and reports its sizes, its PE flags and the
 * instructions each entry takes. The entries run in the order of a gauge's life: attach, bind,
 * load hook, routines, callback and mouse handlers, then kill and unload hook. Exceptions are not
 * caught, so a fault in one entry means no report at all.
 */
#include "bench/cost_report.h"

#include "bench/errors.h"
#include "bench/instruction_audit.h"
#include "bench/gauge_host.h"
#include "frame/record_layout.h"

namespace bench {

namespace {
std::string yesNo(bool v) { return v ? "yes" : "no"; }
}  // namespace

Json costReport(const std::string& path) {
    GaugeHost host(path);
    const PeFile& f = host.file();
    Json j;
    j["file"] = f.path;
    j["fileBytes"] = f.fileSize;
    j["resourceBytes"] = f.resourceBytes;
    j["overheadBytes"] = f.fileSize - f.resourceBytes;
    j["imports"] = f.imports.size();
    j["flags"] = {
        {"subsystem", std::to_string(f.subsystem) + " version " + std::to_string(f.subsystemMajor) + "." +
                          std::to_string(f.subsystemMinor)},
        {"osVersion", std::to_string(f.osMajor) + "." + std::to_string(f.osMinor)},
        {"dynamicBase", yesNo(f.dllCharacteristics & 0x40)},
        {"nxCompatible", yesNo(f.dllCharacteristics & 0x100)},
        {"noSeh", yesNo(f.dllCharacteristics & 0x400)},
        {"relocations", f.relocations.size()},
        {"writableAndExecutableSections", std::count_if(f.sections.begin(), f.sections.end(),
                                                        [](const PeSection& s) { return s.writable && s.executable; })},
        {"beyondPentiumInstructions", auditInstructions(f).beyondPentium.size()}};

    // Instructions inside the library for one typical call of each entry.
    Json counts;
    counts["DllMain"] = host.dllMain(1).instructions;
    host.bind();
    counts["onModuleLoad"] = host.moduleHook(true).instructions;
    // Install has to run before the mouse loop below, because the mouse table becomes known only
    // through it.
    for (Routine r :
         {Routine::Query, Routine::Install, Routine::Initialize, Routine::Update, Routine::Generate, Routine::Draw})
        counts[GaugeHost::routineName(r)] = host.run(r).instructions;
    // The root's first child stands for the moving part; at() throws when the root has no
    // children.
    const ElementView& moving = host.gauge().root.children.at(0);
    // Without a callback the key is left out, rather than reported as 0.
    if (moving.valueCallback)
        counts["valueCallback"] = host.callValueCallback(moving.valueCallback, moving.varAddress).instructions;
    for (size_t i = 0; i < host.mouseTable().size(); ++i) {
        const MouseAreaView& a = host.mouseTable()[i];
        // Other kinds are skipped but still counted in the label, so the numbers can have gaps.
        // The call lands in the middle of the area: a width of 33 gives x = 16.
        if (a.kind == layout::mouseArea::kindArea)
            counts["mouse handler, area entry " + std::to_string(i + 1)] =
                host.callHandler(a.handler, a.width / 2, a.height / 2, a.eventMask).instructions;
    }
    // Kill and the unload hook come last, since every call above needs the gauge still installed.
    counts["onKill"] = host.run(Routine::Kill).instructions;
    counts["onModuleUnload"] = host.moduleHook(false).instructions;
    j["instructionsPerCall"] = counts;
    return j;
}

}  // namespace bench
