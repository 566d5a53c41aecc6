// File > New gauge... and Reload gauge: a description made in the window
// exactly as the new-gauge command makes it (new_gauge_command.h: the same
// refusals, the same library beside the description, the same lines), its
// answer in the window's log; then the window shows the library written, as
// File > Open shows one. The gauge shown is let go only once the description
// has made a library, so a description with a fault leaves it on the screen
// beside the sentence; and it is let go before the library is written, since
// Windows will not replace a library that is loaded.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/statuses.h"
#include "panel/make/new_gauge_command.h"

namespace panel {

// `leave()` lets the shown gauge go. True with the library's path in
// `written`; false with new-gauge's sentence in `failure`, logged as
// "error: SENTENCE" (and `leave` not called when the description made nothing).
template <InstallFiles Files, Lines Log, class Leave>
bool newGaugeForWindow(Files& files, Log& log, const NewGaugeRequest& r, Leave leave, char* written, size_t capacity,
                       Text& failure) {
    failure.clear();
    Text t;
    {
        MadeGauge trial;
        if (!makeGauge(files, r, "", trial, failure)) {
            log.line(t.str("error: ").str(failure.c_str()));
            return false;
        }
    }
    leave();
    if (runNewGauge(files, log, r, written, capacity, failure) != kDone) {
        log.line(t.str("error: ").str(failure.c_str()));
        return false;
    }
    return true;
}

}  // namespace panel
