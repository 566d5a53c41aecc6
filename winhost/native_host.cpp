#include "winhost/native_host.h"

#include "panel/services.h"
#include "winhost/dib.h"
#include "winhost/runtime.h"

namespace L = layout;
namespace S = layout::service;
using panel::Text;

namespace {

NativeHost* g_host = nullptr;  // the one host whose service table is bound

uint32_t __stdcall queryElementTree(uint32_t a) { return g_host->service(S::QueryElementTree, a, 0, 0); }
uint32_t __stdcall installElementTree(uint32_t a, uint32_t b) {
    return g_host->service(S::InstallElementTree, a, b, 0);
}
uint32_t __stdcall initializeElementTree(uint32_t a) { return g_host->service(S::InitializeElementTree, a, 0, 0); }
uint32_t __stdcall updateElementTree(uint32_t a) { return g_host->service(S::UpdateElementTree, a, 0, 0); }
uint32_t __stdcall generateElementTree(uint32_t a, uint32_t b) {
    return g_host->service(S::GenerateElementTree, a, b, 0);
}
uint32_t __stdcall drawElementTree(uint32_t a) { return g_host->service(S::DrawElementTree, a, 0, 0); }
uint32_t __stdcall killElementTree(uint32_t a) { return g_host->service(S::KillElementTree, a, 0, 0); }
uint32_t __stdcall installMouseAreas(uint32_t a, uint32_t b, uint32_t c) {
    return g_host->service(S::InstallMouseAreas, a, b, c);
}
uint32_t __stdcall registerMouseAreas(uint32_t a, uint32_t b) {
    return g_host->service(S::RegisterMouseAreas, a, b, 0);
}
uint32_t __stdcall unregisterMouseAreas(uint32_t a, uint32_t b) {
    return g_host->service(S::UnregisterMouseAreas, a, b, 0);
}
uint32_t __stdcall sendEvent(uint32_t a, uint32_t b) { return g_host->service(S::SendEvent, a, b, 0); }

struct OfferedService {
    uint32_t slot;
    void* routine;
};
const OfferedService kOffered[] = {
    {S::QueryElementTree, reinterpret_cast<void*>(&queryElementTree)},
    {S::InstallElementTree, reinterpret_cast<void*>(&installElementTree)},
    {S::InitializeElementTree, reinterpret_cast<void*>(&initializeElementTree)},
    {S::UpdateElementTree, reinterpret_cast<void*>(&updateElementTree)},
    {S::GenerateElementTree, reinterpret_cast<void*>(&generateElementTree)},
    {S::DrawElementTree, reinterpret_cast<void*>(&drawElementTree)},
    {S::KillElementTree, reinterpret_cast<void*>(&killElementTree)},
    {S::InstallMouseAreas, reinterpret_cast<void*>(&installMouseAreas)},
    {S::RegisterMouseAreas, reinterpret_cast<void*>(&registerMouseAreas)},
    {S::UnregisterMouseAreas, reinterpret_cast<void*>(&unregisterMouseAreas)},
    {S::SendEvent, reinterpret_cast<void*>(&sendEvent)},
};

uint32_t addressOf(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }
template <class T>
T* at(uint32_t address) {
    return reinterpret_cast<T*>(uintptr_t(address));
}

Text& describeException(Text& t, const CallFrame& f, uint32_t base, uint32_t size) {
    t.str("exception ").hex(f.exceptionCode);
    if (f.exceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        const uint32_t how = f.exceptionInfo[0];
        t.str(" (access violation ").str(how == 1 ? "writing" : how == 8 ? "executing" : "reading").ch(' ');
        t.hex(f.exceptionInfo[1]).ch(')');
    } else if (f.exceptionCode == EXCEPTION_ILLEGAL_INSTRUCTION) {
        t.str(" (illegal instruction)");
    } else if (f.exceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO) {
        t.str(" (integer division by zero)");
    }
    t.str(" at ").hex(f.exceptionAddress);
    if (f.exceptionAddress >= base && f.exceptionAddress - base < size)
        t.str(" (library offset ").hex(f.exceptionAddress - base).ch(')');
    return t;
}

int x87Depth(uint32_t tagWord) {
    int depth = 0;
    for (int i = 0; i < 8; ++i) depth += ((tagWord >> (2 * i)) & 3) != 3;
    return depth;
}

}  // namespace

extern "C" char forbiddenServiceStubs[];
extern "C" void __cdecl forbiddenServiceCalled(uint32_t slot) { g_host->forbidden(slot); }

NativeHost::NativeHost(const char* outDir) : outDir_(outDir) {
    g_host = this;
    for (uint32_t slot = 0; slot < panel::kServiceSlots; ++slot)
        services_[slot] = addressOf(forbiddenServiceStubs + 16 * slot);
    for (const auto& s : kOffered) services_[s.slot] = addressOf(s.routine);
}

NativeHost::~NativeHost() {
    unload();
    rt::release(lastPixels_);
    if (g_host == this) g_host = nullptr;
}

void NativeHost::line(const Text& t) { rt::out(t); }

bool NativeHost::badFile(const Text& why) {
    error_.clear();
    error_.str(path_).str(": ").str(why.c_str());
    failure_ = Failure::BadFile;
    return false;
}

bool NativeHost::fault(const Text& why) {
    error_.clear();
    error_.str(why.c_str());
    failure_ = Failure::Fault;
    return false;
}

bool NativeHost::unload() {
    for (int i = 0; i < pictureCount_; ++i) {
        if (pictures_[i].bitmap) DeleteObject(pictures_[i].bitmap);
        if (pictures_[i].mask) DeleteObject(pictures_[i].mask);
        pictures_[i] = Picture{};
    }
    pictureCount_ = elementCount_ = 0;
    exportCount_ = areaCount_ = callCount_ = commandCount_ = 0;
    serviceState_ = panel::ServiceState{};
    rt::release(versionData_);
    versionData_ = nullptr;
    bool ok = true;
    if (module_) {
        // Freeing runs the entry point too. A failure before this one keeps
        // its report: the first thing that went wrong is the one to tell.
        const Failure before = failure_;
        const Text earlier = error_;
        uint32_t freed = 0;
        ok = loaderCall("DllMain (called by the Windows loader at unload)", reinterpret_cast<void*>(&FreeLibrary),
                        addressOf(module_), freed);
        if (!ok && before != Failure::None) {
            failure_ = before;
            error_ = earlier;
        }
    }
    module_ = nullptr;
    if (reservation_) VirtualFree(reservation_, 0, MEM_RELEASE);
    reservation_ = nullptr;
    return ok;
}

// ---- Loading -----------------------------------------------------------------

bool NativeHost::load(const panel::Case& c) {
    unload();
    failure_ = Failure::None;
    char* filePart = nullptr;
    if (!GetFullPathNameA(c.path, MAX_PATH, path_, &filePart)) rt::copy(path_, c.path, sizeof path_);
    Text why;
    const DWORD attributes = GetFileAttributesA(path_);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return badFile(why.str("there is no such file"));

    // The preferred base and image size, from the file itself, before Windows maps it.
    HANDLE f = CreateFileA(path_, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    uint8_t head[1024] = {};
    DWORD got = 0;
    if (f != INVALID_HANDLE_VALUE) {
        ReadFile(f, head, sizeof head, &got, nullptr);
        CloseHandle(f);
    }
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head);
    if (got < sizeof(IMAGE_DOS_HEADER) || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0 ||
        uint32_t(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32) > got)
        return badFile(why.str("is not a Windows library"));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(head + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->FileHeader.Machine != IMAGE_FILE_MACHINE_I386 ||
        nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return badFile(why.str("is not a 32-bit x86 Windows library"));
    preferredBase_ = nt->OptionalHeader.ImageBase;

    if (c.mode == panel::LoadMode::Rebased) {
        // Take the preferred base so that the loader must move the library.
        // Where something holds part of that range already, the loader must
        // move it anyway.
        reservation_ = VirtualAlloc(reinterpret_cast<void*>(uintptr_t(preferredBase_)), nt->OptionalHeader.SizeOfImage,
                                    MEM_RESERVE, PAGE_NOACCESS);
    } else if (c.mode == panel::LoadMode::At) {
        return badFile(why.str("Windows chooses where a library goes; ask for 'rebased' instead of a base"));
    }
    // Loading runs the library's entry point, so the loader is watched like
    // any routine of the library: an entry point that never returns must not
    // hang the host.
    uint32_t loaded = 0;
    if (!loaderCall("DllMain (called by the Windows loader at load)", reinterpret_cast<void*>(&LoadLibraryA),
                    addressOf(path_), loaded))
        return false;
    module_ = reinterpret_cast<HMODULE>(uintptr_t(loaded));
    if (!module_) {
        const DWORD code = GetLastError();
        return badFile(why.str("Windows will not load it (error ").udec(code).ch(')'));
    }
    // The host's own threads (a dialog's helpers) are none of the gauge's
    // business; without this its entry point would run on them unwatched.
    DisableThreadLibraryCalls(module_);
    base_ = addressOf(module_);
    const auto* mapped = at<IMAGE_NT_HEADERS32>(base_ + uint32_t(at<IMAGE_DOS_HEADER>(base_)->e_lfanew));
    sizeOfImage_ = mapped->OptionalHeader.SizeOfImage;
    entryPoint_ = mapped->OptionalHeader.AddressOfEntryPoint ? base_ + mapped->OptionalHeader.AddressOfEntryPoint : 0;
    return readExports() && readGauge();
}

bool NativeHost::inImage(uint32_t address, uint32_t length) const {
    return address >= base_ && length <= sizeOfImage_ && address - base_ <= sizeOfImage_ - length;
}

bool NativeHost::word(uint32_t address, uint32_t& value, const char* what) {
    if (!inImage(address, 4)) {
        Text why;
        return badFile(why.str("the ").str(what).str(" at ").hex(address).str(" lies outside the library"));
    }
    value = *at<const uint32_t>(address);
    return true;
}

bool NativeHost::pointer(uint32_t address, uint32_t& value, const char* what, bool mayBeNull) {
    if (!word(address, value, what)) return false;
    if ((value == 0 && mayBeNull) || inImage(value, 4)) return true;
    Text why;
    return badFile(
        why.str("the ").str(what).str(" at ").hex(address).str(" points to ").hex(value).str(", outside the library"));
}

bool NativeHost::readExports() {
    const auto* nt = at<IMAGE_NT_HEADERS32>(base_ + uint32_t(at<IMAGE_DOS_HEADER>(base_)->e_lfanew));
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    Text why;
    if (!dir.VirtualAddress || !inImage(base_ + dir.VirtualAddress, sizeof(IMAGE_EXPORT_DIRECTORY)))
        return badFile(why.str("exports nothing, so the host cannot find its Linkage"));
    const auto* e = at<IMAGE_EXPORT_DIRECTORY>(base_ + dir.VirtualAddress);
    if (inImage(base_ + e->Name, 1)) rt::copy(moduleName_, at<const char>(base_ + e->Name), sizeof moduleName_);
    const uint32_t* functions = at<const uint32_t>(base_ + e->AddressOfFunctions);
    const uint32_t* names = at<const uint32_t>(base_ + e->AddressOfNames);
    const uint16_t* ordinals = at<const uint16_t>(base_ + e->AddressOfNameOrdinals);
    if (!inImage(base_ + e->AddressOfFunctions, 4 * e->NumberOfFunctions) ||
        !inImage(base_ + e->AddressOfNames, 4 * e->NumberOfNames) ||
        !inImage(base_ + e->AddressOfNameOrdinals, 2 * e->NumberOfNames))
        return badFile(why.str("has a damaged export directory"));
    for (uint32_t i = 0; i < e->NumberOfFunctions && exportCount_ < kMaxExports; ++i) {
        if (!functions[i]) continue;
        panel::ExportFacts& x = exports_[exportCount_];
        x.ordinal = e->Base + i;
        x.rva = functions[i];
        x.name = exportNames_[exportCount_];
        exportNames_[exportCount_][0] = 0;
        for (uint32_t n = 0; n < e->NumberOfNames; ++n)
            if (ordinals[n] == i && inImage(base_ + names[n], 1))
                rt::copy(exportNames_[exportCount_], at<const char>(base_ + names[n]), 64);
        // What the loader's own look-ups find.
        if (exportNames_[exportCount_][0]) {
            const FARPROC p = GetProcAddress(module_, exportNames_[exportCount_]);
            x.byName = p ? addressOf(reinterpret_cast<void*>(p)) - base_ : 0;
        }
        const FARPROC q = GetProcAddress(module_, MAKEINTRESOURCEA(x.ordinal));
        x.byOrdinal = q ? addressOf(reinterpret_cast<void*>(q)) - base_ : 0;
        ++exportCount_;
    }
    return true;
}

bool NativeHost::readGauge() {
    Text why;
    linkage_ = addressOf(reinterpret_cast<void*>(GetProcAddress(module_, "Linkage")));
    importTable_ = addressOf(reinterpret_cast<void*>(GetProcAddress(module_, "ImportTable")));
    if (!linkage_) return badFile(why.str("has no export named Linkage, so it is not a gauge library"));
    if (!importTable_) return badFile(why.str("has no export named ImportTable, so it cannot reach the host"));
    if (!inImage(linkage_, L::linkage::size) || !inImage(importTable_, L::importTable::size))
        return badFile(why.str("has its Linkage or ImportTable outside the library"));
    if (!pointer(linkage_ + L::linkage::loadHook, loadHook_, "load hook of Linkage", false) ||
        !pointer(linkage_ + L::linkage::unloadHook, unloadHook_, "unload hook of Linkage", false) ||
        !pointer(linkage_ + L::linkage::gauges, header_, "first gauge of Linkage", true))
        return false;
    if (!header_) return badFile(why.str("lists no gauge in its Linkage"));
    if (!inImage(header_, L::gaugeHeader::size)) return badFile(why.str("has its gauge header outside the library"));
    panel::HeaderFacts& h = headerFacts_;
    h = panel::HeaderFacts{};
    h.address = header_;
    uint32_t name = 0, list = 0, root = 0;
    if (!word(header_ + L::gaugeHeader::headerVersion, h.headerVersion, "header version") ||
        !pointer(header_ + L::gaugeHeader::gaugeName, name, "gauge name", false) ||
        !pointer(header_ + L::gaugeHeader::elementList, list, "element list of the header", false) ||
        !word(header_ + L::gaugeHeader::defaultSize, h.defaultSize, "default size"))
        return false;
    h.elementList = list;
    for (int i = 0; i < 7; ++i)
        if (!pointer(header_ + L::gaugeHeader::onQuery + 4 * uint32_t(i), h.routines[i], panel::kRoutineNames[i],
                     false))
            return false;
    size_t n = 0;
    for (; n + 1 < sizeof gaugeName_ && inImage(name + n, 1) && at<const char>(name)[n]; ++n)
        gaugeName_[n] = at<const char>(name)[n];
    gaugeName_[n] = 0;
    h.name = gaugeName_;
    if (!pointer(list, root, "root element", false)) return false;
    return readElement(root, 0, -1);
}

bool NativeHost::readElement(uint32_t address, int depth, int parent) {
    Text why;
    if (elementCount_ == kMaxElements || depth > 8)
        return badFile(why.str("has more elements than a gauge can, or a loop in its element tree"));
    const int index = elementCount_++;
    Element& e = elements_[index];
    e = Element{};
    e.depth = depth;
    e.parent = parent;
    e.address = address;
    uint32_t rawX = 0, rawY = 0;
    if (!inImage(address, L::element::headerSize)) return badFile(why.str("has an element outside the library"));
    if (!word(address + L::element::elementKind, e.kind, "element kind") ||
        !word(address + L::element::resourceId, e.resourceId, "resource number") ||
        !word(address + L::element::positionX, rawX, "position") ||
        !word(address + L::element::positionY, rawY, "position") ||
        !word(address + L::element::gauge, e.gauge, "gauge of an element") ||
        !pointer(address + L::element::nextList, e.nextList, "next list of an element", true) ||
        !pointer(address + L::element::failureList, e.failureList, "failure list of an element", true) ||
        !word(address + L::element::drawFlags, e.drawFlags, "draw flags"))
        return false;
    e.x = int32_t(rawX);
    e.y = int32_t(rawY);
    for (uint32_t k = 0; e.failureList && k < L::failureList::words; ++k)
        if (!word(e.failureList + 4 * k, e.failureWords[k], "failure list")) return false;
    uint32_t count = 1;
    if (e.kind == L::element::kindSlider) {
        if (!inImage(address, L::slider::size)) return badFile(why.str("has a slider element outside the library"));
        e.varAddress = address + L::slider::verticalVar;
        e.varToken = *at<const uint32_t>(e.varAddress + L::varBinding::token);
        memcpy(&e.scaleBits, at<const void>(address + L::slider::verticalScale), 8);
        memcpy(&e.verticalScale, &e.scaleBits, 8);
    } else if (e.kind == L::element::kindIcon) {
        if (!inImage(address, L::icon::size)) return badFile(why.str("has an icon element outside the library"));
        e.varAddress = address + L::icon::valueVar;
        e.varToken = *at<const uint32_t>(e.varAddress + L::varBinding::token);
        if (!pointer(address + L::icon::valueCallback, e.valueCallback, "value callback", false)) return false;
        e.pictureCount = *at<const uint32_t>(address + L::icon::pictureCount);
        count = e.pictureCount;
        if (count == 0 || count > 16) return badFile(why.str("has an icon with ").udec(count).str(" pictures"));
    } else if (e.kind != L::element::kindStaticImage) {
        return badFile(why.str("has an element of kind ").udec(e.kind).str(", which the host does not draw"));
    }
    e.firstPicture = pictureCount_;
    for (uint32_t k = 0; k < count; ++k) {
        if (pictureCount_ == kMaxPictures) return badFile(why.str("has more pictures than the host can hold"));
        if (!loadPicture(e.resourceId + L::icon::pictureStep * k, pictures_[pictureCount_])) return false;
        ++pictureCount_;
        ++e.pictures;
    }
    for (uint32_t i = 0; e.nextList; ++i) {
        if (i == 64) return badFile(why.str("has an element list with no null end"));
        uint32_t child = 0;
        if (!pointer(e.nextList + 4 * i, child, "element list entry", true)) return false;
        if (!child) break;
        if (!readElement(child, depth + 1, index)) return false;
    }
    return true;
}

// A picture as Windows loads it from the library: a DIB section (its own
// colour table kept, whatever the display), and a mask of its colour index 0.
bool NativeHost::loadPicture(uint32_t id, Picture& p) {
    Text why;
    p = Picture{};
    p.id = id;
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
    DIBSECTION ds;
    if (GetObjectA(p.bitmap, sizeof ds, &ds) != sizeof ds || ds.dsBm.bmBitsPixel != 8 || !ds.dsBm.bmBits)
        return badFile(why.str("bitmap ").udec(id).str(" (").hex(id).str(") is not an 8-bit picture"));
    p.width = ds.dsBm.bmWidth;
    p.height = ds.dsBm.bmHeight;
    const bool bottomUp = ds.dsBmih.biHeight > 0;
    const int stride = ds.dsBm.bmWidthBytes;
    const int maskStride = ((p.width + 15) / 16) * 2;
    auto* mask = static_cast<uint8_t*>(rt::allocate(size_t(maskStride) * size_t(p.height)));
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(ds.dsBm.bmBits) + (bottomUp ? p.height - 1 - y : y) * stride;
        for (int x = 0; x < p.width; ++x)
            if (!panel::drawsIndex(row[x], false)) mask[y * maskStride + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    p.mask = CreateBitmap(p.width, p.height, 1, 1, mask);
    rt::release(mask);
    if (!p.mask) return badFile(why.str("bitmap ").udec(id).str(": no mask could be made"));
    return true;
}

bool NativeHost::readMouseTable(uint32_t address) {
    Text why;
    areaCount_ = 0;
    for (uint32_t i = 0;; ++i) {
        if (i == panel::kMaxMouseEntries || i == kMaxAreas)
            return badFile(why.str("the mouse-area table at ")
                               .hex(address)
                               .str(" has no EndOfTable entry within ")
                               .udec(i)
                               .str(" entries"));
        const uint32_t a = address + i * L::mouseArea::size;
        if (!inImage(a, L::mouseArea::size))
            return badFile(why.str("the mouse-area table at ").hex(address).str(" runs outside the library"));
        panel::AreaFacts& f = areas_[areaCount_++];
        f.address = a;
        memcpy(f.words, at<const void>(a), sizeof f.words);
        if (f.words[0] == L::mouseArea::kindEndOfTable) return true;
        if (f.words[0] == L::mouseArea::kindArea && !inImage(f.handler(), 1))
            return badFile(why.str("the mouse area at ").hex(a).str(" has its handler outside the library"));
    }
}

// ---- Facts a case asks for ---------------------------------------------------

bool NativeHost::records(panel::HeaderFacts& h, panel::ElementFacts* out, size_t capacity, size_t& count) {
    h = headerFacts_;
    count = 0;
    for (int i = 0; i < elementCount_ && count < capacity; ++i) out[count++] = elements_[i];
    return true;
}

namespace {
struct BitmapIds {
    uint32_t ids[32];
    size_t count;
};
BOOL CALLBACK collectBitmap(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
    auto* ids = reinterpret_cast<BitmapIds*>(param);
    if (IS_INTRESOURCE(name) && ids->count < 32) ids->ids[ids->count++] = uint32_t(uintptr_t(name));
    return TRUE;
}

// The fingerprint of 32-bit pixels (blue first), over their red, green, blue.
uint64_t fingerprintBgra(const uint8_t* pixels, size_t count) {
    panel::Fnv1a h;
    for (size_t i = 0; i < count; ++i) {
        h.add(pixels[4 * i + 2]);
        h.add(pixels[4 * i + 1]);
        h.add(pixels[4 * i]);
    }
    return h.value;
}

// The picture's pixels as 32-bit RGB through GDI, fingerprinted.
uint64_t rgbFingerprint(HBITMAP bitmap, int width, int height) {
    BITMAPINFO bi = topDown32(width, height);
    auto* pixels = static_cast<uint8_t*>(rt::allocate(size_t(width) * size_t(height) * 4));
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, UINT(height), pixels, &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    const uint64_t fingerprint = rows == height ? fingerprintBgra(pixels, size_t(width) * size_t(height)) : 0;
    rt::release(pixels);
    return fingerprint;
}
}  // namespace

bool NativeHost::bitmaps(panel::PictureFacts* out, size_t capacity, size_t& count) {
    BitmapIds ids = {};
    EnumResourceNamesA(module_, MAKEINTRESOURCEA(2), &collectBitmap, reinterpret_cast<LONG_PTR>(&ids));
    count = 0;
    for (size_t i = 0; i < ids.count && count < capacity; ++i) {
        Picture p;
        if (!loadPicture(ids.ids[i], p)) return false;
        out[count++] = {p.id, p.width, p.height, rgbFingerprint(p.bitmap, p.width, p.height)};
        DeleteObject(p.bitmap);
        DeleteObject(p.mask);
    }
    return true;
}

bool NativeHost::version(panel::VersionFacts& v) {
    rt::release(versionData_);
    versionData_ = nullptr;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path_, &ignored);
    v = panel::VersionFacts{};
    if (!size) return true;
    versionData_ = rt::allocate(size);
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
    const uint32_t table = ((v.translation & 0xFFFF) << 16) | (v.translation >> 16);
    size_t n = rt::length(query);
    for (int shift = 28; shift >= 0; shift -= 4) query[n++] = "0123456789abcdef"[(table >> shift) & 15];
    query[n++] = '\\';
    for (const char* name : panel::kVersionStringNames) {
        rt::copy(query + n, name, sizeof query - n);
        if (v.strings < panel::VersionFacts::kMaxStrings && VerQueryValueA(versionData_, query, &p, &length) &&
            length > 0) {
            v.names[v.strings] = name;
            v.values[v.strings++] = static_cast<const char*>(p);
        }
    }
    return true;
}

panel::HostObject NativeHost::hostObjectAt(size_t i) const {
    switch (i) {
        case 0:
            return {addressOf(services_), sizeof services_, "HostServices"};
        case 1:
            return {addressOf(imageInfo_), sizeof imageInfo_, "ImageInfo"};
        default:
            return {addressOf(mousePoint_), sizeof mousePoint_, "MousePoint"};
    }
}

size_t NativeHost::boundVariables(uint32_t* tokens, size_t capacity) const {
    size_t count = 0;
    for (int i = 0; i < elementCount_; ++i) {
        if (!elements_[i].varAddress) continue;
        bool seen = false;
        for (size_t k = 0; k < count; ++k) seen = seen || tokens[k] == elements_[i].varToken;
        if (!seen && count < capacity) tokens[count++] = elements_[i].varToken;
    }
    return count;
}

// ---- Running the gauge --------------------------------------------------------

void NativeHost::bind() { *at<uint32_t>(importTable_ + L::importTable::services) = addressOf(services_); }

bool NativeHost::call(const char* name, uint32_t target, const uint32_t* args, uint32_t argc, uint16_t cw,
                      bool returnsFloat, CallFrame& f) {
    f = CallFrame{};
    f.target = target;
    f.argc = argc;
    for (uint32_t i = 0; i < argc; ++i) f.args[i] = args[i];
    f.controlWord = cw;
    f.returnsFloat = returnsFloat;
    failure_ = Failure::None;
    watchedCall(&f);
    Text why;
    why.str(name).ch(' ');
    if (f.runaway) return fault(runawaySentence(why, runawayInterruptedAt()));
    if (f.faulted) {
        // A broken promise raised by the host keeps its own sentence.
        if (f.exceptionCode == kBrokenPromise) return false;
        describeException(why.str("faulted: "), f, base_, sizeOfImage_);
        return fault(why);
    }
    const int32_t removed = int32_t(4 * argc) + f.espDelta;
    if (removed != int32_t(4 * argc))
        return fault(why.str("removed ")
                         .dec(removed)
                         .str(" bytes of arguments from the stack; its ")
                         .udec(argc)
                         .str(" arguments are ")
                         .udec(4 * argc)
                         .str(" bytes"));
    const struct {
        const char* name;
        uint32_t marker, now;
    } saved[] = {
        {"EBX", kMarkerEbx, f.ebx}, {"ESI", kMarkerEsi, f.esi}, {"EDI", kMarkerEdi, f.edi}, {"EBP", kMarkerEbp, f.ebp}};
    for (const auto& r : saved)
        if (r.now != r.marker)
            return fault(why.str("changed ")
                             .str(r.name)
                             .str(" (")
                             .hex(r.marker)
                             .str(" became ")
                             .hex(r.now)
                             .str("), which a routine must preserve"));
    if (f.eflags & 0x400) return fault(why.str("returned with the direction flag set"));
    const uint16_t cwAfter = uint16_t(f.fpuEnvironment[0]);
    if (cwAfter != cw) return fault(why.str("changed the x87 control word from ").hex(cw).str(" to ").hex(cwAfter));
    const int expected = returnsFloat ? 1 : 0;
    const int depth = x87Depth(f.fpuEnvironment[2] & 0xFFFF);
    const uint32_t top = (f.fpuEnvironment[1] >> 11) & 7;
    if (depth != expected || (depth == 1 && top != 7))
        return fault(why.str("left ").dec(depth).str(" values on the x87 stack; expected ").dec(expected));
    return true;
}

// The report of a routine the watchdog stopped, in the bench's words.
Text& NativeHost::runawaySentence(Text& why, uint32_t where) {
    why.str("ran away: it had not returned after ").udec(kRunawayMilliseconds / 1000).str(" seconds, at ");
    why.hex(where);
    uint32_t base = base_, size = sizeOfImage_;
    if (!module_ && runawayModuleBase()) {
        // Stopped inside the loader: the library is the one the watchdog found it in.
        base = runawayModuleBase();
        size = where - base + 1;
    }
    if (where >= base && where - base < size) why.str(" (library offset ").hex(where - base).ch(')');
    return why;
}

bool NativeHost::loaderCall(const char* who, void* routine, uint32_t argument, uint32_t& result) {
    CallFrame f = {};
    f.target = addressOf(routine);
    f.argc = 1;
    f.args[0] = argument;
    f.controlWord = panel::kDefaultControlWord;
    watchedCall(&f);
    result = f.eax;
    Text why;
    why.str(who).ch(' ');
    if (f.runaway) return fault(runawaySentence(why, runawayInterruptedAt()));
    if (f.faulted) return fault(describeException(why.str("faulted: "), f, base_, sizeOfImage_));
    return true;
}

bool NativeHost::dllMain(uint32_t reason) {
    // The loader has called it already; calling the entry point again as the
    // loader does checks its calling convention natively too.
    caller_ = "DllMain";
    const uint32_t args[] = {base_, reason, 0};
    CallFrame f;
    return call("DllMain (through the entry point)", entryPoint_, args, 3, panel::kDefaultControlWord, false, f);
}

bool NativeHost::moduleHook(bool load) {
    caller_ = load ? "onModuleLoad" : "onModuleUnload";
    CallFrame f;
    return call(caller_, load ? loadHook_ : unloadHook_, nullptr, 0, panel::kDefaultControlWord, false, f);
}

bool NativeHost::run(panel::Routine r, uint32_t argument) {
    caller_ = panel::kRoutineNames[int(r)];
    CallFrame f;
    return call(caller_, headerFacts_.routines[int(r)], &argument, panel::takesArgument(r) ? 1 : 0,
                panel::kDefaultControlWord, false, f);
}

const char* NativeHost::handlerName(uint32_t handler) {
    Text t;
    bool found = false;
    for (size_t i = 0; i < areaCount_ && !found; ++i)
        if (areas_[i].handler() == handler) {
            t.str("the mouse handler of area entry ").udec(i + 1).str(" (").hex(handler).ch(')');
            found = true;
        }
    if (!found) t.str("the mouse handler at ").hex(handler);
    rt::copy(callerText_, t.c_str(), sizeof callerText_);
    return callerText_;
}

bool NativeHost::callHandler(size_t index, int32_t x, int32_t y, uint32_t flags, uint16_t cw, int32_t& result) {
    const uint32_t handler = areas_[index].handler();
    caller_ = handlerName(handler);
    mousePoint_[0] = x;
    mousePoint_[1] = y;
    const uint32_t args[] = {addressOf(mousePoint_), flags};
    CallFrame f;
    if (!call(caller_, handler, args, 2, cw, false, f)) return false;
    result = int32_t(f.eax);
    return true;
}

bool NativeHost::callValueCallback(const Element& e, uint16_t cw, double& result) {
    Text name;
    name.str("the value callback at ").hex(e.valueCallback);
    rt::copy(callerText_, name.c_str(), sizeof callerText_);
    caller_ = callerText_;
    CallFrame f;
    if (!call(caller_, e.valueCallback, &e.varAddress, 1, cw, true, f)) return false;
    result = f.st0;
    return true;
}

bool NativeHost::callCallback(int32_t value, uint16_t cw, double& result) {
    for (int i = 0; i < elementCount_; ++i) {
        const Element& e = elements_[i];
        if (e.kind != L::element::kindIcon) continue;
        variables_.set(e.varToken, value);
        refreshBindings();
        return callValueCallback(e, cw, result);
    }
    Text why;
    return fault(why.str("the gauge has no icon, so it has no value callback"));
}

bool NativeHost::callExport(const char* name, const uint32_t* args, uint32_t argc, uint32_t& result) {
    const FARPROC p = GetProcAddress(module_, name);
    Text why;
    if (!p) return badFile(why.str("exports no routine named ").str(name));
    caller_ = name;
    CallFrame f;
    if (!call(name, addressOf(reinterpret_cast<void*>(p)), args, argc, panel::kDefaultControlWord, false, f))
        return false;
    result = f.eax;
    return true;
}

void NativeHost::refreshBindings() {
    for (int i = 0; i < elementCount_; ++i)
        if (elements_[i].varAddress)
            *at<int32_t>(elements_[i].varAddress + L::varBinding::currentValue) = variables_.get(elements_[i].varToken);
}

// ---- The services ---------------------------------------------------------------

void NativeHost::brokenPromise(const Text& why) {
    if (&why != &error_) fault(why);
    RaiseException(kBrokenPromise, 0, 0, nullptr);
    for (;;) {
    }
}

void NativeHost::forbidden(uint32_t slot) {
    Text why;
    brokenPromise(
        why.str(caller_).str(" called slot ").udec(slot).str(" of the service table, which the host does not offer"));
}

// How the native host reaches the gauge for the services every host serves alike.
struct NativeServices {
    NativeHost& h;
    uint32_t rootElement() const { return h.elements_[0].address; }
    uint32_t gaugeHeader() const { return h.header_; }
    void attachBackground() {
        const NativeHost::Picture& background = h.pictures_[h.elements_[0].firstPicture];
        h.imageInfo_[1] = uint32_t(background.width);
        h.imageInfo_[2] = uint32_t(background.height);
        *at<uint32_t>(h.elements_[0].address + L::staticImage::image) = addressOf(h.imageInfo_);
    }
    void refreshBindings() { h.refreshBindings(); }
    void installMouseTable(uint32_t table) {
        if (!h.readMouseTable(table)) h.brokenPromise(h.error_);  // a bad file, reported as one
    }
    uint32_t sendEvent(uint32_t eventId, int32_t value) {
        const bool known = h.variables_.apply(eventId, value);
        if (h.commandCount_ < NativeHost::kMaxCommands) h.commands_[h.commandCount_++] = {eventId, value, known};
        return h.sendEventResult_;
    }
    [[noreturn]] void brokenPromise(const Text& why) { h.brokenPromise(why); }
};

uint32_t NativeHost::service(uint32_t slot, uint32_t a0, uint32_t a1, uint32_t a2) {
    const panel::ServiceInfo* info = panel::findService(slot);
    if (callCount_ < kMaxCalls) {
        panel::CallFacts& c = calls_[callCount_];
        rt::copy(callers_[callCount_], caller_, sizeof callers_[0]);
        c.caller = callers_[callCount_];
        c.service = info->name;
        c.argCount = info->arguments;
        c.args[0] = a0;
        c.args[1] = a1;
        c.args[2] = a2;
        ++callCount_;
    }
    NativeServices adapter{*this};
    const uint32_t args[3] = {a0, a1, a2};
    return panel::serve(adapter, serviceState_, caller_, slot, args);
}

// ---- Drawing ---------------------------------------------------------------------

bool NativeHost::drawElement(HDC canvas, HDC source, int index) {
    const Element& e = elements_[index];
    int picture = -1, y = e.y;
    if (e.kind == L::element::kindSlider) {
        picture = e.firstPicture;
        y = panel::sliderRow(e.y, *at<const int32_t>(e.varAddress + L::varBinding::currentValue), e.verticalScale);
    } else if (e.kind == L::element::kindIcon) {
        double result = 0;
        if (!callValueCallback(e, panel::kDefaultControlWord, result)) return false;
        const int k = panel::iconPicture(result, uint32_t(e.pictures));
        if (k >= 0) picture = e.firstPicture + k;
    }
    if (picture >= 0) {
        // Colour index 0 is transparent: the mask clears the picture's own
        // pixels, then the picture (black at index 0) is painted in.
        const Picture& p = pictures_[picture];
        SelectObject(source, p.mask);
        BitBlt(canvas, e.x, y, p.width, p.height, source, 0, 0, SRCAND);
        SelectObject(source, p.bitmap);
        BitBlt(canvas, e.x, y, p.width, p.height, source, 0, 0, SRCPAINT);
    }
    for (int i = index + 1; i < elementCount_; ++i)
        if (elements_[i].parent == index && !drawElement(canvas, source, i)) return false;
    return true;
}

bool NativeHost::draw(panel::PictureFacts& facts, const char* saveAs) {
    refreshBindings();
    const Element& root = elements_[0];
    const Picture& background = pictures_[root.firstPicture];
    const int width = background.width, height = background.height;
    BITMAPINFO bi = topDown32(width, height);
    void* bits = nullptr;
    HBITMAP canvasBitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    Text why;
    if (!canvasBitmap)
        return fault(why.str("the host could not make a drawing surface (Windows error ").udec(GetLastError()).ch(')'));
    HDC canvas = CreateCompatibleDC(nullptr), source = CreateCompatibleDC(nullptr);
    HGDIOBJ oldCanvas = SelectObject(canvas, canvasBitmap), oldSource = SelectObject(source, background.bitmap);
    SetTextColor(canvas, RGB(0, 0, 0));
    SetBkColor(canvas, RGB(255, 255, 255));
    BitBlt(canvas, root.x, root.y, width, height, source, 0, 0, SRCCOPY);
    bool ok = true;
    for (int i = 1; ok && i < elementCount_; ++i)
        if (elements_[i].parent == 0) ok = drawElement(canvas, source, i);
    GdiFlush();
    if (ok) {
        facts = {0, width, height, fingerprintBgra(static_cast<const uint8_t*>(bits), size_t(width) * size_t(height))};
        if (lastWidth_ != width || lastHeight_ != height) {
            rt::release(lastPixels_);
            lastPixels_ = static_cast<uint8_t*>(rt::allocate(size_t(width) * size_t(height) * 4));
            lastWidth_ = width;
            lastHeight_ = height;
        }
        memcpy(lastPixels_, bits, size_t(width) * size_t(height) * 4);
        if (saveAs) {
            // A 32-bit BMP file: file header, the information header, the pixels.
            Text file;
            if (outDir_ && *outDir_) file.str(outDir_).ch('\\');
            file.str(saveAs);
            if (rt::length(saveAs) < 4 || !rt::equal(saveAs + rt::length(saveAs) - 4, ".bmp")) file.str(".bmp");
            const size_t pixelBytes = size_t(width) * size_t(height) * 4;
            const size_t total = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + pixelBytes;
            auto* data = static_cast<uint8_t*>(rt::allocate(total));
            BITMAPFILEHEADER fh = {};
            fh.bfType = 0x4D42;
            fh.bfSize = DWORD(total);
            fh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
            memcpy(data, &fh, sizeof fh);
            memcpy(data + sizeof fh, &bi.bmiHeader, sizeof(BITMAPINFOHEADER));
            memcpy(data + fh.bfOffBits, bits, pixelBytes);
            if (!rt::writeFile(file.c_str(), data, total)) ok = fault(why.str("cannot write ").str(file.c_str()));
            rt::release(data);
        }
    }
    SelectObject(canvas, oldCanvas);
    SelectObject(source, oldSource);
    DeleteDC(canvas);
    DeleteDC(source);
    DeleteObject(canvasBitmap);
    return ok;
}
