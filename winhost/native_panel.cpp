/*
 * Runs one panel from its configuration file and does the file, picture and pixel work the shared
 * panel runner asks for. NativeHost::panel reads the configuration, fills a request, makes a
 * NativePanelHost and hands both to runPanelCommand, whose status becomes the result. The host
 * owns the background and canvas pixels and releases them when it is destroyed. Functions given a
 * panel::Text put a sentence there when they return false or null.
 */
#include "winhost/native_panel.h"

#include "panel/basics/bitmap_header.h"
#include "panel/basics/statuses.h"
#include "panel/config/gauge_lookup.h"
#include "panel/still/picture_file.h"
#include "winhost/dib.h"

void fullPath(const char* path, char* out, size_t capacity) { NativeFiles().fullPath(path, out, capacity); }

// Reads a panel configuration of at most 1 MiB; null, with the sentence, when it cannot.
char* readPanelFile(const char* path, size_t& length, panel::Text& why) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why.str(path).str(": there is no such file");
        return nullptr;
    }
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD size = f == INVALID_HANDLE_VALUE ? 0 : GetFileSize(f, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    // A file that would not open counts as size 0 and an unknown size is let through, so both go
    // on to rt::readFile, whose failure gives the last sentence.
    if (size != INVALID_FILE_SIZE && size > panel::PanelConfig::kMaxFileBytes) {
        why.str(path).str(": is larger than 1 MiB, too large for a panel configuration");
        return nullptr;
    }
    // The caller owns this text and gives it back with rt::release.
    char* text = rt::readFile(path, &length);
    if (!text) why.str(path).str(": cannot be read");
    return text;
}

NativePanelHost::~NativePanelHost() {
    rt::release(background_);
    rt::release(canvas_);
}

bool NativePanelHost::gaugeNames(const char* path, panel::GaugeNames& names) {
    size_t length = 0;
    char* data = rt::readFile(path, &length);
    names = panel::GaugeNames{};
    const bool ok = data && panel::gaugeNamesInFile(reinterpret_cast<const uint8_t*>(data), length, names);
    rt::release(data);
    return ok;
}

// The file's header first, judged by the rule the bench and check judge it by
// (panel/basics/bitmap_header.h), so that a picture too large for a panel, or one the
// bench would not show, is refused before Windows is asked to load it; then
// GDI loads it and hands its pixels over as 32-bit RGB.
bool NativePanelHost::loadBackground(const char* path, int32_t& width, int32_t& height, panel::Text& why) {
    // The part after the last slash or backslash, for the sentences: C:\panels\back.bmp gives
    // back.bmp.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    uint8_t head[panel::BitmapHeader::kBytes] = {};
    DWORD got = 0;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        why.str("there is no file ").str(name);
        return false;
    }
    ReadFile(f, head, sizeof head, &got, nullptr);
    const DWORD fileSize = GetFileSize(f, nullptr);
    CloseHandle(f);
    panel::BitmapHeader h;
    // got lets the check tell a short file's own bytes from the zeros after them. An empty answer
    // means the picture can be shown.
    const char* unreadable = panel::unshowableBitmap(head, got, fileSize == INVALID_FILE_SIZE ? 0 : fileSize, h);
    if (*unreadable) {
        why.str(name).ch(' ').str(unreadable);
        return false;
    }
    width = h.width;
    height = h.height;
    // True with the size but no pixels loaded: the caller has to look at the size before it relies
    // on background().
    if (h.tooLarge()) return true;
    HBITMAP bitmap =
        static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap) {
        why.str("Windows cannot load ").str(name).str(" as a picture (error ").udec(GetLastError()).ch(')');
        return false;
    }
    // Released this late, so a picture refused above leaves the earlier background in place.
    rt::release(background_);
    // Without memory for the pixels the picture is still usable as a file:
    // background() is null, and the runner says there is no memory for them.
    background_ = static_cast<uint32_t*>(rt::allocate(size_t(width) * size_t(height) * 4));
    if (!background_) {
        DeleteObject(bitmap);
        return true;
    }
    // Rows of 32-bit pixels need no padding, so width * height * 4 bytes hold them all: 640 by 480
    // takes 1,228,800. The bitmap is never selected into dc, as GetDIBits requires.
    BITMAPINFO bi = topDown32(width, height);
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, UINT(height), background_, &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(bitmap);
    if (rows != height) {
        why.str("Windows cannot read the pixels of ").str(name);
        return false;
    }
    return true;
}

uint32_t* NativePanelHost::canvas(int32_t width, int32_t height) {
    // Pixels handed out by an earlier call are gone after this. Without memory canvas_ becomes
    // null, and so does the answer.
    rt::release(canvas_);
    canvas_ = static_cast<uint32_t*>(rt::allocate(size_t(width) * size_t(height) * 4));
    return canvas_;
}

bool NativePanelHost::savePicture(const panel::Canvas& c, int zoom, const char* path, panel::Text& why) {
    // A .png name gets a PNG, its pixels stored uncompressed; any other name a BMP.
    if (panel::pictureFormatOf(path) == panel::PictureFormat::Png) {
        size_t size = 0;
        uint8_t* bytes = panel::pictureFileBytes(c, zoom, panel::PictureFormat::Png, size);
        if (!bytes) return why.str("there is no memory for the picture's bytes"), false;
        const bool ok = rt::writeFile(path, bytes, size);
        panel::releaseMemory(bytes);
        if (!ok) why.str("cannot write ").str(path);
        return ok;
    }
    if (writeBmp32(path, reinterpret_cast<const uint8_t*>(c.pixels), c.width, c.height, zoom)) return true;
    why.str("cannot write ").str(path);
    return false;
}

bool NativeHost::panel(const panel::Case& c) {
    char path[MAX_PATH] = {}, gauges[MAX_PATH] = {};
    fullPath(c.path, path, sizeof path);
    if (c.gauges[0]) fullPath(c.gauges, gauges, sizeof gauges);
    panel::Text why, picture;
    size_t length = 0;
    char* text = readPanelFile(path, length, why);
    if (!text) {
        line(panel::Text().str("error: ").str(why.c_str()));
        return false;
    }
    // A picture is asked for when both a case name and an output folder are there: out and dial
    // give out\dial.bmp.
    if (c.name[0] && outDir_ && *outDir_) picture.str(outDir_).ch('\\').str(c.name).str(".bmp");
    panel::PanelRequest r;
    r.configPath = path;
    // The request takes this pointer, so the text is released after the run and not before.
    r.text = text;
    r.length = length;
    r.gaugesFolder = c.gauges[0] ? gauges : nullptr;
    r.window = c.window;
    panel::Owned<NativePanelHost> host(panel::make<NativePanelHost>());
    panel::Text error;
    const int status = host ? panel::runPanelCommand<NativeHost>(*host, r, c, c.xs, c.ys, size_t(c.points), c.flags, 1,
                                                                 picture.size() ? picture.c_str() : nullptr, error)
                            : panel::kUnusableFile;
    // A host that could not be made takes the unusable-file status without a run, so the line
    // below prints this sentence too.
    if (!host) error.str(panel::baseNameOf(path)).str(": there is no memory to open it");
    if (status == panel::kUnusableFile) line(panel::Text().str("error: ").str(error.c_str()));
    rt::release(text);
    return status == panel::kDone;
}
