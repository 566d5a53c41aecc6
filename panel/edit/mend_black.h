// The mend of stray black, alike in both hosts (`mend-black PICTURE.bmp
// [--smaller-than N]` and the window's Tools > Mend stray black): every pixel
// of a pure-black region smaller than N pixels repainted a step off black,
// so that the outside view no longer shows through it; the larger regions,
// the openings meant, stay black. At 8 bits a pixel the pixels take the
// palette entry nearest black that is not black, the palette unchanged; at
// 24 bits they become (8, 8, 8). Every other byte of the file stays as it was,
// and the file is saved by the saving rules (panel_save.h), its old bytes kept.
#pragma once

#include "panel/basics/bitmap_header.h"
#include "panel/basics/black_regions.h"
#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/basics/statuses.h"
#include "panel/edit/panel_save.h"

namespace panel {

constexpr uint64_t kStrayBlackPixels = 64;  // a region smaller than this is stray, unless told otherwise
constexpr uint8_t kMendGrey = 8;            // the 24-bit mend's colour, in each of red, green and blue
// A palette entry near black: none of red, green and blue above this. A
// brighter one would show as a speck where the black was.
constexpr uint8_t kNearBlack = 48;

struct BlackMend {
    uint64_t pixels = 0;  // repainted
    int regions = 0;
    int index = -1;  // at 8 bits, the palette entry they took
    uint8_t red = kMendGrey, green = kMendGrey, blue = kMendGrey;
};

namespace detail {

// The entry nearest black that is not black and is near it, or -1.
inline int nearestToBlack(const uint8_t* bytes, const BitmapHeader& h) {
    int best = -1;
    uint32_t bestDistance = 0;
    for (uint64_t i = 0; i < h.colours; ++i) {
        const uint8_t* p = bytes + h.paletteAt + 4 * i;
        const uint32_t b = p[0], g = p[1], r = p[2];
        if ((r | g | b) == 0 || r > kNearBlack || g > kNearBlack || b > kNearBlack) continue;
        const uint32_t d = r * r + g * g + b * b;
        if (best < 0 || d < bestDistance) best = int(i), bestDistance = d;
    }
    return best;
}

}  // namespace detail

// The file's bytes mended into `mended` (its length `size`, freed with
// releaseMemory()), what was done in `done`. False with one sentence that
// names `name` when the picture is not one the hosts read or cannot be mended.
inline bool mendBlackBytes(const uint8_t* bytes, size_t size, const char* name, uint64_t smallerThan,
                           char*& mended, BlackMend& done, Text& why) {
    mended = nullptr;
    done = BlackMend{};
    BitmapHeader h;
    const char* unreadable = bitmapSize(bytes, size, h);
    if (!*unreadable && h.tooLarge()) {
        why.str(name).str(" is ").dec(h.width).ch('x').dec(h.height).str(" pixels, larger than the hosts read (");
        why.dec(kMaxPanelPixels).ch('x').dec(kMaxPanelPixels).str("); nothing written");
        return false;
    }
    if (!*unreadable) unreadable = bitmapFormat(bytes, size, h);
    if (*unreadable) {
        why.str(name).ch(' ').str(unreadable).str("; nothing written");
        return false;
    }
    if (h.bits == 8) {
        done.index = detail::nearestToBlack(bytes, h);
        if (done.index < 0) {
            why.str(name).str(": its palette has no colour near black but black itself (none with red, green and blue "
                              "all ").dec(kNearBlack).str(" or less) to mend with; nothing written");
            return false;
        }
        const uint8_t* p = bytes + h.paletteAt + 4 * size_t(done.index);
        done.blue = p[0], done.green = p[1], done.red = p[2];
    }
    BlackRegions regions;
    mended = makeArray<char>(size);
    if (!mended || !regions.find(h.width, h.height, BitmapBlack(bytes, h))) {
        releaseMemory(mended);
        mended = nullptr;
        why.str(name).str(": there is no memory to mend it; nothing written");
        return false;
    }
    for (size_t i = 0; i < size; ++i) mended[i] = char(bytes[i]);
    const BitmapBlack at(bytes, h);
    regions.forEachRegion([&](const BlackRegion& r) { done.regions += r.pixels < smallerThan ? 1 : 0; });
    regions.forEachRun([&](int32_t y, int32_t x0, int32_t x1, const BlackRegion& r) {
        if (r.pixels >= smallerThan) return;
        for (int32_t x = x0; x < x1; ++x) {
            uint8_t* p = reinterpret_cast<uint8_t*>(mended) + at.at(x, y);
            if (h.bits == 8) {
                p[0] = uint8_t(done.index);
            } else {
                p[0] = p[1] = p[2] = kMendGrey;
            }
            ++done.pixels;
        }
    });
    return true;
}

// What a mend did, as both hosts and the window say it.
inline Text& mendWords(Text& t, const char* name, uint64_t smallerThan, const BlackMend& done) {
    if (!done.pixels)
        return t.str(name).str(": no region of pure black smaller than ").udec(smallerThan).str(" pixels; nothing to mend");
    t.str(name).str(": ").udec(done.pixels).str(done.pixels == 1 ? " pixel" : " pixels").str(" of pure black in ");
    t.dec(done.regions).str(done.regions == 1 ? " region" : " regions").str(" smaller than ").udec(smallerThan);
    t.str(" pixels repainted ");
    if (done.index >= 0) t.str("with palette entry ").dec(done.index).ch(' ');
    return t.ch('(').udec(done.red).str(", ").udec(done.green).str(", ").udec(done.blue).ch(')');
}

// A picture mended and saved, as both the command and the window make it.
struct MendSaved {
    BlackMend done;
    SaveName backup;    // where its bytes as they were are kept, when anything was mended
    uint64_t print = 0;  // the mended bytes' fingerprint
    size_t length = 0;
};

inline uint64_t bytesPrint(const char* bytes, size_t length) {
    Fnv1a f;
    for (size_t i = 0; i < length; ++i) f.add(uint8_t(bytes[i]));
    return f.value;
}

// The picture at `path` read, mended and saved, each step said in `out`; a
// picture with nothing to mend is left alone. False with one sentence in
// `error` and nothing written.
template <class Files, Lines Out>
    requires SaveFiles<Files> && ReadFiles<Files>
bool mendAndSave(Files& files, Out& out, const char* path, uint64_t smallerThan, MendSaved& saved, Text& error) {
    Text why;
    size_t size = 0;
    OwnedArray<char> bytes(files.readAll(path, size, why));
    if (!bytes) {
        error.str(path).str(" cannot be read (").str(why.c_str()).str("); nothing written");
        return false;
    }
    char* made = nullptr;
    if (!mendBlackBytes(reinterpret_cast<const uint8_t*>(bytes.get()), size, path, smallerThan, made, saved.done, error))
        return false;
    OwnedArray<char> mended(made);
    Text t;
    out.line(mendWords(t, baseNameOf(path), smallerThan, saved.done));
    if (!saved.done.pixels) return true;
    if (!saveReplacing(files, path, bytes.get(), size, mended.get(), size, saved.backup, error)) return false;
    t.clear();
    out.line(t.str("saved ").str(baseNameOf(path)).str("; the file as it was is ").str(saved.backup.name()));
    saved.print = bytesPrint(mended.get(), size);
    saved.length = size;
    return true;
}

// The command: 0, or 2 with the sentence in `error` and nothing written.
template <class Files, Lines Out>
    requires SaveFiles<Files> && ReadFiles<Files>
int runMendBlack(Files& files, Out& out, const char* path, uint64_t smallerThan, Text& error) {
    MendSaved saved;
    return mendAndSave(files, out, path, smallerThan, saved, error) ? kDone : kUnusableFile;
}

}  // namespace panel
