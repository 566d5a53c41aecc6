// gaugehost's files, as the panel's shared rules use them: folders listed with
// FindFirstFile, paths joined, and the few calls a safe save is made of
// (panel_save.h), through what Windows 95 and NT 4.0 have. Neither has a call
// that replaces a file in one step (no MoveFileEx, no ReplaceFile), so the
// file moves to its backup's name and the flushed new file moves to the
// file's: at every moment the old bytes are whole under one of the two names.
#pragma once

#include <windows.h>

#include "panel/basics/host_contracts.h"
#include "panel/basics/text.h"

class NativeFiles {
public:
    template <class F>
    void forEachFile(const char* folder, F f) {
        char pattern[MAX_PATH + 4] = {};
        join(folder, "*", pattern, sizeof pattern);
        WIN32_FIND_DATAA d;
        HANDLE h = FindFirstFileA(pattern, &d);
        if (h == INVALID_HANDLE_VALUE) return;
        do {
            if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) f(d.cFileName);
        } while (FindNextFileA(h, &d));
        FindClose(h);
    }
    // Every entry but "." and "..": a folder, or a file with its length
    // (FindFirstFile tells both, so no file is opened to list it).
    template <class F>
    bool forEachEntry(const char* folder, F f) {
        char pattern[MAX_PATH + 4] = {};
        join(folder, "*", pattern, sizeof pattern);
        WIN32_FIND_DATAA d;
        HANDLE h = FindFirstFileA(pattern, &d);
        if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND && isFolder(folder);
        do {
            if (panel::sameText(d.cFileName, ".") || panel::sameText(d.cFileName, "..")) continue;
            panel::FolderEntry e;
            e.name = d.cFileName;
            e.folder = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            e.bytes = e.folder ? 0 : (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
            f(static_cast<const panel::FolderEntry&>(e));
        } while (FindNextFileA(h, &d));
        FindClose(h);
        return true;
    }
    void join(const char* folder, const char* name, char* out, size_t capacity);
    bool isFolder(const char* path);
    // Made whole from the current folder (GetFullPathName).
    void fullPath(const char* path, char* out, size_t capacity);
    // Whether two paths reach one file: the volume's serial number and the
    // file's index (GetFileInformationByHandle, in Windows 95 and NT 4.0),
    // so a second name of the panel (a hard link, a short 8.3 name, another
    // drive letter of one share) is the panel.
    bool sameFile(const char* a, const char* b);

    // The whole file, in a buffer to free with panel::releaseMemory(); null with the reason.
    char* readAll(const char* path, size_t& length, panel::Text& why);

    bool readOnly(const char* path);
    bool exists(const char* path);
    bool same(const char* path, const char* bytes, size_t length, bool& equal, panel::Text& why);
    bool writeNew(const char* path, const char* bytes, size_t length, panel::Text& why);
    bool keepAsBackup(const char* path, const char* backup, panel::Text& why);
    bool replace(const char* from, const char* path, panel::Text& why);
    bool placeNew(const char* from, const char* path, panel::Text& why);
    bool undoBackup(const char* path, const char* backup, panel::Text& why);
    bool remove(const char* path, panel::Text& why);
};
