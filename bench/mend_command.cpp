/*
 * Declares the mend-black subcommand, whose arguments CLI11 writes straight into the caller's
 * MendOptions, and runs it by handing those values to the shared mend. The options object must
 * therefore outlive the parse.
 */
#include "bench/mend_command.h"

#include <iostream>

#include "bench/panel_files.h"
#include "panel/edit/mend_black.h"

namespace bench {

namespace {

struct StdoutLines {
    void line(const panel::Text& t) { std::cout << t.c_str() << "\n"; }
};

}  // namespace

CLI::App* addMendCommand(CLI::App& app, MendOptions& o) {
    auto* cmd = app.add_subcommand(
        "mend-black", "repaint the small regions of pure black in a background a step off black, keeping a backup");
    cmd->add_option("PICTURE", o.picture, "the background picture (8-bit or 24-bit BMP)")->required();
    // A value of 0 or above 2^32 is refused while parsing; leaving the option out keeps the
    // default in MendOptions.
    cmd->add_option("--smaller-than", o.smallerThan, "mend regions of fewer pixels than this (64 unless given)")
        ->check(CLI::Range(uint64_t(1), uint64_t(1) << 32));
    return cmd;
}

int runMendCommand(const MendOptions& o) {
    PanelFiles files;
    StdoutLines out;
    panel::Text error;
    const int status = panel::runMendBlack(files, out, o.picture.c_str(), o.smallerThan, error);
    // Only a nonzero status prints the reason, on standard error.
    if (status) std::cerr << "gaugebench: " << error.c_str() << "\n";
    return status;
}

}  // namespace bench
