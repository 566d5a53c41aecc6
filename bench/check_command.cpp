/*
 * Declares the check command's options and runs the shared check on one panel configuration.
 * Before the check, the file must exist, be within the size limit and be readable; the first test
 * that fails prints a message and returns kUnusableFile. Findings go to standard output and errors
 * to standard error, so the two can be redirected apart.
 */
#include "bench/check_command.h"

#include <filesystem>
#include <iostream>

#include "bench/panel_host.h"
#include "panel/check/check_command.h"

namespace bench {

namespace {

struct StdoutLines {
    void line(const panel::Text& t) { std::cout << t.c_str() << "\n"; }
};

}  // namespace

// CLI11 keeps references to the fields of o and fills them while parsing, so o must outlive the
// parse.
CLI::App* addCheckCommand(CLI::App& app, CheckOptions& o) {
    auto* cmd = app.add_subcommand("check", "list every fault of a panel configuration, and mend the safe ones");
    cmd->add_option("PANEL", o.file, "the panel configuration (panel.cfg)")->required();
    cmd->add_option("--gauges", o.gauges, "the folder of the gauge libraries");
    cmd->add_flag("--fix", o.fix, "make every safe fix, in one save with a backup");
    cmd->add_flag("--dry-run", o.dryRun, "list what --fix would change, write nothing");
    cmd->add_flag("--each", o.each, "list each finding on a line of its own, not grouped by what it says");
    cmd->add_option("--stray-black", o.strayBlack, "a background's pure-black regions smaller than N pixels are stray (64 unless given)")
        ->check(CLI::Range(uint64_t(1), uint64_t(1) << 32));
    return cmd;
}

int runCheckCommand(const CheckOptions& o) {
    namespace fs = std::filesystem;
    // With an error code, the file system calls report failure through it instead of throwing.
    std::error_code ec;
    if (!fs::is_regular_file(o.file, ec)) {
        std::cerr << "gaugebench: " << o.file << ": there is no such file\n";
        return panel::kUnusableFile;
    }
    // Tested before reading, so an oversized file is never brought into memory.
    if (fs::file_size(o.file, ec) > panel::kMaxCheckedBytes) {
        std::cerr << "gaugebench: " << o.file << ": is larger than 8 MiB, too large to check as a panel configuration\n";
        return panel::kUnusableFile;
    }
    // Normalising is purely textual: "a/../panel.cfg" loses its detour, but symbolic links are not
    // resolved. Messages keep the path as typed.
    const std::string path = fs::absolute(o.file).lexically_normal().string();
    const std::string gauges = o.gauges.empty() ? "" : fs::absolute(o.gauges).lexically_normal().string();
    PanelHost host;
    panel::Text why;
    size_t length = 0;
    panel::OwnedArray<char> text(host.readAll(path.c_str(), length, why));
    if (!text) {
        std::cerr << "gaugebench: " << o.file << ": cannot be read (" << why.c_str() << ")\n";
        return panel::kUnusableFile;
    }
    // The request only points into path, text and gauges, so these must stay alive until runCheck
    // returns.
    panel::CheckRequest r;
    r.path = path.c_str();
    r.text = text.get();
    r.length = length;
    // No folder given is passed as null, not as an empty string.
    r.gaugesFolder = gauges.empty() ? nullptr : gauges.c_str();
    r.fix = o.fix;
    r.dryRun = o.dryRun;
    r.each = o.each;
    r.strayBlack = o.strayBlack;
    StdoutLines out;
    panel::Text error;
    const int status = panel::runCheck(host, out, r, error);
    if (status == panel::kUnusableFile) std::cerr << "gaugebench: " << error.c_str() << "\n";
    return status;
}

}  // namespace bench
