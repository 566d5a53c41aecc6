// gaugebench's new-gauge command: the command line read with CLI11; the
// making, the saving and the words are the shared ones
// (panel/make/new_gauge_command.h), and --install is install's own
// (panel/edit/install_command.h) run on the library just written.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace bench {

struct NewGaugeOptions {
    std::string description, output, panel, place, gauges;
    int window = 0;
    bool replace = false;
    CLI::Option* outputOption = nullptr;
    CLI::Option* installOption = nullptr;
};

// The subcommand, its options read into `o`.
CLI::App* addNewGaugeCommand(CLI::App& app, NewGaugeOptions& o);
int runNewGaugeCommand(const NewGaugeOptions& o);

}  // namespace bench
