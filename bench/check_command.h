// gaugebench's check command: the command line read with CLI11; the
// findings, the fixes and the statuses are the shared ones (panel/check/check_command.h).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "panel/edit/mend_black.h"

namespace bench {

struct CheckOptions {
    std::string file, gauges;
    bool fix = false, dryRun = false, each = false;
    uint64_t strayBlack = panel::kStrayBlackPixels;
};

// The subcommand, its options read into `o`.
CLI::App* addCheckCommand(CLI::App& app, CheckOptions& o);
int runCheckCommand(const CheckOptions& o);

}  // namespace bench
