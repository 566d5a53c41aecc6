// Libraries added to a panel in the window but not yet copied: the window
// shows the panel as it will be once they are, so a staged library is seen
// in the folder it will be copied into, under the file name it will have
// there, while its bytes are still read from where the builder found it.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/config/gauge_lookup.h"

namespace panel {

struct StagedLibrary {
    char path[kJoinedPathChars] = {};      // where it is now, absolute
    char fileName[kMaxPathChars] = {};  // the name it keeps in the folder
    char reference[kReferenceChars] = {};  // as the add's line names it
};

struct StagedLibraries {
    static constexpr int kMax = 16;
    char folder[kJoinedPathChars] = {};  // where they will be copied: the folder searched first
    StagedLibrary at[kMax];
    int count = 0;

    const StagedLibrary* named(const char* fileName) const {
        for (int i = 0; i < count; ++i)
            if (sameFolded(at[i].fileName, fileName)) return &at[i];
        return nullptr;
    }
};

// The host's files with the staged libraries in their folder, for the lookup.
template <LookupFiles Files>
class WithStaged {
public:
    WithStaged(Files& files, const StagedLibraries* staged) : files_(files), staged_(staged) {}

    template <class F>
    void forEachFile(const char* folder, F f) {
        files_.forEachFile(folder, f);
        if (inFolder(folder))
            for (int i = 0; i < staged_->count; ++i) f(staged_->at[i].fileName);
    }
    void join(const char* folder, const char* name, char* out, size_t capacity) {
        const StagedLibrary* s = inFolder(folder) ? staged_->named(name) : nullptr;
        if (s)
            copyText(out, capacity, s->path);
        else
            files_.join(folder, name, out, capacity);
    }
    bool gaugeNames(const char* path, GaugeNames& names) { return files_.gaugeNames(path, names); }
    // A window's picture is found through the same view (backgroundPath), which tells folders too.
    bool isFolder(const char* path)
        requires FolderFiles<Files>
    {
        return files_.isFolder(path);
    }

private:
    bool inFolder(const char* folder) const { return staged_ && staged_->count && sameText(folder, staged_->folder); }

    Files& files_;
    const StagedLibraries* staged_;
};

}  // namespace panel
