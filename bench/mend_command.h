// gaugebench's mend-black command: the command line read with CLI11; the
// mend, the saving rules and the words are the shared ones (panel/edit/mend_black.h).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "panel/edit/mend_black.h"

namespace bench {

struct MendOptions {
    std::string picture;
    uint64_t smallerThan = panel::kStrayBlackPixels;
};

CLI::App* addMendCommand(CLI::App& app, MendOptions& o);
int runMendCommand(const MendOptions& o);

}  // namespace bench
