#include "bench/panel_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace bench {

namespace {

// The reason for a failed call, in the words the Windows host uses too.
bool failed(panel::Text& why) {
    switch (errno) {
        case EACCES:
        case EPERM: why.str("access is denied"); break;
        case ENOSPC: why.str("the disk is full"); break;
        case EEXIST: why.str("the file exists"); break;
        case ENOENT: why.str("there is no such file"); break;
        case EROFS: why.str("the disk is read-only"); break;
        default: why.str(std::strerror(errno));
    }
    return false;
}

// The folder's own entry flushed, so that a new name survives a power cut.
void syncFolderOf(const char* path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

// A panel names its files as Windows finds them: a backslash parts folders,
// and each part of the name is found case aside (`gauges` for Gauges, as the
// simulator finds it); of two alike but for case the first in byte order, as
// fileNamed takes a file. A part that is not there stays as written.
void PanelFiles::join(const char* folder, const char* name, char* out, size_t capacity) {
    std::string joined = folder;
    for (const char* c = name;;) {
        const char* end = c;
        while (*end && *end != '/' && *end != '\\') ++end;
        const std::string part(c, end);
        if (!joined.empty() && joined.back() != '/') joined += '/';
        std::error_code ec;
        std::string found = part;
        if (!part.empty() && part != "." && part != ".." && !joined.empty() &&
            !std::filesystem::exists(std::filesystem::symlink_status(joined + part, ec))) {
            found.clear();
            for (std::filesystem::directory_iterator it(joined, ec), e; !ec && it != e; it.increment(ec)) {
                const std::string entry = it->path().filename().string();
                if (panel::sameFolded(entry.c_str(), part.c_str()) && (found.empty() || entry < found)) found = entry;
            }
            if (found.empty()) found = part;
        }
        joined += found;
        if (!*end) break;
        c = end + 1;
    }
    std::snprintf(out, capacity, "%s", joined.c_str());
}

void PanelFiles::fullPath(const char* path, char* out, size_t capacity) {
    std::error_code ec;
    const std::string whole = std::filesystem::absolute(path, ec).lexically_normal().string();
    std::snprintf(out, capacity, "%s", ec ? path : whole.c_str());
}

bool PanelFiles::sameFile(const char* a, const char* b) {
    struct stat sa {}, sb {};
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

char* PanelFiles::readAll(const char* path, size_t& length, panel::Text& why) {
    const int fd = open(path, O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        failed(why);
        if (fd >= 0) close(fd);
        return nullptr;
    }
    char* data = panel::makeArray<char>(size_t(st.st_size) + 1);
    if (!data) {
        why.str("there is no memory to read it");
        close(fd);
        return nullptr;
    }
    size_t got = 0;
    ssize_t n = 1;
    while (got < size_t(st.st_size) && (n = read(fd, data + got, size_t(st.st_size) - got)) > 0) got += size_t(n);
    if (got != size_t(st.st_size)) {
        if (n < 0)
            failed(why);
        else
            why.str("it ended before its size");
        close(fd);
        panel::releaseMemory(data);
        return nullptr;
    }
    close(fd);
    data[got] = 0;
    length = got;
    return data;
}

bool PanelFiles::readOnly(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && !(st.st_mode & 0222);
}

bool PanelFiles::exists(const char* path) {
    struct stat st {};
    return lstat(path, &st) == 0;
}

// Compared a piece at a time, needing no memory: a save asks this after a
// library may have been copied, where running out would leave it behind.
bool PanelFiles::same(const char* path, const char* bytes, size_t length, bool& equal, panel::Text& why) {
    const int fd = open(path, O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        failed(why);
        if (fd >= 0) close(fd);
        return false;
    }
    const size_t size = size_t(st.st_size);
    equal = size == length;
    char piece[2048];
    size_t got = 0;
    ssize_t n = 1;
    while (got < size && (n = read(fd, piece, std::min(sizeof piece, size - got))) > 0) {
        if (equal) equal = std::memcmp(piece, bytes + got, size_t(n)) == 0;
        got += size_t(n);
    }
    if (got != size) {
        if (n < 0)
            failed(why);
        else
            why.str("it ended before its size");
        close(fd);
        return false;
    }
    close(fd);
    return true;
}

bool PanelFiles::writeNew(const char* path, const char* bytes, size_t length, panel::Text& why) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return failed(why);
    size_t put = 0;
    while (put < length) {
        const ssize_t n = write(fd, bytes + put, length - put);
        if (n <= 0) {
            failed(why);
            close(fd);
            return false;
        }
        put += size_t(n);
    }
    if (fsync(fd) != 0) {
        failed(why);
        close(fd);
        return false;
    }
    return close(fd) == 0 || failed(why);
}

bool PanelFiles::keepAsBackup(const char* path, const char* backup, panel::Text& why) {
    if (link(path, backup) != 0) return failed(why);
    syncFolderOf(backup);
    return true;
}

bool PanelFiles::replace(const char* from, const char* path, panel::Text& why) {
    // The new file keeps the old one's permissions.
    struct stat st {};
    if (stat(path, &st) == 0) chmod(from, st.st_mode & 07777);
    if (rename(from, path) != 0) return failed(why);
    syncFolderOf(path);
    return true;
}

bool PanelFiles::placeNew(const char* from, const char* path, panel::Text& why) {
    if (link(from, path) != 0) return failed(why);
    unlink(from);
    syncFolderOf(path);
    return true;
}

bool PanelFiles::undoBackup(const char*, const char* backup, panel::Text& why) {
    // The file's name still holds the old bytes: only the second name goes.
    return unlink(backup) == 0 || failed(why);
}

bool PanelFiles::remove(const char* path, panel::Text& why) { return unlink(path) == 0 || failed(why); }

}  // namespace bench
