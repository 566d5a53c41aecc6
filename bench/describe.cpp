/*
 * Builds one JSON document from what the host has parsed out of a library, and can print such a
 * document as indented text. Most facts are copied from the file and the gauge view, but the mouse
 * areas require binding and running Install, so describeLibrary changes the host it is given. The
 * JSON type keeps insertion order, so the order of the assignments is the order of the output in
 * both forms.
 */
#include "bench/describe.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <tuple>

#include "bench/errors.h"
#include "frame/record_layout.h"

namespace bench {

namespace L = layout;

namespace {

std::string versionText(uint32_t ms, uint32_t ls) {
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
           std::to_string(ls & 0xFFFF);
}

// Calls itself for the children, so the JSON nests as the elements do. The fields that belong to
// one kind appear only for that kind; a reader must not expect valueCallback on a slider, for
// example.
Json describeElement(const ElementView& e) {
    Json j;
    j["address"] = hex(e.address);
    j["record"] = e.kindName();
    j["elementKind"] = e.kind;
    j["resourceId"] = hex(e.resourceId);
    j["position"] = {e.x, e.y};
    j["gauge"] = hex(e.gauge);
    j["nextList"] = hex(e.nextList);
    // Null means the element has no failure list; a list that exists but holds no words shows as
    // an empty array.
    j["failureList"] = e.failureList ? Json(e.failureWords) : Json(nullptr);
    j["drawFlags"] = hex(e.drawFlags);
    if (e.kind == L::element::kindStaticImage) j["image"] = hex(e.image);
    if (e.kind == L::element::kindSlider) {
        j["verticalVar"] = {{"token", hex(e.varToken)}};
        j["verticalScale"] = e.verticalScale;
        j["verticalScaleBits"] = hex(e.verticalScaleBits);
    }
    if (e.kind == L::element::kindIcon) {
        j["valueVar"] = {{"token", hex(e.varToken)}};
        j["valueCallback"] = hex(e.valueCallback);
        j["pictureCount"] = e.pictureCount;
    }
    // Started as an explicit array so that an element without pictures shows [] and not null. The
    // same holds for the other lists built here.
    Json pictures = Json::array();
    for (const auto& p : e.pictures)
        pictures.push_back(hex(p.resourceId) + " " + std::to_string(p.width) + "x" + std::to_string(p.height));
    j["pictures"] = pictures;
    Json children = Json::array();
    for (const auto& c : e.children) children.push_back(describeElement(c));
    j["children"] = children;
    return j;
}

Json describeBitmap(const PeFile& file, const BitmapResource& b) {
    const Picture p = decodeDib(b.dib, b.id, file.path);
    int blacks = 0, zeros = 0;
    // The two counts measure different things: blacks counts palette entries that are exactly
    // 0,0,0, while zeros counts pixels whose index is 0, whatever colour that entry has. With
    // black at entries 3 and 5 and pixels 0, 0, 5, 7, both counts are 2, yet only one pixel is
    // black.
    for (const auto& c : p.palette) blacks += c == Rgb{0, 0, 0};
    for (uint8_t px : p.pixels) zeros += px == 0;
    Json j;
    j["id"] = hex(b.id);
    j["language"] = hex(b.language);
    j["size"] = std::to_string(p.width) + "x" + std::to_string(p.height);
    j["format"] = std::string("8-bit, uncompressed, ") + (p.bottomUp ? "bottom-up" : "top-down") + ", " +
                  std::to_string(p.headerSize) + "-byte header";
    j["colorsUsed"] = p.colorsUsed;
    j["blackEntries"] = blacks;
    j["pixelsAtIndex0"] = zeros;
    return j;
}

}  // namespace

// The host must be loaded but need not be bound. A fault while Install runs leaves through an
// exception, and no partial document is returned.
Json describeLibrary(GaugeHost& host) {
    const PeFile& f = host.file();
    const GaugeView& g = host.gauge();
    Json j;
    j["file"] = f.path;
    j["module"] = f.exportModuleName;
    j["loadedAt"] = hex(host.module().base);
    Json exports = Json::array();
    for (const auto& e : f.exports) exports.push_back({{"name", e.name}, {"ordinal", e.ordinal}, {"rva", hex(e.rva)}});
    j["exports"] = exports;
    Json imports = Json::array();
    for (const auto& i : f.imports) imports.push_back(i.library + "!" + i.function);
    j["imports"] = imports;
    Json gauges = Json::array();
    for (uint32_t p : g.gauges) gauges.push_back(hex(p));
    // The closing zero is added here, so the list shows one entry more than g.gauges holds: two
    // gauges give three entries.
    gauges.push_back(hex(0));
    j["Linkage"] = {{"address", hex(g.linkage)},
                    {"moduleId", hex(g.moduleId)},
                    {"loadHook", hex(g.loadHook)},
                    {"unloadHook", hex(g.unloadHook)},
                    {"reserved", {g.linkageReserved[0], g.linkageReserved[1], g.linkageReserved[2]}},
                    {"gauges", gauges}};
    j["ImportTable"] = {{"address", hex(g.importTable)},
                        {"entries", {{hex(g.importId), hex(g.services)}, {hex(g.importEnd[0]), hex(g.importEnd[1])}}}};
    Json header;
    header["address"] = hex(g.header);
    header["headerVersion"] = g.headerVersion;
    header["gaugeName"] = g.gaugeName;
    header["elementList"] = hex(g.elementList);
    // The names and the addresses share one index, so kRoutineNames has to keep the order of
    // g.routines.
    for (int i = 0; i < 7; ++i) header[kRoutineNames[i]] = hex(g.routines[i]);
    header["defaultSize"] = g.defaultSize;
    j["GaugeHeader"] = header;
    j["elementTree"] = describeElement(g.root);

    // The mouse table is reachable only through the install call, so install.
    host.bind();
    // Binding comes first, and the loop below must stay after this call.
    host.run(Routine::Install);
    Json areas = Json::array();
    for (const auto& a : host.mouseTable()) {
        Json m;
        m["kind"] = a.kindName();
        m["box"] = {a.x, a.y, a.width, a.height};
        m["cursor"] = a.cursor;
        m["textId"] = hex(a.textId);
        m["eventMask"] = hex(a.eventMask);
        m["eventId"] = hex(a.eventId);
        m["handler"] = hex(a.handler);
        areas.push_back(m);
    }
    j["mouseAreas"] = areas;

    Json bitmaps = Json::array();
    for (const auto& b : f.bitmaps) bitmaps.push_back(describeBitmap(f, b));
    j["bitmaps"] = bitmaps;
    const VersionInfo& v = f.version;
    if (v.present) {
        Json version;
        version["fileVersion"] = versionText(v.fileVersionMS, v.fileVersionLS);
        version["productVersion"] = versionText(v.productVersionMS, v.productVersionLS);
        version["fileFlagsMask"] = hex(v.fileFlagsMask);
        version["fileFlags"] = hex(v.fileFlags);
        version["fileOS"] = hex(v.fileOS);
        version["fileType"] = v.fileType;
        version["fileSubtype"] = v.fileSubtype;
        version["stringTable"] = v.stringTable;
        version["strings"] = v.strings;
        Json translations = Json::array();
        // The low word is printed first: 0x04E40409 shows 0x409, the language, before 0x4E4, the
        // code page.
        for (uint32_t t : v.translations) translations.push_back(hex(t & 0xFFFF) + " " + hex(t >> 16));
        version["translations"] = translations;
        j["version"] = version;
    } else {
        // The key stays present without a version block, so readers can test it for null.
        j["version"] = nullptr;
    }
    return j;
}

namespace {
// Writes one level and calls itself for the nested ones, two spaces deeper. A plain value, or an
// array of plain values, takes a single line; everything else takes a heading line with its
// content below. So {"a": {"b": [1, 2]}} becomes "a:" followed by an indented "b: 1, 2".
void textOf(const Json& j, const std::string& indent, std::ostringstream& out) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Json& v = it.value();
        // Array items have no key, and asking the iterator for one would throw, so they get a
        // dash.
        const std::string key = j.is_object() ? it.key() : "-";
        // An empty array passes this test too and prints as its key with nothing after it.
        const bool scalarArray =
            v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_primitive(); });
        if (v.is_primitive() || scalarArray) {
            out << indent << key << (j.is_object() ? ": " : " ");
            // Strings are taken out with get because dump would add quotes and escapes.
            if (v.is_string())
                out << v.get<std::string>();
            else if (scalarArray) {
                for (size_t i = 0; i < v.size(); ++i)
                    out << (i ? ", " : "") << (v[i].is_string() ? v[i].get<std::string>() : v[i].dump());
            } else
                out << v.dump();
            out << "\n";
        } else {
            out << indent << key << (j.is_object() ? ":" : "") << "\n";
            textOf(v, indent + "  ", out);
        }
    }
}
}  // namespace

std::string toText(const Json& json) {
    std::ostringstream out;
    textOf(json, "", out);
    return out.str();
}

}  // namespace bench
