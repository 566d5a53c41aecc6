// What a host reports of a library it loaded and ran, in records that both
// hosts fill alike, and the words of the lines that every answer shares.
#pragma once

#include "panel/basics/panel_rules.h"
#include "panel/basics/text.h"

namespace panel {

struct ExportFacts {
    uint32_t ordinal = 0;
    const char* name = "";
    uint32_t rva = 0;        // as the export directory gives it
    uint32_t byName = 0;     // what a look-up by name finds, as an offset from the base; 0: nothing
    uint32_t byOrdinal = 0;  // the same by ordinal
};

struct PictureFacts {
    uint32_t id = 0;
    int32_t width = 0, height = 0;
    uint64_t rgb = 0;  // Fnv1a over R, G, B of every pixel, top row first
};

struct VersionFacts {
    static constexpr int kMaxStrings = 16;
    bool present = false;
    uint32_t fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, productVersionLS = 0;
    uint32_t fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
    uint32_t translation = 0;  // the first: language in the low half, code page in the high half
    int strings = 0;
    const char* names[kMaxStrings] = {};
    const char* values[kMaxStrings] = {};
};

// The string names a version block may hold that a host can ask for by name.
inline constexpr const char* kVersionStringNames[] = {
    "Comments",        "CompanyName",      "FileDescription", "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "PrivateBuild",    "ProductName", "ProductVersion", "SpecialBuild"};

struct HeaderFacts {
    uint32_t address = 0, headerVersion = 0, elementList = 0, defaultSize = 0;
    uint32_t routines[7] = {};
    const char* name = "";
};

struct ElementFacts {
    int depth = 0;
    uint32_t address = 0, kind = 0, resourceId = 0;
    int32_t x = 0, y = 0;
    uint32_t gauge = 0, nextList = 0, failureList = 0, drawFlags = 0;
    uint32_t failureWords[layout::failureList::words] = {};
    uint32_t varToken = 0;         // slider: verticalVar; icon: valueVar
    uint32_t horizontalToken = 0;  // slider: horizontalVar, a slider moved along x; 0: none
    uint64_t scaleBits = 0;
    uint32_t valueCallback = 0, pictureCount = 0;
};

struct AreaFacts {
    uint32_t address = 0;
    uint32_t words[layout::mouseArea::size / 4] = {};
    AreaBox box() const {
        return {words[0], int32_t(words[1]), int32_t(words[2]), int32_t(words[3]), int32_t(words[4]), words[7]};
    }
    uint32_t handler() const { return words[layout::mouseArea::handler / 4]; }
};

struct CallFacts {
    const char* caller = "";
    const char* service = "";
    uint32_t argCount = 0;
    uint32_t args[3] = {};
};

struct CommandFacts {
    uint32_t eventId = 0;
    int32_t value = 0;
    bool known = false;
};

// A piece of the host's own memory, named in reports instead of its address,
// which differs from host to host.
struct HostObject {
    uint32_t address = 0, size = 0;
    const char* name = "";
};

// A command a gauge sent, as every report words it.
inline Text& commandLine(Text& t, const CommandFacts& k) {
    t.str("  sent ").hex(k.eventId).str(" value ").dec(k.value);
    const CommandInfo* info = findCommand(k.eventId);
    if (info) t.str(" (").str(info->name).ch(')');
    if (!k.known) t.str(" (unknown command, ignored)");
    return t;
}

// A variable a run changed.
inline Text& variableChange(Text& t, uint32_t token, int32_t before, int32_t after) {
    return t.str("variable ").hex(token).str(": ").dec(before).str(" -> ").dec(after);
}

// The variables some of the gauges follow, in the order of the table of
// variables: a trackbar each, in the panel window and in the one-gauge
// window alike. `eachGauge(use)` calls use(gauge) for every usable gauge.
template <class EachGauge>
int followedVariables(EachGauge eachGauge, uint32_t* tokens, int capacity) {
    int count = 0;
    for (const auto& v : kVariables) {
        bool followed = false;
        eachGauge([&](auto& gauge) {
            HeaderFacts header;
            ElementFacts elements[64];
            size_t n = 0;
            if (followed || !gauge.records(header, elements, 64, n)) return;
            for (size_t e = 0; e < n && !followed; ++e)
                followed = elements[e].varToken == v.token || elements[e].horizontalToken == v.token;
        });
        if (followed && count < capacity) tokens[count++] = v.token;
    }
    return count;
}

}  // namespace panel
