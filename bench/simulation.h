// The little flight simulation behind SendEvent: variables by token, and the
// commands of our gauges applied to them as the simulator would.
#pragma once

#include <cstdint>
#include <map>

namespace bench {

class Simulation {
public:
    int32_t get(uint32_t token) const {
        auto it = variables_.find(token);
        return it == variables_.end() ? 0 : it->second;
    }
    void set(uint32_t token, int32_t value) { variables_[token] = value; }
    const std::map<uint32_t, int32_t>& variables() const { return variables_; }
    // Applies a command; returns false for one the simulation does not know.
    bool apply(uint32_t eventId, int32_t value);

private:
    std::map<uint32_t, int32_t> variables_;
};

}  // namespace bench
