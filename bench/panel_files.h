// The bench's files, as the panel's shared rules use them: folders listed,
// paths joined, and the few calls a safe save is made of (panel_save.h), on
// POSIX. A backup is a second name of the file's bytes (a hard link), and the
// new file replaces the old in one rename, so the file's name never goes
// missing, not even for a moment.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/basics/text.h"
#include "panel/config/config_lines.h"

namespace bench {

class PanelFiles {
public:
    virtual ~PanelFiles() = default;

    template <class F>
    void forEachFile(const char* folder, F f) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) f(it->path().filename().string().c_str());
    }
    // Every entry, a link followed to what it names: a folder, or a file with
    // its length; a link that leads nowhere (or round in a loop) is a file
    // of no length, which then cannot be read. Pipes, sockets and devices
    // are passed over: reading one could wait for ever.
    template <class F>
    bool forEachEntry(const char* folder, F f) {
        std::error_code ec;
        std::filesystem::directory_iterator it(folder, ec), end;
        if (ec) return false;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code e;
            const std::string name = it->path().filename().string();
            panel::FolderEntry entry;
            entry.name = name.c_str();
            if (it->is_directory(e)) {
                entry.folder = true;
            } else if (it->is_regular_file(e)) {
                const auto bytes = it->file_size(e);
                entry.bytes = e ? 0 : uint64_t(bytes);
            } else if (!it->is_symlink(e)) {
                continue;
            }
            f(static_cast<const panel::FolderEntry&>(entry));
        }
        return !ec;
    }
    void join(const char* folder, const char* name, char* out, size_t capacity);
    // Made whole from the current folder, as the command lines' paths are.
    void fullPath(const char* path, char* out, size_t capacity);
    // Whether two paths reach one file (stat's device and inode, a link
    // followed): a symbolic or hard link to the panel is the panel.
    bool sameFile(const char* a, const char* b);
    bool isFolder(const char* path) {
        std::error_code ec;
        return std::filesystem::is_directory(path, ec);
    }

    // The whole file, in a buffer to free with panel::releaseMemory(); null with the reason.
    char* readAll(const char* path, size_t& length, panel::Text& why);

    // What a save is made of. Virtual so that a test can make any of them fail.
    virtual bool readOnly(const char* path);
    virtual bool exists(const char* path);
    virtual bool same(const char* path, const char* bytes, size_t length, bool& equal, panel::Text& why);
    virtual bool writeNew(const char* path, const char* bytes, size_t length, panel::Text& why);
    virtual bool keepAsBackup(const char* path, const char* backup, panel::Text& why);
    virtual bool replace(const char* from, const char* path, panel::Text& why);
    virtual bool placeNew(const char* from, const char* path, panel::Text& why);
    virtual bool undoBackup(const char* path, const char* backup, panel::Text& why);
    virtual bool remove(const char* path, panel::Text& why);
};

}  // namespace bench
