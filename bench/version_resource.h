// The version block of a library (VS_VERSIONINFO), read with our own bounded
// parser: the general-purpose one we tried follows damaged lengths off the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct VersionInfo {
    bool present = false;
    uint32_t fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, productVersionLS = 0;
    uint32_t fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
    std::string stringTable;  // e.g. "040904b0"
    std::map<std::string, std::string> strings;
    std::vector<uint32_t> translations;  // language in the low half, code page in the high half
};

// Parses the resource's bytes. Throws BadFile naming `path` when they are malformed.
VersionInfo parseVersionResource(const std::vector<uint8_t>& data, const std::string& path);

}  // namespace bench
