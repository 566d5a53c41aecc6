#include "bench/simulation.h"

#include <algorithm>

#include "frame/record_layout.h"

namespace bench {

bool Simulation::apply(uint32_t eventId, int32_t value) {
    constexpr int32_t kFullTravel = 16384;
    switch (eventId) {
        case layout::kThrottleLeverCommand:
            set(layout::kThrottleLeverVariable, std::clamp(value, 0, kFullTravel));
            return true;
        case layout::kMixtureLeverCommand:
            set(layout::kMixtureLeverVariable, std::clamp(value, 0, kFullTravel));
            return true;
        case layout::kSelectorLeftCommand:
            set(layout::kSelectorVariable, 2);
            return true;
        case layout::kSelectorRightCommand:
            set(layout::kSelectorVariable, 3);
            return true;
        default:
            return false;
    }
}

}  // namespace bench
