// What the host sees in a library, as one JSON document: the command prints
// it as JSON or as indented text, so both views show the same facts.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "bench/gauge_host.h"

namespace bench {

using Json = nlohmann::ordered_json;

// Exports, Linkage, ImportTable, header, element tree, mouse table (the host
// installs the gauge to learn it), bitmaps and the version block.
Json describeLibrary(GaugeHost& host);

std::string toText(const Json& json);

}  // namespace bench
