#include "winhost/runtime.h"

#include <windows.h>

#include "panel/run/batch_runner.h"
#include "panel/basics/memory.h"
#include "winhost/checked_call.h"

// The compiler may emit calls to these for copies and clears; there is no C
// runtime to provide them. Written so the optimiser cannot turn them back
// into calls to themselves.
extern "C" {
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void* memcpy(void* to, const void* from, size_t n) {
    auto* d = static_cast<volatile unsigned char*>(to);
    auto* s = static_cast<const unsigned char*>(from);
    while (n--) *d++ = *s++;
    return to;
}
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void* memmove(void* to, const void* from, size_t n) {
    auto* d = static_cast<volatile unsigned char*>(to);
    auto* s = static_cast<const unsigned char*>(from);
    if (d < s)
        while (n--) *d++ = *s++;
    else
        while (n--) d[n] = s[n];
    return to;
}
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void* memset(void* to, int value, size_t n) {
    auto* d = static_cast<volatile unsigned char*>(to);
    while (n--) *d++ = static_cast<unsigned char>(value);
    return to;
}
int memcmp(const void* a, const void* b, size_t n) {
    auto* x = static_cast<const unsigned char*>(a);
    auto* y = static_cast<const unsigned char*>(b);
    for (; n; --n, ++x, ++y)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}
}

namespace rt {

void write(bool toError, const char* text, size_t length) {
    HANDLE h = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (h && h != INVALID_HANDLE_VALUE) WriteFile(h, text, DWORD(length), &written, nullptr);
}

void* allocate(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }
void release(void* p) {
    if (p) HeapFree(GetProcessHeap(), 0, p);
}

char* readFile(const char* path, size_t* length) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    const DWORD size = GetFileSize(h, nullptr);
    char* data = size == INVALID_FILE_SIZE ? nullptr : static_cast<char*>(allocate(size_t(size) + 1));
    DWORD got = 0;
    if (data && (!ReadFile(h, data, size, &got, nullptr) || got != size)) {
        release(data);
        data = nullptr;
    }
    CloseHandle(h);
    if (data && length) *length = size;
    return data;
}

bool writeFile(const char* path, const void* data, size_t length) {
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(h, data, DWORD(length), &written, nullptr) && written == length;
    CloseHandle(h);
    return ok;
}

}  // namespace rt

namespace {
char g_subject[MAX_PATH] = {};
}

void rt::setSubject(const char* path) { panel::copyText(g_subject, sizeof g_subject, path); }

namespace {

// The last resort: whatever escapes every other guard (Windows' own code
// faulting on a damaged file somewhere the host did not foresee) ends the
// program with one sentence and status 2, never a crash or a debugger that
// waits for no one.
void reportUnexpected(uint32_t code, uint32_t address) {
    panel::Text t;
    t.str("gaugehost: ");
    if (g_subject[0]) t.str(g_subject).str(": ");
    rt::err(t.str("the host stopped at an exception it did not expect (").hex(code).str(" at ").hex(address).str(
        "); the file is probably damaged"));
}

LONG WINAPI lastResort(EXCEPTION_POINTERS* e) {
    reportUnexpected(uint32_t(e->ExceptionRecord->ExceptionCode),
                     uint32_t(reinterpret_cast<uintptr_t>(e->ExceptionRecord->ExceptionAddress)));
    TerminateProcess(GetCurrentProcess(), 2);
    return EXCEPTION_EXECUTE_HANDLER;
}

struct Arguments {
    int argc;
    char** argv;
};
uint32_t __stdcall guardedMain(void* a) {
    auto* args = static_cast<Arguments*>(a);
    return uint32_t(hostMain(args->argc, args->argv));
}

// Splits the command line as the C runtime would for the usual cases:
// blanks separate, double quotes group, backslashes are literal (paths).
int splitCommandLine(char* line, char** argv, int capacity) {
    int argc = 0;
    char* p = line;
    while (*p && argc < capacity) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        argv[argc++] = p;
        char* out = p;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '"')
                quoted = !quoted;
            else
                *out++ = *p;
            ++p;
        }
        if (*p) ++p;
        *out = 0;
    }
    return argc;
}

}  // namespace

// The program's entry point: no C runtime runs before it.
extern "C" void __cdecl gaugehostStart() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const char* original = GetCommandLineA();
    char* line = static_cast<char*>(rt::allocate(panel::lengthOf(original) + 1));
    panel::copyText(line, panel::lengthOf(original) + 1, original);
    char* argv[64];
    const int argc = splitCommandLine(line, argv, 64);
    // The watchdog runs before any library is loaded and is stopped once
    // hostMain has freed them all, so the program ends with its own thread.
    SetUnhandledExceptionFilter(&lastResort);
    startWatchdog();
    Arguments arguments = {argc, argv};
    CallFrame frame = {};
    frame.target = uint32_t(reinterpret_cast<uintptr_t>(&guardedMain));
    frame.argc = 1;
    frame.args[0] = uint32_t(reinterpret_cast<uintptr_t>(&arguments));
    frame.controlWord = 0x027F;
    checkedCall(&frame);
    int status = int(frame.eax);
    if (frame.faulted) {
        reportUnexpected(frame.exceptionCode, frame.exceptionAddress);
        status = 2;
    }
    stopWatchdog();
    ExitProcess(UINT(status));
}

// Without a C++ runtime: the heap is the process heap, and a pure virtual
// call (which only a bug could make) ends the program.
void* operator new(size_t bytes) { return rt::allocate(bytes); }
// The shared code's memory (panel/basics/memory.h): the same heap, and null said
// aloud when it runs out.
void* panel::allocateOrNull(size_t bytes) { return rt::allocate(bytes); }
void panel::releaseMemory(void* p) { rt::release(p); }
void operator delete(void* p) noexcept { rt::release(p); }
void operator delete(void* p, size_t) noexcept { rt::release(p); }
void* operator new[](size_t bytes) { return rt::allocate(bytes); }
void operator delete[](void* p) noexcept { rt::release(p); }
void operator delete[](void* p, size_t) noexcept { rt::release(p); }
extern "C" void __cxa_pure_virtual() { ExitProcess(2); }
