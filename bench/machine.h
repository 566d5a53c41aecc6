// The emulated 32-bit x86 CPU and its memory. It knows nothing about gauges:
// it maps memory, runs a routine with the standard calling convention, checks
// what the convention promises, and turns faults and runaways into reports.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct uc_struct;

namespace bench {

enum Access : uint32_t { kRead = 1, kWrite = 2, kExec = 4 };

// Fixed places of the host's own memory, far below any library base.
namespace hostmem {
constexpr uint32_t kTrapBase = 0x00200000, kTrapSize = 0x1000;
constexpr uint32_t kReturnTrap = kTrapBase + kTrapSize - 0x10;
constexpr uint32_t kDataBase = 0x00100000, kDataSize = 0x00100000;
constexpr uint32_t kStackBase = 0x00300000, kStackSize = 0x00040000;
constexpr uint32_t kStackTop = kStackBase + kStackSize - 0x100;
constexpr uint32_t kFirstFree = 0x00400000;  // a library must load at or above this
}  // namespace hostmem

constexpr uint16_t kHostControlWord = 0x027F;  // 64-bit precision, round to nearest, all masked

// A write that the code under test made into the watched range.
struct GuestWrite {
    std::string routine;
    uint32_t pc, address, size;
    uint64_t value;
};

enum class Returns { Nothing, Integer, Float64 };

struct CallOptions {
    Returns returns = Returns::Integer;
    uint16_t controlWord = kHostControlWord;
    uint64_t instructionLimit = 1'000'000;
};

struct CallResult {
    uint32_t eax = 0;
    double st0 = 0;  // for Returns::Float64
    uint64_t instructions = 0;
};

// A host routine that the guest reaches by calling a trap address. It reads
// its arguments from the stack and gives the value for EAX; the trap's own
// `ret n` then removes the arguments as a stdcall routine would.
struct Trap {
    std::string name;
    uint16_t argumentBytes = 0;
    std::function<uint32_t(const std::vector<uint32_t>& args)> run;  // empty: a forbidden trap
};

class Machine {
public:
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    void map(uint32_t address, uint32_t size, uint32_t access);
    void write(uint32_t address, const void* data, size_t size);
    void write32(uint32_t address, uint32_t value);
    std::vector<uint8_t> read(uint32_t address, size_t size) const;
    uint32_t read32(uint32_t address) const;

    // Host data: a bump allocator in the host's own region.
    uint32_t allocate(uint32_t size);

    // Installs a trap and returns the address that calls it.
    uint32_t addTrap(Trap trap);

    // Code in [begin, end) is the code under test: its instructions are
    // counted and bounded, and its writes into the range are recorded.
    void watchImage(uint32_t begin, uint32_t end);
    const std::vector<GuestWrite>& writes() const { return writes_; }

    // Calls `address` as a stdcall routine with 32-bit arguments and checks
    // the convention. Throws GaugeFault naming `routine` if anything is off.
    CallResult call(const std::string& routine, uint32_t address, const std::vector<uint32_t>& args,
                    const CallOptions& options = {});

    // One line per instruction, for fault reports.
    std::string describeInstruction(uint32_t address) const;

private:
    struct Hooks;
    friend struct Hooks;
    uint32_t countInstructions(uint32_t address, uint32_t size) const;

    uc_struct* uc_ = nullptr;
    size_t cs_ = 0;  // Capstone handle
    uint32_t imageBegin_ = 0, imageEnd_ = 0;
    uint32_t nextData_ = hostmem::kDataBase;
    std::vector<Trap> traps_;
    std::vector<GuestWrite> writes_;
    std::map<uint32_t, uint32_t> blockLengths_;  // instructions per translated block

    // State of the call in progress.
    std::string routine_;
    uint64_t instructions_ = 0, limit_ = 0;
    bool runaway_ = false;
    std::string fault_;
    std::exception_ptr hostError_;
};

}  // namespace bench
