// The contact sheet of the gauges listing: every library's still face in a
// cell of one size, in the listing's order, its file name under it, so a
// builder sees at a glance what a folder of hundreds of libraries holds.
// Both hosts draw it here, so their sheets are the same pixels; each saves
// it as it saves a picture (the bench a PNG, gaugehost a BMP).
//
// A face larger than its box is scaled down to fit, its sides kept in
// proportion, by the stretching rule the panel uses (stretchInto); a smaller
// one keeps its natural size. Each is centred in its box. A library without
// a face (none could be read from its bytes) is a magenta outline, as a
// panel draws a gauge it cannot show.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/memory.h"
#include "panel/basics/panel_picture.h"

namespace panel {

struct ContactSheet {
    static constexpr int32_t kFace = 96;         // a face's box, square
    static constexpr int32_t kCaptionLines = 3;  // of the 3 x 5 font, six pixels a line
    static constexpr int32_t kGap = 4;           // between cells and around the sheet
    static constexpr int32_t kColumns = 16;
    static constexpr int32_t kCellWidth = kFace + kGap;
    static constexpr int32_t kCellHeight = kFace + 2 + 6 * kCaptionLines + kGap;
    static constexpr uint32_t kBackground = 0x303030;  // not black, so a face's black shows
    static constexpr uint32_t kCaption = 0xFFFFFF;

    int cells = 0;
    int32_t columns = 1, rows = 1;
    uint32_t* pixels = nullptr;  // made by makeArray, freed with the sheet
    int32_t width = 0, height = 0;

    ContactSheet() = default;
    ~ContactSheet() { releaseMemory(pixels); }
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    // Room for `count` cells (one at least), painted with the background;
    // false when there is no memory for it.
    bool make(int count) {
        releaseMemory(pixels);
        cells = count;
        columns = count < kColumns ? (count < 1 ? 1 : count) : kColumns;
        rows = count < 1 ? 1 : (count + columns - 1) / columns;
        width = kGap + columns * kCellWidth;
        height = kGap + rows * kCellHeight;
        pixels = makeArray<uint32_t>(size_t(width) * size_t(height));
        if (!pixels) return false;
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) pixels[i] = kBackground;
        return true;
    }
    Canvas canvas() const { return {pixels, width, height}; }

    // The box of cell i's face, and of its caption below it.
    PanelRect faceBox(int i) const {
        return {kGap + (i % columns) * kCellWidth, kGap + (i / columns) * kCellHeight, kFace, kFace};
    }
    PanelRect captionBox(int i) const {
        const PanelRect f = faceBox(i);
        return {f.x, f.y + kFace + 2, kFace, 6 * kCaptionLines};
    }

    // Where a face of w x h pixels is drawn in cell i.
    PanelRect facePlace(int i, int32_t w, int32_t h) const {
        const PanelRect box = faceBox(i);
        int32_t tw = w, th = h;
        if (w > kFace || h > kFace) {
            if (w >= h) {
                tw = kFace;
                th = int32_t(int64_t(h) * kFace / w);
            } else {
                th = kFace;
                tw = int32_t(int64_t(w) * kFace / h);
            }
            if (tw < 1) tw = 1;
            if (th < 1) th = 1;
        }
        return {box.x + (kFace - tw) / 2, box.y + (kFace - th) / 2, tw, th};
    }

    // Cell i: the face (null: none, an outline) and the caption.
    void draw(int i, const uint32_t* face, int32_t w, int32_t h, const char* caption, size_t length) {
        Canvas c = canvas();
        if (face && w > 0 && h > 0)
            stretchInto(c, facePlace(i, w, h), face, w, h);
        else
            outline(c, faceBox(i), kBoxColour);
        const PanelRect text = captionBox(i);
        lettering(c, text, text.x + 1, text.y, caption, length, kCaption);
    }
};

}  // namespace panel
