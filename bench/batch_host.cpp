/*
 * Answers a batch runner's questions about one gauge library at a time: load builds a fresh
 * GaugeHost, and the later calls read its parsed records or run its code. Work that may throw goes
 * through guarded, which turns an exception into a false result and a stored message. The calls
 * version and records, and the accessors ending in At, use host_ without that guard, so they need
 * a successful load first. draw also leaves its pixels in members, where pixels() finds them.
 */
#include "bench/batch_host.h"

#include <functional>

#include "bench/errors.h"
#include "frame/record_layout.h"

namespace bench {

namespace L = layout;

// The bench's second base, for a library asked to load away from its preferred one.
constexpr uint32_t kRebasedBase = 0x10000000;

// faulted_ is cleared on entry, so it describes the latest guarded call alone. error_ is not
// cleared, so its text means something only after a false result.
template <class F>
bool BatchHost::guarded(F&& f) {
    faulted_ = false;
    try {
        f();
        return true;
    } catch (const BadFile& e) {
        error_ = e.what();
    } catch (const GaugeFault& e) {
        // Only this branch sets faulted_, which lets a caller tell misbehaving gauge code from an
        // unusable file. The std::exception branch has to come last, because both bench errors
        // derive from it.
        error_ = e.what();
        faulted_ = true;
    } catch (const std::exception& e) {
        error_ = e.what();
    }
    return false;
}

bool BatchHost::load(const panel::Case& c) {
    return guarded([&] {
        // The old host goes before the new one is built, so a failed load leaves host_ null rather
        // than pointing at the previous library.
        host_.reset();
        HostOptions o;
        // A mode that is neither At nor Rebased leaves the base as HostOptions sets it.
        if (c.mode == panel::LoadMode::At) o.base = c.base;
        if (c.mode == panel::LoadMode::Rebased) o.base = kRebasedBase;
        host_ = std::make_unique<GaugeHost>(c.path, o);
    });
}

panel::ExportFacts BatchHost::exportAt(size_t i) const {
    // The index is not checked; it must be below exportCount().
    const PeExport& e = host_->file().exports[i];
    // The export directory is the loader's only source for both look-ups.
    return {e.ordinal, e.name.c_str(), e.rva, e.rva, e.rva};
}

namespace {
// The hash runs over the colours in pixel order, red, green, blue, so it ignores how a palette was
// arranged. Changing the order of the three adds changes the values that stored results are
// compared with.
panel::PictureFacts facts(const Image& image, uint32_t id) {
    panel::Fnv1a h;
    for (const Rgb& px : image.pixels) {
        h.add(px.r);
        h.add(px.g);
        h.add(px.b);
    }
    return {id, image.width, image.height, h.value};
}
}  // namespace

bool BatchHost::bitmaps(panel::PictureFacts* out, size_t capacity, size_t& count) {
    return guarded([&] {
        // Zeroed first and raised per finished picture, so when a decode throws, count still tells
        // how many entries of out are filled.
        count = 0;
        for (const auto& b : host_->file().bitmaps) {
            // A full buffer ends the list quietly: with capacity 4 and six bitmaps, the first four
            // are reported and the call succeeds.
            if (count == capacity) break;
            const Picture p = decodeDib(b.dib, b.id, host_->file().path);
            Image image(p.width, p.height);
            blit(image, p, 0, 0, false);
            out[count++] = facts(image, b.id);
        }
    });
}

bool BatchHost::version(panel::VersionFacts& v) {
    const VersionInfo& info = host_->file().version;
    v.present = info.present;
    v.fileVersionMS = info.fileVersionMS;
    v.fileVersionLS = info.fileVersionLS;
    v.productVersionMS = info.productVersionMS;
    v.productVersionLS = info.productVersionLS;
    v.fileFlagsMask = info.fileFlagsMask;
    v.fileFlags = info.fileFlags;
    v.fileOS = info.fileOS;
    v.fileType = info.fileType;
    v.fileSubtype = info.fileSubtype;
    v.translation = info.translations.empty() ? 0 : info.translations.front();
    // The strings come out in the order of kVersionStringNames, not of the file. Names the file
    // lacks are skipped, as are those found once kMaxStrings is reached. v.strings is the running
    // index and is not reset here, so the caller passes a fresh v.
    for (const char* name : panel::kVersionStringNames) {
        auto it = info.strings.find(name);
        if (it == info.strings.end() || v.strings == panel::VersionFacts::kMaxStrings) continue;
        v.names[v.strings] = name;
        v.values[v.strings++] = it->second.c_str();
    }
    return true;
}

bool BatchHost::records(panel::HeaderFacts& h, panel::ElementFacts* out, size_t capacity, size_t& count) {
    const GaugeView& g = host_->gauge();
    h.address = g.header;
    h.headerVersion = g.headerVersion;
    h.elementList = g.elementList;
    h.defaultSize = g.defaultSize;
    h.name = g.gaugeName.c_str();
    for (int i = 0; i < 7; ++i) h.routines[i] = g.routines[i];
    count = 0;
    // A parent is written before its children, and the depth lets the reader rebuild the tree:
    // depths 0, 1, 2, 1 mean a root with two children, the first of which has a child of its own.
    // It is a std::function because the lambda calls itself.
    std::function<void(const ElementView&, int)> walk = [&](const ElementView& e, int depth) {
        if (count == capacity) return;
        panel::ElementFacts& f = out[count++];
        f.depth = depth;
        f.address = e.address;
        f.kind = e.kind;
        f.resourceId = e.resourceId;
        f.x = e.x;
        f.y = e.y;
        f.gauge = e.gauge;
        f.nextList = e.nextList;
        f.failureList = e.failureList;
        f.drawFlags = e.drawFlags;
        // Bounded by both lengths; an element with fewer words leaves the remaining slots of f as
        // they were.
        for (size_t k = 0; k < e.failureWords.size() && k < L::failureList::words; ++k)
            f.failureWords[k] = e.failureWords[k];
        f.varToken = e.varToken;
        f.horizontalToken = e.horizontalToken;
        f.scaleBits = e.verticalScaleBits;
        f.valueCallback = e.valueCallback;
        f.pictureCount = e.pictureCount;
        for (const auto& c : e.children) walk(c, depth + 1);
    };
    walk(g.root, 0);
    return true;
}

bool BatchHost::dllMain(uint32_t reason) {
    return guarded([&] { host_->dllMain(reason); });
}

bool BatchHost::moduleHook(bool load) {
    return guarded([&] { host_->moduleHook(load); });
}

bool BatchHost::run(panel::Routine r, uint32_t argument) {
    return guarded([&] { host_->run(r, argument); });
}

panel::AreaFacts BatchHost::areaAt(size_t i) const {
    const MouseAreaView& a = host_->mouseTable()[i];
    panel::AreaFacts f;
    f.address = a.address;
    // The casts keep the bit pattern of signed fields, so an x of -5 becomes 0xFFFFFFFB. The order
    // here fixes the meaning of each slot in AreaFacts::words, and the copy loop's 11 must match
    // the number of entries.
    const uint32_t words[] = {a.kind,
                              uint32_t(a.x),
                              uint32_t(a.y),
                              uint32_t(a.width),
                              uint32_t(a.height),
                              uint32_t(a.cursor),
                              a.textId,
                              a.eventMask,
                              a.eventId,
                              a.handler,
                              a.last};
    for (size_t k = 0; k < 11; ++k) f.words[k] = words[k];
    return f;
}

bool BatchHost::callHandler(size_t index, int32_t x, int32_t y, uint32_t flags, uint16_t cw, int32_t& result) {
    return guarded([&] {
        CallOptions o;
        o.controlWord = cw;
        // at() throws on a bad index, which guarded reports as a failure without setting faulted_.
        // On any failure result keeps its old value.
        result = int32_t(host_->callHandler(host_->mouseTable().at(index).handler, x, y, flags, o).eax);
    });
}

bool BatchHost::callCallback(int32_t value, uint16_t cw, double& result) {
    return guarded([&] {
        const ElementView* icon = nullptr;
        // The first icon in parent-before-child order wins; the walk goes on after the find, but
        // the test on icon keeps later ones from replacing it.
        std::function<void(const ElementView&)> find = [&](const ElementView& e) {
            if (!icon && e.kind == L::element::kindIcon) icon = &e;
            for (const auto& c : e.children) find(c);
        };
        find(host_->gauge().root);
        if (!icon) throw GaugeFault("the gauge has no icon, so it has no value callback");
        // The callback is handed the variable's address, not the value, so the value must be set
        // and the bindings refreshed before the call.
        host_->simulation().set(icon->varToken, value);
        host_->refreshBindings();
        CallOptions o;
        o.controlWord = cw;
        result = host_->callValueCallback(icon->valueCallback, icon->varAddress, o).st0;
    });
}

bool BatchHost::draw(panel::PictureFacts& p, const char* saveAs) {
    return guarded([&] {
        const Image image = host_->draw();
        // The id is 0 because a composed drawing is no resource of the file.
        p = facts(image, 0);
        lastWidth_ = image.width;
        lastHeight_ = image.height;
        lastPixels_.resize(image.pixels.size());
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const Rgb& px = image.pixels[i];
            // Packed as 0x00RRGGBB: red 0x12, green 0x34, blue 0x56 give 0x00123456.
            lastPixels_[i] = uint32_t(px.r) << 16 | uint32_t(px.g) << 8 | px.b;
        }
        // Done last, so the pixels and facts are already stored if writing the file throws.
        if (saveAs && !outDir_.empty()) writePng(image, outDir_ + "/" + saveAs + ".png");
    });
}

panel::CallFacts BatchHost::callAt(size_t i) const {
    const ServiceCall& c = host_->calls[i];
    panel::CallFacts f;
    f.caller = c.caller.c_str();
    f.service = c.service.c_str();
    // At most three arguments are passed on, and argCount is the capped number: a call with five
    // reports 3.
    f.argCount = uint32_t(std::min<size_t>(c.args.size(), 3));
    for (uint32_t k = 0; k < f.argCount; ++k) f.args[k] = c.args[k];
    return f;
}

panel::CommandFacts BatchHost::commandAt(size_t i) const {
    const SentCommand& c = host_->commands[i];
    return {c.eventId, c.value, c.known};
}

// The sizes are in bytes, four for each service slot. Index 2 falls to the default branch, so the
// cases must stay in step with hostObjectCount().
panel::HostObject BatchHost::hostObjectAt(size_t i) const {
    switch (i) {
        case 0:
            return {host_->serviceTable(), 4 * GaugeHost::kServiceSlots, "HostServices"};
        case 1:
            return {host_->imageInfo(), 16, "ImageInfo"};
        default:
            return {host_->mousePoint, L::mousePoint::size, "MousePoint"};
    }
}

}  // namespace bench
