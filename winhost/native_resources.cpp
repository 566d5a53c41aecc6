/*
 * Takes the pictures and the version block of a gauge library out of its resources. loadPicture
 * gives an 8-bit bitmap and a mask that its caller has to delete; readBitmaps runs it over the ids
 * that collectBitmap gathers and keeps just sizes and fingerprints. readVersion holds the raw
 * block in versionData_, because the strings it hands out point into it. Pictures that fail to
 * load go to badFile, while a library without a version block is an ordinary result.
 */
#include "winhost/native_host.h"

#include "panel/run/services.h"
#include "winhost/dib.h"
#include "winhost/native_memory.h"
#include "winhost/runtime.h"

namespace L = layout;
namespace S = layout::service;
using panel::Text;
using native::addressOf;
using native::at;

// What the library holds as resources, as Windows' own resource loader and
// version functions read them: its pictures and its version block.

// A picture as Windows loads it from the library: a DIB section (its own
// colour table kept, whatever the display), and a mask of its colour index 0.
bool NativeHost::loadPicture(uint32_t id, Picture& p) {
    Text why;
    p = Picture{};
    p.id = id;
    // Resource ids are 16 bits wide, so 0x1012C loads bitmap 300, though p.id keeps the whole
    // number.
    p.bitmap = static_cast<HBITMAP>(
        LoadImageA(module_, MAKEINTRESOURCEA(id & 0xFFFF), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!p.bitmap)
        return badFile(why.str("bitmap ")
                           .udec(id)
                           .str(" (")
                           .hex(id)
                           .str(") cannot be loaded (Windows error ")
                           .udec(GetLastError())
                           .ch(')'));
    // A picture refused once loaded gives back what Windows made of it.
    const auto refuse = [&](Text& sentence) {
        DeleteObject(p.bitmap);
        p.bitmap = nullptr;
        return badFile(sentence);
    };
    DIBSECTION ds;
    // GetObject fills a whole DIBSECTION for a DIB section and less for any other bitmap. The loop
    // below needs 8 bits, as it reads one byte a pixel.
    if (GetObjectA(p.bitmap, sizeof ds, &ds) != sizeof ds || ds.dsBm.bmBitsPixel != 8 || !ds.dsBm.bmBits)
        return refuse(why.str("bitmap ").udec(id).str(" (").hex(id).str(") is not an 8-bit picture"));
    p.width = ds.dsBm.bmWidth;
    p.height = ds.dsBm.bmHeight;
    // A bottom-up picture stores its last row first: with 100 rows, y = 0 reads stored row 99.
    const bool bottomUp = ds.dsBmih.biHeight > 0;
    const int stride = ds.dsBm.bmWidthBytes;
    // CreateBitmap wants rows of whole 16-bit words: a width of 17 takes 4 bytes.
    const int maskStride = ((p.width + 15) / 16) * 2;
    auto* mask = static_cast<uint8_t*>(rt::allocate(size_t(maskStride) * size_t(p.height)));
    if (!mask) return refuse(why.str("bitmap ").udec(id).str(": there is no memory to make its mask"));
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(ds.dsBm.bmBits) + (bottomUp ? p.height - 1 - y : y) * stride;
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Bits are set and
        // never cleared, so the mask has to start as zeros.
        for (int x = 0; x < p.width; ++x)
            if (!panel::drawsIndex(row[x], false)) mask[y * maskStride + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    p.mask = CreateBitmap(p.width, p.height, 1, 1, mask);
    rt::release(mask);
    if (!p.mask) return refuse(why.str("bitmap ").udec(id).str(": no mask could be made"));
    return true;
}

namespace {
// Room for the ids one enumeration finds, passed to the callback through its LONG_PTR; ids past
// the 32nd are dropped.
struct BitmapIds {
    uint32_t ids[32];
    size_t count;
};
BOOL CALLBACK collectBitmap(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
    auto* ids = reinterpret_cast<BitmapIds*>(param);
    // A resource with a text name has no number to keep and is passed over.
    if (IS_INTRESOURCE(name) && ids->count < 32) ids->ids[ids->count++] = uint32_t(uintptr_t(name));
    return TRUE;
}

// The picture's pixels as 32-bit RGB through GDI, fingerprinted; false when
// there is no memory to read them in.
bool rgbFingerprint(HBITMAP bitmap, int width, int height, uint64_t& fingerprint) {
    BITMAPINFO bi = topDown32(width, height);
    auto* pixels = static_cast<uint8_t*>(rt::allocate(size_t(width) * size_t(height) * 4));
    if (!pixels) return false;
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, UINT(height), pixels, &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // A short read gives fingerprint 0 and still true, since false stands for a lack of memory.
    fingerprint = rows == height ? fingerprintBgra(pixels, size_t(width) * size_t(height)) : 0;
    rt::release(pixels);
    return true;
}
}  // namespace

bool NativeHost::readBitmaps(panel::PictureFacts* out, size_t capacity, size_t& count) {
    BitmapIds ids = {};
    EnumResourceNamesA(module_, MAKEINTRESOURCEA(2), &collectBitmap, reinterpret_cast<LONG_PTR>(&ids));
    count = 0;
    for (size_t i = 0; i < ids.count && count < capacity; ++i) {
        Picture p;
        if (!loadPicture(ids.ids[i], p)) return false;
        uint64_t fingerprint = 0;
        const bool read = rgbFingerprint(p.bitmap, p.width, p.height, fingerprint);
        // Deleted before read is looked at, so the early return leaves no GDI objects behind.
        DeleteObject(p.bitmap);
        DeleteObject(p.mask);
        if (!read) {
            Text why;
            return badFile(why.str("bitmap ").udec(p.id).str(": there is no memory to read its pixels"));
        }
        out[count++] = {p.id, p.width, p.height, fingerprint};
    }
    return true;
}

bool NativeHost::readVersion(panel::VersionFacts& v) {
    // Strings handed out by an earlier call die here with their block.
    rt::release(versionData_);
    versionData_ = nullptr;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path_, &ignored);
    v = panel::VersionFacts{};
    if (!size) return true;
    versionData_ = rt::allocate(size);
    if (!versionData_) {
        Text why;
        return badFile(why.str("there is no memory to read its version"));
    }
    if (!GetFileVersionInfoA(path_, 0, size, versionData_)) return true;
    void* p = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(versionData_, const_cast<char*>("\\"), &p, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return true;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(p);
    v.present = true;
    v.fileVersionMS = fixed->dwFileVersionMS;
    v.fileVersionLS = fixed->dwFileVersionLS;
    v.productVersionMS = fixed->dwProductVersionMS;
    v.productVersionLS = fixed->dwProductVersionLS;
    v.fileFlagsMask = fixed->dwFileFlagsMask;
    v.fileFlags = fixed->dwFileFlags;
    v.fileOS = fixed->dwFileOS;
    v.fileType = fixed->dwFileType;
    v.fileSubtype = fixed->dwFileSubtype;
    if (VerQueryValueA(versionData_, const_cast<char*>("\\VarFileInfo\\Translation"), &p, &length) && length >= 4)
        v.translation = *static_cast<const uint32_t*>(p);
    // Strings live in the table named after the translation: language and code page in hex.
    char query[96] = "\\StringFileInfo\\";
    // The language sits in the low half but comes first in the name: 0x04E40409 becomes
    // 0x040904E4, written 040904e4.
    const uint32_t table = ((v.translation & 0xFFFF) << 16) | (v.translation >> 16);
    size_t n = panel::lengthOf(query);
    for (int shift = 28; shift >= 0; shift -= 4) query[n++] = "0123456789abcdef"[(table >> shift) & 15];
    query[n++] = '\\';
    for (const char* name : panel::kVersionStringNames) {
        // Each name overwrites the last one after the same prefix.
        panel::copyText(query + n, sizeof query - n, name);
        if (v.strings < panel::VersionFacts::kMaxStrings && VerQueryValueA(versionData_, query, &p, &length) &&
            length > 0) {
            // Missing and empty strings take no slot, so names and values stay paired without
            // gaps.
            v.names[v.strings] = name;
            v.values[v.strings++] = static_cast<const char*>(p);
        }
    }
    return true;
}

