/*
 * Runs 32-bit x86 routines in Unicorn and holds each call to the stdcall contract. call() lays out
 * the stack and registers and starts the engine; while guest code runs, the static functions in
 * Hooks report through fields of the Machine. They set fault_, runaway_ or hostError_ and end the
 * run, and call() turns these into exceptions once uc_emu_start has returned. Memory must be
 * mapped before it is written, and watchImage must come before a call whose instructions are to be
 * counted and limited.
 */
#include "bench/machine.h"

#include <capstone/capstone.h>
#include <unicorn/unicorn.h>

#include <cstring>
#include <sstream>

#include "bench/errors.h"

namespace bench {

// The prefix is written as text because std::uppercase would turn one made by showbase into 0X.
// 255 gives 0xFF.
std::string hex(uint64_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

namespace {

// A trap is a three-byte ret n, so it fits a slot of 8, and its index is the offset divided by 8:
// kTrapBase + 0x18 is traps_[3]. The 0xFF0 bytes below kReturnTrap hold 510 slots.
constexpr uint32_t kTrapStride = 8;
constexpr uint64_t kPage = 0x1000;

// Registers that a stdcall routine must hand back unchanged, with the marker
// values the bench loads into them before every call.
struct SavedRegister {
    int id;
    const char* name;
    uint32_t marker;
};
// The markers differ from one another, so a routine that restores two registers in swapped order
// is caught too.
constexpr SavedRegister kCalleeSaved[] = {{UC_X86_REG_EBX, "EBX", 0xB1B1B1B1},
                                          {UC_X86_REG_ESI, "ESI", 0x51515151},
                                          {UC_X86_REG_EDI, "EDI", 0xD1D1D1D1},
                                          {UC_X86_REG_EBP, "EBP", 0xB9B9B9B9}};

void check(uc_err err, const char* what) {
    if (err != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(err));
}

uint32_t regRead(uc_engine* uc, int id) {
    uint32_t value = 0;
    uc_reg_read(uc, id, &value);
    return value;
}

void regWrite(uc_engine* uc, int id, uint32_t value) { uc_reg_write(uc, id, &value); }

// Number of x87 registers in use, from the full tag word (2 bits each, 3 = empty).
int x87Depth(uint16_t tags) {
    int depth = 0;
    // A tag word of 0x3FFF has 0 in its top pair and 3 in the other seven, which gives depth 1;
    // 0xFFFF gives 0.
    for (int i = 0; i < 8; ++i) depth += ((tags >> (2 * i)) & 3) != 3;
    return depth;
}

const char* describeAccess(int type) {
    switch (type) {
        case UC_MEM_READ_UNMAPPED:
            return "read from unmapped memory";
        case UC_MEM_WRITE_UNMAPPED:
            return "write to unmapped memory";
        case UC_MEM_FETCH_UNMAPPED:
            return "jump to unmapped memory";
        case UC_MEM_READ_PROT:
            return "read from memory that may not be read";
        case UC_MEM_WRITE_PROT:
            return "write to read-only memory";
        case UC_MEM_FETCH_PROT:
            return "jump into memory that is not code";
        default:
            return "bad memory access";
    }
}

}  // namespace

struct Machine::Hooks {
    // Unicorn calls this before the instruction at the address executes. EAX is therefore set
    // here, and the slot's own ret n then pops the return address and the arguments.
    static void trap(uc_engine* uc, uint64_t address, uint32_t, void* user) {
        auto* m = static_cast<Machine*>(user);
        if (address == hostmem::kReturnTrap) return;
        const size_t index = (address - hostmem::kTrapBase) / kTrapStride;
        // Only the first byte of a slot is an entry. 0x00200009 gives index 1 with remainder 1 and
        // is refused, since it would run the operand of a ret as code.
        if (index >= m->traps_.size() || (address - hostmem::kTrapBase) % kTrapStride != 0) {
            m->fault_ = "jumped into the host's trap area at " + hex(address);
            uc_emu_stop(uc);
            return;
        }
        const Trap& t = m->traps_[index];
        if (!t.run) {
            m->fault_ = "called " + t.name;
            uc_emu_stop(uc);
            return;
        }
        // A gauge that moved its stack pointer off its stack calls with
        // arguments that are nowhere: its fault, said as one, not the host's.
        const uint32_t esp = regRead(uc, UC_X86_REG_ESP);
        std::vector<uint32_t> args(t.argumentBytes / 4);
        try {
            // The return address lies at esp, so argument 0 is at esp + 4 and argument 1 at esp +
            // 8.
            for (size_t i = 0; i < args.size(); ++i) args[i] = m->read32(esp + 4 + 4 * uint32_t(i));
        } catch (const std::runtime_error&) {
            m->fault_ = "called " + t.name + " with its stack at " + hex(esp) + ", where no arguments can be read";
            uc_emu_stop(uc);
            return;
        }
        try {
            regWrite(uc, UC_X86_REG_EAX, t.run(args));
        } catch (...) {
            // A C++ exception must not unwind through Unicorn's C frames, so it is kept here and
            // call() rethrows it after the engine has stopped.
            m->hostError_ = std::current_exception();
            uc_emu_stop(uc);
        }
    }

    static void block(uc_engine* uc, uint64_t address, uint32_t size, void* user) {
        auto* m = static_cast<Machine*>(user);
        auto [it, fresh] = m->blockLengths_.try_emplace(uint32_t(address), 0);
        if (fresh) it->second = m->countInstructions(uint32_t(address), size);
        // The whole block is charged on entry, before it runs, so a block that faults halfway
        // still counts in full. Its length is disassembled once and reused, also by later calls.
        m->instructions_ += it->second;
        if (m->instructions_ > m->limit_) {
            m->runaway_ = true;
            uc_emu_stop(uc);
        }
    }

    static void write(uc_engine* uc, uc_mem_type, uint64_t address, int size, int64_t value, void* user) {
        auto* m = static_cast<Machine*>(user);
        // The program counter is taken now because EIP has moved on by the time call() reports the
        // write. The routine is not stopped here; its call fails at the end.
        m->writes_.push_back(
            {m->routine_, regRead(uc, UC_X86_REG_EIP), uint32_t(address), uint32_t(size), uint64_t(value)});
    }

    static bool invalid(uc_engine*, uc_mem_type type, uint64_t address, int, int64_t, void* user) {
        auto* m = static_cast<Machine*>(user);
        m->fault_ = std::string(describeAccess(type)) + " at " + hex(address);
        // False tells Unicorn that the access was not repaired, so uc_emu_start returns with an
        // error.
        return false;
    }
};

uint32_t Machine::countInstructions(uint32_t address, uint32_t size) const {
    const std::vector<uint8_t> code = read(address, size);
    cs_insn* insn = nullptr;
    const size_t n = cs_disasm(cs_, code.data(), code.size(), address, 0, &insn);
    cs_free(insn, n);
    // Capstone stops at the first bytes it cannot decode. Counting zero as one keeps a loop of
    // such blocks moving towards the limit.
    return n ? uint32_t(n) : 1;
}

Machine::Machine() {
    check(uc_open(UC_ARCH_X86, UC_MODE_32, &uc_), "starting the CPU emulator");
    if (cs_open(CS_ARCH_X86, CS_MODE_32, &cs_) != CS_ERR_OK) throw std::runtime_error("starting the disassembler");
    map(hostmem::kDataBase, hostmem::kDataSize, kRead | kWrite);
    map(hostmem::kTrapBase, hostmem::kTrapSize, kRead | kExec);
    map(hostmem::kStackBase, hostmem::kStackSize, kRead | kWrite);
    const uint8_t hlt = 0xF4;
    write(hostmem::kReturnTrap, &hlt, 1);
    // Hooks go in before anything is translated, so that they see every block.
    uc_hook h;
    check(uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(&Hooks::trap), this, hostmem::kTrapBase,
                      hostmem::kTrapBase + hostmem::kTrapSize - 1),
          "hooking the host traps");
    // A begin above the end is how Unicorn is asked to hook every address.
    check(uc_hook_add(uc_, &h, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&Hooks::invalid), this, 1, 0),
          "hooking memory faults");
}

Machine::~Machine() {
    if (cs_) cs_close(&cs_);
    if (uc_) uc_close(uc_);
}

void Machine::map(uint32_t address, uint32_t size, uint32_t access) {
    // Unicorn maps whole pages only, so the range grows outwards: 0x10 bytes at 0x1FF8 map 0x1000
    // to 0x3000. The end is 64-bit so that a range reaching 4 GiB does not wrap to 0.
    const uint64_t begin = address & ~(kPage - 1);
    const uint64_t end = (uint64_t(address) + size + kPage - 1) & ~(kPage - 1);
    uint32_t perms = UC_PROT_NONE;
    if (access & kRead) perms |= UC_PROT_READ;
    if (access & kWrite) perms |= UC_PROT_WRITE;
    if (access & kExec) perms |= UC_PROT_EXEC;
    check(uc_mem_map(uc_, begin, end - begin, perms), "mapping memory");
}

void Machine::write(uint32_t address, const void* data, size_t size) {
    // uc_mem_write is not bound by page protection, which lets the host fill trap slots and
    // library code mapped without kWrite.
    check(uc_mem_write(uc_, address, data, size), "writing emulated memory");
}

void Machine::write32(uint32_t address, uint32_t value) { write(address, &value, 4); }

std::vector<uint8_t> Machine::read(uint32_t address, size_t size) const {
    std::vector<uint8_t> out(size);
    if (size && uc_mem_read(uc_, address, out.data(), size) != UC_ERR_OK)
        throw std::runtime_error("reading " + std::to_string(size) + " bytes at unmapped " + hex(address));
    return out;
}

uint32_t Machine::read32(uint32_t address) const {
    uint32_t value = 0;
    std::memcpy(&value, read(address, 4).data(), 4);
    return value;
}

uint32_t Machine::allocate(uint32_t size) {
    const uint32_t address = nextData_;
    // A request for 20 bytes advances by 32, so each block starts on a 16-byte boundary. Nothing
    // is ever given back.
    nextData_ += (size + 15) & ~15u;
    if (nextData_ > hostmem::kDataBase + hostmem::kDataSize) throw std::runtime_error("host memory exhausted");
    return address;
}

uint32_t Machine::addTrap(Trap trap) {
    const uint32_t address = hostmem::kTrapBase + uint32_t(traps_.size()) * kTrapStride;
    if (address + kTrapStride > hostmem::kReturnTrap) throw std::runtime_error("too many host traps");
    // The opcode is ret with a 16-bit operand, low byte first: 12 argument bytes give C2 0C 00.
    const uint8_t ret[3] = {0xC2, uint8_t(trap.argumentBytes), uint8_t(trap.argumentBytes >> 8)};
    write(address, ret, sizeof ret);
    traps_.push_back(std::move(trap));
    return address;
}

void Machine::watchImage(uint32_t begin, uint32_t end) {
    imageBegin_ = begin;
    imageEnd_ = end;
    uc_hook h;
    // Unicorn's end address is inclusive, hence end - 1. Trap slots and the stack lie outside the
    // range, so they add no instructions and no recorded writes.
    check(uc_hook_add(uc_, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(&Hooks::block), this, begin, end - 1),
          "hooking the library's code");
    check(uc_hook_add(uc_, &h, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&Hooks::write), this, begin, end - 1),
          "hooking writes into the library");
}

std::string Machine::describeInstruction(uint32_t address) const {
    std::vector<uint8_t> code;
    try {
        // An x86 instruction has at most 15 bytes, so 16 are enough to decode one.
        code = read(address, 16);
    } catch (const std::exception&) {
        return hex(address) + " (not mapped)";
    }
    cs_insn* insn = nullptr;
    const size_t n = cs_disasm(cs_, code.data(), code.size(), address, 1, &insn);
    std::string text = hex(address);
    if (n == 1)
        text += " " + std::string(insn[0].mnemonic) + (insn[0].op_str[0] ? " " : "") + insn[0].op_str;
    else
        text += " (no valid instruction)";
    cs_free(insn, n);
    return text;
}

CallResult Machine::call(const std::string& routine, uint32_t address, const std::vector<uint32_t>& args,
                         const CallOptions& options) {
    routine_ = routine;
    instructions_ = 0;
    limit_ = options.instructionLimit;
    runaway_ = false;
    fault_.clear();
    hostError_ = nullptr;
    const size_t writesBefore = writes_.size();

    // The stack as a stdcall caller leaves it: arguments, then the return address.
    uint32_t esp = hostmem::kStackTop;
    // Pushed last to first. Two arguments end up at 0x33FEF8 and 0x33FEFC, with the return address
    // at 0x33FEF4, which becomes entryEsp.
    for (auto it = args.rbegin(); it != args.rend(); ++it) write32(esp -= 4, *it);
    write32(esp -= 4, hostmem::kReturnTrap);
    const uint32_t entryEsp = esp;
    regWrite(uc_, UC_X86_REG_ESP, esp);
    for (const auto& r : kCalleeSaved) regWrite(uc_, r.id, r.marker);
    // A routine that never sets EAX returns this filler instead of a value left over from the call
    // before.
    for (int id : {UC_X86_REG_EAX, UC_X86_REG_ECX, UC_X86_REG_EDX}) regWrite(uc_, id, 0xA5A5A5A5);
    regWrite(uc_, UC_X86_REG_EFLAGS, 0x202);
    uint16_t cw = options.controlWord, sw = 0, tags = 0xFFFF;
    uc_reg_write(uc_, UC_X86_REG_FPCW, &cw);
    uc_reg_write(uc_, UC_X86_REG_FPSW, &sw);
    uc_reg_write(uc_, UC_X86_REG_FPTAG, &tags);

    const uc_err err = uc_emu_start(uc_, address, hostmem::kReturnTrap, 0, 0);
    const uint32_t eip = regRead(uc_, UC_X86_REG_EIP);
    auto resetFpu = [&] {
        uint16_t emptySw = 0, emptyTags = 0xFFFF;
        uc_reg_write(uc_, UC_X86_REG_FPSW, &emptySw);
        uc_reg_write(uc_, UC_X86_REG_FPTAG, &emptyTags);
    };
    auto fail = [&](const std::string& what) {
        resetFpu();
        throw GaugeFault(routine + " " + what);
    };

    // The host's own exception goes first, as it is not the routine's fault. A stop asked for by a
    // hook leaves err at UC_ERR_OK, so runaway_ and fault_ need tests of their own.
    if (hostError_) std::rethrow_exception(hostError_);
    if (runaway_)
        fail("ran away: more than " + std::to_string(limit_) + " instructions without returning, at " +
             describeInstruction(eip));
    if (!fault_.empty() || err != UC_ERR_OK) {
        const std::string what = !fault_.empty() ? fault_ : uc_strerror(err);
        fail("faulted: " + what + ", at " + describeInstruction(eip));
    }
    if (eip != hostmem::kReturnTrap) fail("did not return to its caller; stopped at " + describeInstruction(eip));

    // The return address accounts for 4 bytes and the rest is what the routine removed. With two
    // arguments, ret 8 ends at 0x33FF00 and gives 8, while a plain ret gives 0. A stack left too
    // low prints as a negative number.
    const uint32_t removed = regRead(uc_, UC_X86_REG_ESP) - entryEsp - 4;
    if (removed != 4 * args.size())
        fail("removed " + std::to_string(int32_t(removed)) + " bytes of arguments from the stack; its " +
             std::to_string(args.size()) + " arguments are " + std::to_string(4 * args.size()) + " bytes");
    for (const auto& r : kCalleeSaved) {
        const uint32_t now = regRead(uc_, r.id);
        if (now != r.marker)
            fail("changed " + std::string(r.name) + " (" + hex(r.marker) + " became " + hex(now) +
                 "), which a routine must preserve");
    }
    if (regRead(uc_, UC_X86_REG_EFLAGS) & 0x400) fail("returned with the direction flag set");
    uint16_t cwAfter = 0, swAfter = 0, tagsAfter = 0;
    uc_reg_read(uc_, UC_X86_REG_FPCW, &cwAfter);
    uc_reg_read(uc_, UC_X86_REG_FPSW, &swAfter);
    uc_reg_read(uc_, UC_X86_REG_FPTAG, &tagsAfter);
    if (cwAfter != options.controlWord)
        fail("changed the x87 control word from " + hex(options.controlWord) + " to " + hex(cwAfter));
    const int expectedDepth = options.returns == Returns::Float64 ? 1 : 0;
    const int depth = x87Depth(tagsAfter);
    // One push onto an empty stack moves TOP from 0 to 7, so bits 11 to 13 of the status word must
    // read 7 when a Float64 comes back.
    if (depth != expectedDepth || (depth == 1 && ((swAfter >> 11) & 7) != 7))
        fail("left " + std::to_string(depth) + " values on the x87 stack; expected " + std::to_string(expectedDepth));

    CallResult result;
    result.eax = regRead(uc_, UC_X86_REG_EAX);
    result.instructions = instructions_;
    if (options.returns == Returns::Float64) {
        uint8_t st0[10] = {};
        uc_reg_read(uc_, UC_X86_REG_ST0, st0);
        long double extended = 0;
        // The register is 10 bytes in x87 extended format, and this copy relies on the bench's own
        // long double having that layout.
        std::memcpy(&extended, st0, sizeof st0);
        result.st0 = double(extended);
    }
    resetFpu();
    // Tested last, so a call that also broke the convention is reported for that instead. Only the
    // first write of this call is named; all of them stay in writes_.
    if (writes_.size() != writesBefore) {
        const GuestWrite& w = writes_[writesBefore];
        throw GaugeFault(routine + " wrote into its own image: " + std::to_string(w.size) + " bytes at " +
                         hex(w.address) + " by " + describeInstruction(w.pc) +
                         "; the library's records belong to the host");
    }
    return result;
}

}  // namespace bench
