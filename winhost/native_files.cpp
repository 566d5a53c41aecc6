#include "winhost/native_files.h"

#include "panel/basics/memory.h"
#include "winhost/runtime.h"

namespace {

// The reason for a failed call, in the words the bench uses too.
bool failed(panel::Text& why) {
    const DWORD code = GetLastError();
    switch (code) {
        case ERROR_ACCESS_DENIED: why.str("access is denied"); break;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: why.str("another program holds the file open"); break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: why.str("the disk is full"); break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: why.str("the file exists"); break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: why.str("there is no such file"); break;
        case ERROR_WRITE_PROTECT: why.str("the disk is read-only"); break;
        default: why.str("Windows error ").udec(code);
    }
    return false;
}

}  // namespace

void NativeFiles::join(const char* folder, const char* name, char* out, size_t capacity) {
    panel::Text t;
    t.str(folder);
    if (t.size() && t.c_str()[t.size() - 1] != '\\' && t.c_str()[t.size() - 1] != '/') t.ch('\\');
    panel::copyText(out, capacity, t.str(name).c_str());
}

void NativeFiles::fullPath(const char* path, char* out, size_t capacity) {
    char* filePart = nullptr;
    const DWORD n = GetFullPathNameA(path, DWORD(capacity), out, &filePart);
    if (n == 0 || n >= capacity) panel::copyText(out, capacity, path);
}

namespace {

// The file's identity; false when it cannot be opened. No access is asked
// for, only its information, so a file another program holds open is told
// too; both sharing modes let that program go on writing.
bool fileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE f = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    const bool got = GetFileInformationByHandle(f, &info) != 0;
    CloseHandle(f);
    return got;
}

}  // namespace

bool NativeFiles::sameFile(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION x {}, y {};
    return fileIdentity(a, x) && fileIdentity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

bool NativeFiles::isFolder(const char* path) {
    const DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

char* NativeFiles::readAll(const char* path, size_t& length, panel::Text& why) {
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        failed(why);
        return nullptr;
    }
    const DWORD size = GetFileSize(f, nullptr);
    char* data = size == INVALID_FILE_SIZE ? nullptr : panel::makeArray<char>(size_t(size) + 1);
    DWORD got = 0;
    if (size != INVALID_FILE_SIZE && !data) {
        why.str("there is no memory to read it");
        CloseHandle(f);
        return nullptr;
    }
    if (!data || !ReadFile(f, data, size, &got, nullptr) || got != size) {
        failed(why);
        CloseHandle(f);
        panel::releaseMemory(data);
        return nullptr;
    }
    CloseHandle(f);
    data[got] = 0;
    length = got;
    return data;
}

bool NativeFiles::readOnly(const char* path) {
    const DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

bool NativeFiles::exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Compared a piece at a time, needing no memory: a save asks this after a
// library may have been copied, where running out would leave it behind.
bool NativeFiles::same(const char* path, const char* bytes, size_t length, bool& equal, panel::Text& why) {
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return failed(why);
    const DWORD size = GetFileSize(f, nullptr);
    bool read = size != INVALID_FILE_SIZE;
    equal = read && size == length;
    char piece[2048];
    for (DWORD at = 0; read && at < size;) {
        const DWORD want = size - at < sizeof piece ? size - at : DWORD(sizeof piece);
        DWORD got = 0;
        read = ReadFile(f, piece, want, &got, nullptr) && got == want;
        for (DWORD i = 0; read && equal && i < got; ++i) equal = piece[i] == bytes[at + i];
        at += got;
    }
    if (!read) failed(why);
    CloseHandle(f);
    return read;
}

bool NativeFiles::writeNew(const char* path, const char* bytes, size_t length, panel::Text& why) {
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return failed(why);
    size_t put = 0;
    while (put < length) {
        DWORD written = 0;
        const DWORD chunk = length - put > (1u << 20) ? (1u << 20) : DWORD(length - put);
        if (!WriteFile(f, bytes + put, chunk, &written, nullptr) || written == 0) {
            failed(why);
            CloseHandle(f);
            return false;
        }
        put += written;
    }
    // On the disk before the file takes the old one's name.
    if (!FlushFileBuffers(f)) {
        failed(why);
        CloseHandle(f);
        return false;
    }
    return CloseHandle(f) || failed(why);
}

bool NativeFiles::keepAsBackup(const char* path, const char* backup, panel::Text& why) {
    return MoveFileA(path, backup) || failed(why);
}

bool NativeFiles::replace(const char* from, const char* path, panel::Text& why) {
    return MoveFileA(from, path) || failed(why);
}

bool NativeFiles::placeNew(const char* from, const char* path, panel::Text& why) {
    return MoveFileA(from, path) || failed(why);
}

bool NativeFiles::undoBackup(const char* path, const char* backup, panel::Text& why) {
    return MoveFileA(backup, path) || failed(why);
}

bool NativeFiles::remove(const char* path, panel::Text& why) { return DeleteFileA(path) || failed(why); }
