// The new-gauge command of both hosts: a description NAME.gauge and its
// pictures made into a gauge library by filling the kit template, which each
// host carries in itself, and written by the saving rules (panel_save.h): a
// library already there is kept as OUT.bakN, one that already holds these
// bytes is left alone. The same description makes the same bytes in both
// hosts.
//
// The host's files are InstallFiles (host_contracts.h).
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/basics/statuses.h"
#include "panel/edit/install_command.h"
#include "panel/edit/panel_save.h"
#include "panel/make/gauge_writer.h"

namespace panel {

struct NewGaugeRequest {
    const char* description = "";  // as the command line names it
    const char* output = nullptr;  // -o, or null: the description's path with .gau for .gauge
    const uint8_t* kit = nullptr;  // the kit template the host carries
    size_t kitLength = 0;
    const char* kitName = "the kit template";
};

// A made library in memory, as the window shows one without writing it.
struct MadeGauge {
    uint8_t* bytes = nullptr;
    size_t length = 0;
    char gaugeName[layout::kit::kNameChars] = {};
    MadeGauge() = default;
    MadeGauge(const MadeGauge&) = delete;
    MadeGauge& operator=(const MadeGauge&) = delete;
    ~MadeGauge() { releaseMemory(bytes); }
};

// Where a made library goes: -o, else the description's path with .gau.
inline void madeGaugePath(const NewGaugeRequest& r, char* out, size_t capacity) {
    if (r.output) return copyText(out, capacity, r.output);
    Text t;
    const size_t n = lengthOf(r.description);
    const size_t stem = endsWithFolded(r.description, ".gauge") ? n - 6 : n;
    t.str(r.description, stem).str(".gau");
    copyText(out, capacity, t.c_str());
}

namespace gaugekit {

// The description's pictures, read beside it and judged, held until the library is made.
template <InstallFiles Files>
struct PictureFiles {
    Files& files;
    char* held[1 + K::kMaxElements * K::kMaxPictures] = {};
    int count = 0;
    explicit PictureFiles(Files& f) : files(f) {}
    PictureFiles(const PictureFiles&) = delete;
    PictureFiles& operator=(const PictureFiles&) = delete;
    ~PictureFiles() {
        for (int i = 0; i < count; ++i) releaseMemory(held[i]);
    }

    bool read(const char* path, const char* folder, const PictureName& name, Dib& dib, Text& why) {
        char file[kMaxPathChars] = {}, joined[kJoinedPathChars] = {};
        copyText(file, name.file.n + 1 < sizeof file ? name.file.n + 1 : sizeof file, name.file.p);
        files.join(folder, file, joined, sizeof joined);
        size_t length = 0;
        Text cause;
        char* bytes = files.readAll(joined, length, cause);
        if (!bytes) {
            why.clear();
            why.str(path).str(", line ").dec(name.line).str(": the picture ").str(file).str(" cannot be read (");
            why.str(cause.c_str()).ch(')');
            return false;
        }
        held[count++] = bytes;
        return judgePicture(path, name, reinterpret_cast<const uint8_t*>(bytes), length, dib, why);
    }
};

}  // namespace gaugekit

// The library a description makes, in memory: false with the sentence.
template <InstallFiles Files>
bool makeGauge(Files& files, const NewGaugeRequest& r, const char* moduleName, MadeGauge& made, Text& error) {
    size_t length = 0;
    Text why;
    OwnedArray<char> text(files.readAll(r.description, length, why));
    if (!text) {
        error.str(r.description).str(": cannot be read (").str(why.c_str()).ch(')');
        return false;
    }
    Owned<gaugekit::GaugeDescription> d(panel::make<gaugekit::GaugeDescription>());
    Owned<gaugekit::GaugePictures> pictures(panel::make<gaugekit::GaugePictures>());
    Owned<gaugekit::PictureFiles<Files>> read(panel::make<gaugekit::PictureFiles<Files>>(files));
    if (!d || !pictures || !read) {
        error.str(r.description).str(": there is no memory to read it");
        return false;
    }
    const char* name = baseNameOf(r.description);
    if (!gaugekit::readGaugeDescription(name, text.get(), length, *d, error)) return false;
    // The pictures are named from the description's folder.
    char folder[kMaxPathChars] = {};
    size_t prefix = size_t(name - r.description);
    if (prefix > 1) --prefix;  // without the separator, but "/" stays the root
    copyText(folder, prefix + 1 < sizeof folder ? prefix + 1 : sizeof folder, r.description);
    if (!*folder) copyText(folder, sizeof folder, ".");
    if (!read->read(name, folder, d->background, pictures->background, error)) return false;
    for (uint32_t i = 0; i < d->elementCount; ++i)
        for (uint32_t k = 0; k < d->elements[i].pictureCount; ++k)
            if (!read->read(name, folder, d->elements[i].pictures[k], pictures->elements[i][k], error)) return false;
    if (!gaugekit::checkAgainstPictures(name, *d, *pictures, error)) return false;
    if (!gaugekit::writeGauge(r.kit, r.kitLength, r.kitName, *d, *pictures, moduleName, made.bytes, made.length, error))
        return false;
    copyText(made.gaugeName, d->name.n + 1 < sizeof made.gaugeName ? d->name.n + 1 : sizeof made.gaugeName, d->name.p);
    return true;
}

// new-gauge: the library made and written; its path in `written`.
template <InstallFiles Files, Lines Out>
int runNewGauge(Files& files, Out& out, const NewGaugeRequest& r, char* written, size_t writtenCapacity, Text& error) {
    char path[kMaxPathChars] = {};
    madeGaugePath(r, path, sizeof path);
    copyText(written, writtenCapacity, path);
    if (!endsWithFolded(path, ".gau")) {
        error.str(path).str(": a gauge library's name ends in .gau; nothing written");
        return kUnusableFile;
    }
    MadeGauge made;
    if (!makeGauge(files, r, baseNameOf(path), made, error)) {
        error.str("; nothing written");
        return kUnusableFile;
    }
    const char* bytes = reinterpret_cast<const char*>(made.bytes);
    Text t, why;
    if (files.exists(path)) {
        bool equal = false;
        if (files.same(path, bytes, made.length, equal, why) && equal) {
            t.str(path).str(" already holds gauge ").str(made.gaugeName).str(" as made; nothing written");
            out.line(t);
            return kDone;
        }
        size_t oldLength = 0;
        OwnedArray<char> old(files.readAll(path, oldLength, why));
        if (!old) {
            error.str(path).str(": cannot be read before it is replaced (").str(why.c_str()).str("); nothing written");
            return kUnusableFile;
        }
        SaveName backup;
        if (!saveReplacing(files, path, old.get(), oldLength, bytes, made.length, backup, error)) return kUnusableFile;
        t.str("kept the library as it was as ").str(backup.name());
        out.line(t);
        t.clear();
    } else if (!saveNew(files, path, bytes, made.length, error)) {
        return kUnusableFile;
    }
    t.str("wrote ").str(path).str(": gauge ").str(made.gaugeName).str(", ").udec(made.length).str(" bytes");
    // A library named otherwise than its gauge is found only by FILE!GAUGE:
    // said here, before a line giving the name alone leaves the gauge out.
    const char* fileName = baseNameOf(path);
    if (!nameAloneFinds(fileName, made.gaugeName)) {
        t.str("; a gauge line names it ").str(fileName, lengthOf(fileName) - 4).ch('!').str(made.gaugeName);
        t.str(", as the gauge's name alone looks for ").str(made.gaugeName);
        if (!endsWithFolded(made.gaugeName, ".gau")) t.str(".gau");
    }
    out.line(t);
    return kDone;
}

}  // namespace panel
