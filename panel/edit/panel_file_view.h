// The panel's files as every lookup of them sees them, in three layers: the
// host's files; over them the libraries already read (a shelf of them, as
// the gauges listing and the gallery keep, so no folder is listed nor library
// read again); over both the pending copies (pending_copies.h) seen where
// they will be copied, under the names they will have there, their bytes
// still read from where they are. The panel runner, the gauge lookup, check
// of the panel as edited, the gauges listing, the gallery and an import's
// clash warnings all read through it, so that each shows the panel as it
// will be once saved.
//
// The shelf is handed over by the caller (the gauges listing's GaugeShelf of
// panel/check/, above this folder): anything with holdsFolder, listFolder and
// namesOf as NoShelf has them.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/config/gauge_lookup.h"
#include "panel/edit/pending_copies.h"
#include "panel/still/gauge_name.h"

namespace panel {

// No libraries read yet: every question goes to the host.
struct NoShelf {
    bool holdsFolder(const char*) const { return false; }
    template <class F>
    bool listFolder(const char*, F) const { return false; }
    // 1 the names as read, 0 no gauge library, -1 not read here: ask the host.
    int namesOf(const char*, GaugeNames&) const { return -1; }
};

template <class Host, class Shelf = NoShelf>
    requires JoinPaths<Host>
class PanelFileView {
public:
    explicit PanelFileView(Host& host, const PendingCopies* pending = nullptr, const Shelf* shelf = nullptr)
        : host_(host), pending_(pending), shelf_(shelf) {}

    // A library's gauges read from its bytes, as the hosts read them, and
    // not asked of the host: a library that cannot be read is kept
    // (failure()), so that an import can be refused with it.
    void readNamesFromBytes() { fromBytes_ = true; }
    // The first library that could not be read so, or "".
    const Text& failure() const { return failure_; }

    void join(const char* folder, const char* name, char* out, size_t capacity) {
        if (const PendingCopy* c = shown(folder, name))
            copyText(out, capacity, c->from);
        else
            host_.join(folder, name, out, capacity);
    }
    bool isFolder(const char* path)
        requires FolderFiles<Host>
    {
        return (shelf_ && shelf_->holdsFolder(path)) || host_.isFolder(path);
    }
    template <class F>
    void forEachFile(const char* folder, F f)
        requires FolderFiles<Host> || LookupFiles<Host>
    {
        if (!shelf_ || !shelf_->listFolder(folder, f)) host_.forEachFile(folder, f);
        for (int i = 0; pending_ && i < pending_->count(); ++i)
            if (isShown(pending_->at(i)) && sameText(pending_->at(i).folder, folder)) f(pending_->at(i).name);
    }
    bool gaugeNames(const char* path, GaugeNames& names) {
        if (shelf_)
            if (const int read = shelf_->namesOf(path, names); read >= 0) return read > 0;
        if constexpr (LookupFiles<Host>)
            if (!fromBytes_) return host_.gaugeNames(path, names);
        if constexpr (ReadFiles<Host>) {
            names = GaugeNames{};
            size_t size = 0;
            Text why;
            OwnedArray<char> bytes(host_.readAll(path, size, why));
            if (!bytes) {
                if (failure_.size() == 0) failure_.str(path).str(": cannot be read (").str(why.c_str()).ch(')');
                return false;
            }
            return gaugeNamesInFile(reinterpret_cast<const uint8_t*>(bytes.get()), size, names);
        }
        return false;
    }
    char* readAll(const char* path, size_t& length, Text& why)
        requires ReadFiles<Host>
    {
        return host_.readAll(path, length, why);
    }

private:
    // A pending copy is seen in its folder when its step is in effect and
    // the folder lacks it (one of the same bytes is there already).
    bool isShown(const PendingCopy& c) const { return pending_->counts(c) && c.fate != PendingCopy::Fate::Same; }
    const PendingCopy* shown(const char* folder, const char* name) const {
        for (int i = 0; pending_ && i < pending_->count(); ++i) {
            const PendingCopy& c = pending_->at(i);
            if (isShown(c) && sameText(c.folder, folder) && sameFolded(c.name, name)) return &c;
        }
        return nullptr;
    }

    Host& host_;
    const PendingCopies* pending_;
    const Shelf* shelf_;
    bool fromBytes_ = false;
    Text failure_;
};

}  // namespace panel
