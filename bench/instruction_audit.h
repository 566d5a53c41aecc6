// Which instructions a library's code uses that the host's CPUs lacked: the
// emulator runs CMOV, FCOMI or SSE happily, so only the disassembly can tell.
#pragma once

#include <string>
#include <vector>

#include "bench/pe_file.h"

namespace bench {

struct AuditedCode {
    size_t instructions = 0;
    std::vector<std::string> beyondPentium;  // "address mnemonic operands"
};

// Disassembles every executable section and lists instructions newer than the
// Pentium: CMOV, FCMOV, FCOMI/FUCOMI, MMX, SSE and later extensions.
AuditedCode auditInstructions(const PeFile& file);

}  // namespace bench
