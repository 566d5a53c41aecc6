// The bench's files with one write failing: the Nth call of any of the calls
// that write (counted across them) says "the disk is full" and writes
// nothing, the rest do as the bench does. Tests fail each write of a command
// in turn with it and find the files as they were.
#pragma once

#include "bench/panel_files.h"

namespace testing_support {

class FailingFiles : public bench::PanelFiles {
public:
    explicit FailingFiles(int failing) : failing_(failing) {}
    int calls = 0;
    bool writeNew(const char* path, const char* bytes, size_t length, panel::Text& why) override {
        return fails(why) ? false : PanelFiles::writeNew(path, bytes, length, why);
    }
    bool placeNew(const char* from, const char* path, panel::Text& why) override {
        return fails(why) ? false : PanelFiles::placeNew(from, path, why);
    }
    bool keepAsBackup(const char* path, const char* backup, panel::Text& why) override {
        return fails(why) ? false : PanelFiles::keepAsBackup(path, backup, why);
    }
    bool replace(const char* from, const char* path, panel::Text& why) override {
        return fails(why) ? false : PanelFiles::replace(from, path, why);
    }

private:
    bool fails(panel::Text& why) {
        if (++calls != failing_) return false;
        why.str("the disk is full");
        return true;
    }
    int failing_;
};

}  // namespace testing_support
