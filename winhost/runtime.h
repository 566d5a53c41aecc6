// The little the Windows host needs instead of a C runtime: console output,
// reading and writing a file, memory. It imports nothing but kernel32, so it
// runs on every Windows from 95 and NT 4.0 on. The text helpers are
// panel/basics/text.h's, the same the bench uses.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/text.h"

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

// The file the host is working on, named by the last-resort report of a fault
// nothing else caught.
void setSubject(const char* path);

}  // namespace rt

int hostMain(int argc, char** argv);
