// The little the Windows host needs instead of a C runtime: console and file
// output, reading a file, numbers on the command line. It imports nothing but
// kernel32, so it runs on every Windows from 95 and NT 4.0 on.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/text.h"

namespace rt {

void write(bool toError, const char* text, size_t length);
inline void out(const panel::Text& t) {
    write(false, t.c_str(), t.size());
    write(false, "\n", 1);
}
inline void err(const panel::Text& t) {
    write(true, t.c_str(), t.size());
    write(true, "\n", 1);
}

// Reads a whole file into a zero-terminated heap buffer; null when it cannot.
char* readFile(const char* path, size_t* length = nullptr);
bool writeFile(const char* path, const void* data, size_t length);
void* allocate(size_t bytes);  // zeroed
void release(void* p);

size_t length(const char* s);
bool equal(const char* a, const char* b);
void copy(char* to, const char* from, size_t capacity);
bool parseNumber(const char* s, int64_t& value);
// Whether s ends with tail (given in lower case), without regard to case.
bool endsWithFolded(const char* s, const char* tail);  // decimal or 0x hex, 32-bit range

// The file the host is working on, named by the last-resort report of a fault
// nothing else caught.
void setSubject(const char* path);

}  // namespace rt

int hostMain(int argc, char** argv);
