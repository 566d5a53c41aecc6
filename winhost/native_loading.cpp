/*
 * Turns a gauge library on disk into tables of facts that the rest of the host reads. load()
 * checks the headers in the file, lets Windows map it under watch, then follows the exports to the
 * Linkage, the gauge header and the element tree, testing pointers against the mapped image on the
 * way. The tables are fixed arrays filled by appending, so unload() has to zero their counts
 * before another library is read, and load() calls it first. A failed check leaves its sentence
 * and kind through badFile() or fault(), whose false travels straight back up the chain of calls.
 */
#include "winhost/native_host.h"

#include "panel/run/services.h"
#include "winhost/native_memory.h"
#include "winhost/runtime.h"
#include "winhost/checked_call.h"

namespace L = layout;
namespace S = layout::service;
using panel::Text;
using native::addressOf;
using native::at;

// Loading a library through the Windows loader and reading what the host
// needs of it: exports, the gauge header, the element tree, the mouse table.

void NativeHost::line(const Text& t) { rt::out(t); }

// The path goes in front, so why needs only the rest of the sentence. The result is false by
// design: a check can end in "return badFile(...)". A later report replaces an earlier one.
bool NativeHost::badFile(const Text& why) {
    error_.clear();
    error_.str(path_).str(": ").str(why.c_str());
    failure_ = Failure::BadFile;
    return false;
}

// Unlike badFile(), leaves the path out. The kind it sets is the one faulted() tests.
bool NativeHost::fault(const Text& why) {
    error_.clear();
    error_.str(why.c_str());
    failure_ = Failure::Fault;
    return false;
}

// Also works with nothing loaded: the picture loop has no turns, the null module_ skips
// FreeLibrary, and the result is true.
bool NativeHost::unload() {
    for (int i = 0; i < pictureCount_; ++i) {
        if (pictures_[i].bitmap) DeleteObject(pictures_[i].bitmap);
        if (pictures_[i].mask) DeleteObject(pictures_[i].mask);
        pictures_[i] = Picture{};
    }
    // These counts alone mark the tables as empty. readExports(), for one, starts writing at
    // exportCount_ without resetting it.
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
        // A copy, since a failing loaderCall() writes its own report over error_.
        const Text earlier = error_;
        uint32_t freed = 0;
        // FreeLibrary and LoadLibraryA each take one 32-bit argument and return one 32-bit value,
        // so the same watched call serves both.
        ok = loaderCall("DllMain (called by the Windows loader at unload)", reinterpret_cast<void*>(&FreeLibrary),
                        addressOf(module_), freed);
        // With no earlier failure the new report stands. Either way ok remains false, so the
        // caller still learns that unloading went wrong.
        if (!ok && before != Failure::None) {
            failure_ = before;
            error_ = earlier;
        }
    }
    // Cleared even after a failed call, so that the next unload() does not free the same handle
    // again.
    module_ = nullptr;
    // Giving the range back lets a later library that prefers the same base be loaded there again.
    if (reservation_) VirtualFree(reservation_, 0, MEM_RELEASE);
    reservation_ = nullptr;
    return ok;
}

// ---- Loading -----------------------------------------------------------------

bool NativeHost::load(const panel::Case& c) {
    // The previous library has to go first: its pictures, counts and reserved range would
    // otherwise mix with those of the new one.
    unload();
    // Comes after unload(), which may have just recorded a failure of the old library; that must
    // not be charged to this file.
    failure_ = Failure::None;
    char* filePart = nullptr;
    // With a full path LoadLibraryA takes exactly this file instead of searching its directories
    // for a bare name.
    if (!GetFullPathNameA(c.path, MAX_PATH, path_, &filePart)) panel::copyText(path_, sizeof path_, c.path);
    rt::setSubject(path_);
    Text why;
    const DWORD attributes = GetFileAttributesA(path_);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return badFile(why.str("there is no such file"));

    // The preferred base and image size, from the file itself, before Windows maps it.
    HANDLE f = CreateFileA(path_, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Both headers must lie within these first 1024 bytes. A file that cannot be opened leaves got
    // at 0 and so fails the size test below.
    uint8_t head[1024] = {};
    DWORD got = 0;
    if (f != INVALID_HANDLE_VALUE) {
        ReadFile(f, head, sizeof head, &got, nullptr);
        CloseHandle(f);
    }
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head);
    // The sign is tested before the cast, which would turn a negative offset into a huge one. The
    // 32-bit NT headers take 248 bytes, so with all 1024 bytes read e_lfanew may be at most 776.
    if (got < sizeof(IMAGE_DOS_HEADER) || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0 ||
        uint32_t(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32) > got)
        return badFile(why.str("is not a Windows library"));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(head + dos->e_lfanew);
    // The 64-bit optional header has another layout, so ImageBase may be read only once Magic has
    // been checked.
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->FileHeader.Machine != IMAGE_FILE_MACHINE_I386 ||
        nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return badFile(why.str("is not a 32-bit x86 Windows library"));
    // The mapped copy will not do: when the loader moves a library, it writes the new base into
    // that header.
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
    // On false the report is already recorded and module_ is still null, so a later unload() has
    // nothing to free.
    if (!loaderCall("DllMain (called by the Windows loader at load)", reinterpret_cast<void*>(&LoadLibraryA),
                    addressOf(path_), loaded))
        return false;
    module_ = reinterpret_cast<HMODULE>(uintptr_t(loaded));
    // A different failure from the one above: here the loader came back normally, but with no
    // module.
    if (!module_) {
        // Taken before the sentence is built, because further Windows calls could replace the
        // thread's error code.
        const DWORD code = GetLastError();
        return badFile(why.str("Windows will not load it (error ").udec(code).ch(')'));
    }
    // The host's own threads (a dialog's helpers) are none of the gauge's
    // business; without this its entry point would run on them unwatched.
    DisableThreadLibraryCalls(module_);
    // A module handle is the address where the image starts. base_ and sizeOfImage_ must both be
    // set before the readers run, since inImage() measures against them.
    base_ = addressOf(module_);
    const auto* mapped = at<IMAGE_NT_HEADERS32>(base_ + uint32_t(at<IMAGE_DOS_HEADER>(base_)->e_lfanew));
    sizeOfImage_ = mapped->OptionalHeader.SizeOfImage;
    // An offset of zero means the library has no entry point; adding the base would make it look
    // like one at the image's first byte.
    entryPoint_ = mapped->OptionalHeader.AddressOfEntryPoint ? base_ + mapped->OptionalHeader.AddressOfEntryPoint : 0;
    // Exports come first, so a library without any gets that sentence and not the one about a
    // missing Linkage. If either reader fails, the library stays loaded until the next unload().
    auto read = [&] { return readExports() && readGauge(); };
    return guarded(read);
}

// Reading a damaged library can fault inside Windows' own code (the loader's
// look-ups, the resource loader, GDI): that makes the file unusable, and the
// host goes on.
template <class F>
bool NativeHost::guarded(F& work) {
    // Two outcomes are told apart. When the work ran to its end, eax carries its own bool, and a
    // false has already left a report. When it faulted, the frame describes the exception and the
    // report is made here.
    CallFrame f;
    if (guardedHostWork(work, f)) return f.eax != 0;
    Text why;
    return badFile(describeException(why.str("Windows faulted while reading it: "), f, base_, sizeOfImage_));
}

// A fault can cut the reading short, so out and count are to be used only when this returns true.
bool NativeHost::bitmaps(panel::PictureFacts* out, size_t capacity, size_t& count) {
    auto read = [&] { return readBitmaps(out, capacity, count); };
    return guarded(read);
}

bool NativeHost::version(panel::VersionFacts& v) {
    auto read = [&] { return readVersion(v); };
    return guarded(read);
}

// Subtracts instead of adding, so that no sum can wrap past 32 bits; testing length first keeps
// the subtraction from going below zero. With base 0x10000000 and size 0x5000, four bytes at
// 0x10004FFC fit, while at 0x10004FFE the offset 0x4FFE exceeds 0x4FFC and they are refused.
bool NativeHost::inImage(uint32_t address, uint32_t length) const {
    return address >= base_ && length <= sizeOfImage_ && address - base_ <= sizeOfImage_ - length;
}

// what names the field in the report. On failure value keeps what it held.
bool NativeHost::word(uint32_t address, uint32_t& value, const char* what) {
    if (!inImage(address, 4)) {
        Text why;
        return badFile(why.str("the ").str(what).str(" at ").hex(address).str(" lies outside the library"));
    }
    value = *at<const uint32_t>(address);
    return true;
}

// Checks the place that holds the pointer and then its target, but only the target's first four
// bytes; a caller that reads a larger record must check its full size. Without mayBeNull a null is
// refused, as zero lies below the image.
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
    if (inImage(base_ + e->Name, 1)) panel::copyText(moduleName_, sizeof moduleName_, at<const char>(base_ + e->Name));
    const uint32_t* functions = at<const uint32_t>(base_ + e->AddressOfFunctions);
    const uint32_t* names = at<const uint32_t>(base_ + e->AddressOfNames);
    const uint16_t* ordinals = at<const uint16_t>(base_ + e->AddressOfNameOrdinals);
    // The three pointers above are only computed; nothing is read through them before these tests.
    if (!inImage(base_ + e->AddressOfFunctions, 4 * e->NumberOfFunctions) ||
        !inImage(base_ + e->AddressOfNames, 4 * e->NumberOfNames) ||
        !inImage(base_ + e->AddressOfNameOrdinals, 2 * e->NumberOfNames))
        return badFile(why.str("has a damaged export directory"));
    // The table stops at kMaxExports entries without an error. readGauge() does not depend on it,
    // as it asks GetProcAddress for the two names it needs.
    for (uint32_t i = 0; i < e->NumberOfFunctions && exportCount_ < kMaxExports; ++i) {
        // An empty slot is a gap in the ordinals. It takes no place in exports_, and the ordinals
        // after it stay right because they come from i.
        if (!functions[i]) continue;
        panel::ExportFacts& x = exports_[exportCount_];
        x.ordinal = e->Base + i;
        x.rva = functions[i];
        x.name = exportNames_[exportCount_];
        exportNames_[exportCount_][0] = 0;
        // names and ordinals run in parallel, and ordinals[n] is an index into functions, not the
        // public ordinal. With Base 1, an entry of 2 names functions[2], whose ordinal is 3. If
        // several names share a function, the last one is kept.
        for (uint32_t n = 0; n < e->NumberOfNames; ++n)
            if (ordinals[n] == i && inImage(base_ + names[n], 1))
                panel::copyText(exportNames_[exportCount_], 64, at<const char>(base_ + names[n]));
        // What the loader's own look-ups find.
        if (exportNames_[exportCount_][0]) {
            const FARPROC p = GetProcAddress(module_, exportNames_[exportCount_]);
            // Stored as an offset from the base, like rva, so the two compare equal wherever the
            // library was loaded. Zero means not found.
            x.byName = p ? addressOf(reinterpret_cast<void*>(p)) - base_ : 0;
        }
        // MAKEINTRESOURCEA passes the number where a name is expected; a zero high word tells
        // GetProcAddress that it is an ordinal.
        const FARPROC q = GetProcAddress(module_, MAKEINTRESOURCEA(x.ordinal));
        x.byOrdinal = q ? addressOf(reinterpret_cast<void*>(q)) - base_ : 0;
        ++exportCount_;
    }
    return true;
}

// Follows one chain: Linkage to the first gauge header, the header to its element list, the first
// entry of that list to the root element. readElement() does the rest.
bool NativeHost::readGauge() {
    Text why;
    linkage_ = addressOf(reinterpret_cast<void*>(GetProcAddress(module_, "Linkage")));
    importTable_ = addressOf(reinterpret_cast<void*>(GetProcAddress(module_, "ImportTable")));
    if (!linkage_) return badFile(why.str("has no export named Linkage, so it is not a gauge library"));
    if (!importTable_) return badFile(why.str("has no export named ImportTable, so it cannot reach the host"));
    if (!inImage(linkage_, L::linkage::size) || !inImage(importTable_, L::importTable::size))
        return badFile(why.str("has its Linkage or ImportTable outside the library"));
    // Only the gauge may be null here, so that the test below can say plainly that none is listed.
    if (!pointer(linkage_ + L::linkage::loadHook, loadHook_, "load hook of Linkage", false) ||
        !pointer(linkage_ + L::linkage::unloadHook, unloadHook_, "unload hook of Linkage", false) ||
        !pointer(linkage_ + L::linkage::gauges, header_, "first gauge of Linkage", true))
        return false;
    if (!header_) return badFile(why.str("lists no gauge in its Linkage"));
    // pointer() has vouched for just four bytes of the header.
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
    // The routine pointers lie one after another from onQuery, in the order of kRoutineNames: i =
    // 2 reads the word at onQuery + 8. None may be null.
    for (int i = 0; i < 7; ++i)
        if (!pointer(header_ + L::gaugeHeader::onQuery + 4 * uint32_t(i), h.routines[i], panel::kRoutineNames[i],
                     false))
            return false;
    size_t n = 0;
    // Goes byte by byte because the name may run up to the edge of the image. It stops at the
    // terminator, at that edge or after 127 characters, which leaves room for the zero.
    for (; n + 1 < sizeof gaugeName_ && inImage(name + n, 1) && at<const char>(name)[n]; ++n)
        gaugeName_[n] = at<const char>(name)[n];
    gaugeName_[n] = 0;
    h.name = gaugeName_;
    if (!pointer(list, root, "root element", false)) return false;
    return readElement(root, 0, -1);
}

// Stores the element, then its children by recursion, so a parent always has a lower index than
// its children. An element listed twice gets two entries.
bool NativeHost::readElement(uint32_t address, int depth, int parent) {
    Text why;
    // Both limits also end a tree that loops back on itself. The root has depth 0, so nine levels
    // are allowed.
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
    // Positions are signed: a raw 0xFFFFFFF6 becomes -10.
    e.x = int32_t(rawX);
    e.y = int32_t(rawY);
    for (uint32_t k = 0; e.failureList && k < L::failureList::words; ++k)
        if (!word(e.failureList + 4 * k, e.failureWords[k], "failure list")) return false;
    uint32_t count = 1;
    if (e.kind == L::element::kindSlider) {
        // The check above covered only the part common to all kinds. The reads below are direct,
        // so the whole slider must be inside first.
        if (!inImage(address, L::slider::size)) return badFile(why.str("has a slider element outside the library"));
        e.varAddress = address + L::slider::verticalVar;
        e.varToken = *at<const uint32_t>(e.varAddress + L::varBinding::token);
        // Copied as bytes, as a double in the library need not be aligned. scaleBits keeps the
        // exact pattern for the report, verticalScale the same value for arithmetic.
        memcpy(&e.scaleBits, at<const void>(address + L::slider::verticalScale), 8);
        memcpy(&e.verticalScale, &e.scaleBits, 8);
        e.horizontalToken = *at<const uint32_t>(address + L::slider::horizontalVar + L::varBinding::token);
        // A zero token leaves the horizontal address and scale at zero.
        if (e.horizontalToken) {
            e.horizontalVarAddress = address + L::slider::horizontalVar;
            memcpy(&e.horizontalScale, at<const void>(address + L::slider::horizontalScale), 8);
        }
    } else if (e.kind == L::element::kindIcon) {
        if (!inImage(address, L::icon::size)) return badFile(why.str("has an icon element outside the library"));
        e.varAddress = address + L::icon::valueVar;
        e.varToken = *at<const uint32_t>(e.varAddress + L::varBinding::token);
        if (!pointer(address + L::icon::valueCallback, e.valueCallback, "value callback", false)) return false;
        e.pictureCount = *at<const uint32_t>(address + L::icon::pictureCount);
        count = e.pictureCount;
        // Refused before the loop below can run on a damaged count.
        if (count == 0 || count > 16) return badFile(why.str("has an icon with ").udec(count).str(" pictures"));
    } else if (e.kind != L::element::kindStaticImage) {
        // A static image needs nothing beyond the common part and keeps the count of one picture.
        return badFile(why.str("has an element of kind ").udec(e.kind).str(", which the host does not draw"));
    }
    // An element's pictures are loaded before its children, which keeps them in one unbroken run.
    // With 3 already loaded, an icon of 4 gets firstPicture 3 and owns indices 3 to 6.
    e.firstPicture = pictureCount_;
    for (uint32_t k = 0; k < count; ++k) {
        if (pictureCount_ == kMaxPictures) return badFile(why.str("has more pictures than the host can hold"));
        if (!loadPicture(e.resourceId + L::icon::pictureStep * k, pictures_[pictureCount_])) return false;
        ++pictureCount_;
        ++e.pictures;
    }
    // e stays valid through the recursion because elements_ is a fixed array that never moves.
    for (uint32_t i = 0; e.nextList; ++i) {
        if (i == 64) return badFile(why.str("has an element list with no null end"));
        uint32_t child = 0;
        if (!pointer(e.nextList + 4 * i, child, "element list entry", true)) return false;
        if (!child) break;
        if (!readElement(child, depth + 1, index)) return false;
    }
    return true;
}

// Fills areas_ afresh from the table at address. The closing entry is stored and counted too: two
// areas and the end give an areaCount_ of 3. After a failure areas_ holds the entries read so far.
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
        // Only an area's handler is checked, and one byte is enough for the start of a routine. A
        // null handler is refused as well.
        if (f.words[0] == L::mouseArea::kindArea && !inImage(f.handler(), 1))
            return badFile(why.str("the mouse area at ").hex(a).str(" has its handler outside the library"));
    }
}

// ---- Facts a case asks for ---------------------------------------------------

bool NativeHost::records(panel::HeaderFacts& h, panel::ElementFacts* out, size_t capacity, size_t& count) {
    // Copies what load() already gathered and touches neither the library nor Windows, so it needs
    // no guarded() around it.
    h = headerFacts_;
    count = 0;
    // The assignment takes only the ElementFacts part of each Element and leaves the host's own
    // fields behind. Elements beyond capacity are dropped without an error.
    for (int i = 0; i < elementCount_ && count < capacity; ++i) out[count++] = elements_[i];
    return true;
}

// The indices must match hostObjectCount(); any index above 1 yields MousePoint. The service table
// is static, so each host reports the same address for it, while the other two belong to this
// host. The sizes are right only as long as these members are arrays and not pointers.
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
