/*
 * Reads the gauges command line and passes it on to the shared panel::runGauges, with a PanelHost
 * to work on and standard output for the listing. addGaugesCommand binds the options to the
 * caller's struct, which must therefore outlive the parsing; runGaugesCommand is called with the
 * filled struct afterwards.
 */
#include "bench/gauges_command.h"

#include <filesystem>
#include <iostream>

#include "bench/panel_host.h"
#include "panel/check/gauges_command.h"

namespace bench {

namespace {

struct StdoutLines {
    void line(const panel::Text& t) { std::cout << t.c_str() << "\n"; }
};

}  // namespace

CLI::App* addGaugesCommand(CLI::App& app, GaugesOptions& o) {
    auto* cmd = app.add_subcommand(
        "gauges", "list every gauge library of a simulator folder, what it holds and the panel lines that use it");
    cmd->add_option("SIMFOLDER", o.simulator, "the simulator's folder (holding Gauges and Aircraft)")->required();
    cmd->add_option("--sheet", o.sheet, "PNG to write: every library's still face, in the listing's order");
    cmd->add_option("--gauges", o.gauges, "the shared gauges folder, where it is not SIMFOLDER/Gauges");
    return cmd;
}

int runGaugesCommand(const GaugesOptions& o) {
    namespace fs = std::filesystem;
    const std::string simulator = fs::absolute(o.simulator).lexically_normal().string();
    const std::string gauges = o.gauges.empty() ? "" : fs::absolute(o.gauges).lexically_normal().string();
    // Drops separators at the end of a folder path, which lexical normalization keeps.
    auto trimmed = [](std::string s) {
        s.resize(panel::withoutEndSeparators(s.c_str(), s.size()));
        return s;
    };
    const std::string sim = trimmed(simulator), shared = trimmed(gauges);
    PanelHost host;
    panel::GaugesRequest r;
    // The request borrows these strings, so sim, shared and o must live until runGauges returns.
    // Options left empty are passed as null.
    r.simulator = sim.c_str();
    r.gaugesFolder = shared.empty() ? nullptr : shared.c_str();
    r.sheet = o.sheet.empty() ? nullptr : o.sheet.c_str();
    StdoutLines out;
    panel::Text error;
    const int status = panel::runGauges(host, out, r, error);
    // Only this status is accompanied by a message here; the status is returned in any case.
    if (status == panel::kUnusableFile) std::cerr << "gaugebench: " << error.c_str() << "\n";
    return status;
}

}  // namespace bench
