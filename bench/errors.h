// The two ways a bench run can fail, and the exit status each maps to.
#pragma once

#include <stdexcept>
#include <string>

namespace bench {

// The file itself is unusable: missing, not a 32-bit i386 DLL, truncated,
// or its records or pictures are malformed. Exit status 2.
struct BadFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The gauge's code misbehaved while the bench ran it: a fault, a runaway, a
// broken calling convention, a write into its own records, or a call the host
// does not offer. Exit status 1.
struct GaugeFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string hex(uint64_t value);

}  // namespace bench
