/*
 * Passes each command to the panel rules and stores the result if known.
 */
#include "bench/simulation.h"

#include "panel/panel_rules.h"

namespace bench {

bool Simulation::apply(uint32_t eventId, int32_t value) {
    const panel::Effect e = panel::applyCommand(eventId, value);
    if (e.known) set(e.token, e.value);
    return e.known;
}

}  // namespace bench
