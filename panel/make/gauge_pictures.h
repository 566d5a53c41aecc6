// The pictures of a made gauge as its bitmap resources hold them, beside
// the description that names them: what the writer and the resource
// section are both made from.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/make/gauge_description.h"

namespace panel::gaugekit {

// A picture as a bitmap resource holds it: the BMP file without its 14-byte
// file header (as a resource compiler copies it), and its size.
struct Dib {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    int32_t width = 0, height = 0;
};

struct GaugePictures {
    Dib background;
    Dib elements[K::kMaxElements][K::kMaxPictures];
};

}  // namespace panel::gaugekit
