// gaugebench's gauges command: the command line read with CLI11; the
// listing, the contact sheet and the statuses are the shared ones
// (panel/check/gauges_command.h).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace bench {

struct GaugesOptions {
    std::string simulator, sheet, gauges;
};

// The subcommand, its options read into `o`.
CLI::App* addGaugesCommand(CLI::App& app, GaugesOptions& o);
int runGaugesCommand(const GaugesOptions& o);

}  // namespace bench
