/*
 * Disassembles a library's executable sections with Capstone, counts the instructions and lists
 * those a Pentium does not have. Each instruction is judged by mnemonic, then by instruction
 * group, then by its operands.
 */
#include "bench/instruction_audit.h"

#include <capstone/capstone.h>

#include <cstring>
#include <stdexcept>

#include "bench/errors.h"

namespace bench {

namespace {

bool newerThanPentium(const cs_insn& insn) {
    const std::string m = insn.mnemonic;
    // Matched as prefixes, so "cmov" covers cmove, cmovne and the rest.
    for (const char* prefix : {"cmov", "fcmov", "fcomi", "fucomi", "fcomip", "fucomip", "rdpmc", "sysenter", "sysexit",
                               "ud2", "fxsave", "fxrstor"})
        if (m.rfind(prefix, 0) == 0) return true;
    static const uint8_t kNewGroups[] = {X86_GRP_CMOV,  X86_GRP_MMX,    X86_GRP_SSE1,  X86_GRP_SSE2,  X86_GRP_SSE3,
                                         X86_GRP_SSSE3, X86_GRP_SSE41,  X86_GRP_SSE42, X86_GRP_SSE4A, X86_GRP_AVX,
                                         X86_GRP_AVX2,  X86_GRP_AVX512, X86_GRP_3DNOW, X86_GRP_FMA,   X86_GRP_FMA4,
                                         X86_GRP_F16C,  X86_GRP_BMI,    X86_GRP_BMI2,  X86_GRP_AES,   X86_GRP_PCLMUL};
    for (uint8_t i = 0; i < insn.detail->groups_count; ++i)
        for (uint8_t g : kNewGroups)
            if (insn.detail->groups[i] == g) return true;
    // Any operand in an MMX or SSE register gives the rest away.
    const std::string ops = insn.op_str;
    // An MMX register is looked for at the start of the operands or after a space, as in "eax,
    // mm0".
    return ops.find("xmm") != std::string::npos || ops.find("mm") == 0 || ops.find(" mm") != std::string::npos;
}

}  // namespace

AuditedCode auditInstructions(const PeFile& file) {
    csh cs;
    if (cs_open(CS_ARCH_X86, CS_MODE_32, &cs) != CS_ERR_OK) throw std::runtime_error("starting the disassembler");
    cs_option(cs, CS_OPT_DETAIL, CS_OPT_ON);
    // Without this, Capstone stops at the first byte it cannot decode and the rest of the section
    // would go unread.
    cs_option(cs, CS_OPT_SKIPDATA, CS_OPT_ON);
    AuditedCode out;
    for (const auto& s : file.sections) {
        if (!s.executable) continue;
        cs_insn* insn = nullptr;
        const size_t n =
            cs_disasm(cs, s.data.data(), s.rawSize ? std::min<size_t>(s.rawSize, s.data.size()) : s.data.size(),
                      file.imageBase + s.rva, 0, &insn);
        for (size_t i = 0; i < n; ++i) {
            if (insn[i].id == X86_INS_INVALID) continue;  // skipped data
            ++out.instructions;
            if (insn[i].detail && newerThanPentium(insn[i]))
                out.beyondPentium.push_back(hex(insn[i].address) + " " + insn[i].mnemonic + " " + insn[i].op_str);
        }
        cs_free(insn, n);
    }
    cs_close(&cs);
    return out;
}

}  // namespace bench
