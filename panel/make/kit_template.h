// The kit template's bytes, which each host carries: the bench and gaugehost
// link the array cmake/EmbedKit.cmake makes from the built gauge_kit.gau, so
// both make gauges from the very same template.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace panel::gaugekit {

extern const uint8_t kKitTemplate[];
extern const size_t kKitTemplateLength;

}  // namespace panel::gaugekit
