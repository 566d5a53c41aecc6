#include "winhost/checked_call.h"

#include <windows.h>

using panel::Text;

extern "C" void checkedCallRecover();
extern "C" CallFrame* volatile currentCallFrame;  // the call the thunk is in

// The registration record the thunk pushes: next, handler, frame, thunk EBP.
struct Registration {
    Registration* next;
    void* handler;
    CallFrame* frame;
    uint32_t ebp;
};

// Any exception inside a checked call ends the call: its code and address are
// kept in the frame and execution resumes at the thunk's recovery path with
// the stack as the thunk left it before pushing the arguments.
extern "C" EXCEPTION_DISPOSITION __cdecl checkedCallHandler(EXCEPTION_RECORD* record, void* establisher,
                                                            CONTEXT* context, void*) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    Registration* r = static_cast<Registration*>(establisher);
    CallFrame* f = r->frame;
    f->exceptionCode = record->ExceptionCode;
    f->exceptionAddress = uint32_t(reinterpret_cast<uintptr_t>(record->ExceptionAddress));
    f->exceptionInfo[0] = record->NumberParameters > 0 ? uint32_t(record->ExceptionInformation[0]) : 0;
    f->exceptionInfo[1] = record->NumberParameters > 1 ? uint32_t(record->ExceptionInformation[1]) : 0;
    context->Esp = DWORD(reinterpret_cast<uintptr_t>(r));
    context->Ebp = r->ebp;
    context->Eip = DWORD(reinterpret_cast<uintptr_t>(&checkedCallRecover));
    context->EFlags &= ~0x400u;  // the direction flag
    return ExceptionContinueExecution;
}

namespace {

// The watchdog: one thread, started before any library is loaded and stopped
// after the last one is freed, so that no library ever sees it attach or
// detach, and the program ends with its own thread alone. Exiting while a
// thread of ours was still starting up is what made gaugehost die now and
// then after its answer under Wine.
volatile LONG g_callStarted = 0;  // GetTickCount() | 1 while a call runs, else 0
volatile LONG g_cpuStarted = -1;  // the caller's processor time then, in ms; -1 where Windows cannot tell
volatile LONG g_interruptedAt = 0, g_interruptedBase = 0, g_interruptions = 0;
// The readings the watchdog stopped the call on: the processor time it had
// used (-1 where Windows cannot tell) and the time on the wall, in ms, and
// whether the thread was inside Windows' own code.
volatile LONG g_stoppedCpu = -1, g_stoppedWall = 0, g_stoppedInWindows = 0;
HANDLE g_caller = nullptr, g_thread = nullptr, g_running = nullptr, g_stop = nullptr;

extern "C" void __cdecl raiseRunaway() { RaiseException(kRunaway, 0, 0, nullptr); }

// The processor time a thread has used, in ms. A busy machine (or an emulated
// PC beside a build) stretches the clock on the wall but not this, so a
// well-behaved gauge is never stopped because the machine was slow. Windows
// 95 cannot tell (GetThreadTimes fails there): the clock on the wall decides.
// Found at run time: whether Windows 95's kernel32 exports it at all is not
// something to bet the program's start on.
using ThreadTimes = BOOL(WINAPI*)(HANDLE, FILETIME*, FILETIME*, FILETIME*, FILETIME*);
ThreadTimes threadTimes() {
    static ThreadTimes f = reinterpret_cast<ThreadTimes>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetThreadTimes")));
    return f;
}

bool processorTime(HANDLE thread, LONG& ms) {
    FILETIME created, exited, kernel, user;
    const ThreadTimes get = threadTimes();
    if (!get || !get(thread, &created, &exited, &kernel, &user)) return false;
    const uint64_t hundreds = (uint64_t(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
                              (uint64_t(user.dwHighDateTime) << 32 | user.dwLowDateTime);
    ms = LONG(uint32_t(hundreds / 10000));
    return true;
}

// Windows' own modules: every image mapped before the first library is
// loaded, our program aside. In an emulated PC on a busy machine the guest
// charges the time its processor was taken away to whichever thread it
// found running, so a loader inside its own code for a library's entry
// point can seem to have run for seconds; time spent there is not the
// library's. Found once, by walking the address space (no loader lock is
// taken: the watchdog must never wait for a loader a runaway holds).
constexpr int kMaxSystemImages = 96;
uintptr_t g_systemImages[kMaxSystemImages] = {};
int g_systemImageCount = 0;

void findSystemImages() {
    const uintptr_t own = reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr));
    MEMORY_BASIC_INFORMATION m = {};
    for (uintptr_t at = 0x10000; at < 0x80000000u && VirtualQuery(reinterpret_cast<void*>(at), &m, sizeof m);) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(m.AllocationBase);
        if (m.Type == MEM_IMAGE && base != own && g_systemImageCount < kMaxSystemImages &&
            (g_systemImageCount == 0 || g_systemImages[g_systemImageCount - 1] != base))
            g_systemImages[g_systemImageCount++] = base;
        const uintptr_t next = reinterpret_cast<uintptr_t>(m.BaseAddress) + m.RegionSize;
        if (next <= at) break;
        at = next;
    }
}

bool inWindows(DWORD eip) {
    MEMORY_BASIC_INFORMATION m = {};
    if (!VirtualQuery(reinterpret_cast<void*>(uintptr_t(eip)), &m, sizeof m) || m.Type != MEM_IMAGE) return false;
    for (int i = 0; i < g_systemImageCount; ++i)
        if (g_systemImages[i] == reinterpret_cast<uintptr_t>(m.AllocationBase)) return true;
    return false;
}

// Whether the call that started at `started` has run too long: 5 s of the
// processor's time, or, where Windows cannot tell that, on the wall; and a
// call that waits without running (a deadlock) after kStuckMilliseconds.
bool tooLong(LONG started, LONG& cpuNow) {
    const DWORD wall = GetTickCount() - DWORD(started);
    const LONG cpuStarted = g_cpuStarted;
    if (cpuStarted < 0 || !processorTime(g_caller, cpuNow)) {
        cpuNow = -1;
        return wall >= kRunawayMilliseconds;
    }
    // Both clocks, read through the same handle: a routine cannot have run
    // 5 s in less than 5 s, so a reading that says so is not believed, and a
    // reading that went back is taken as the new start.
    const LONG used = cpuNow - cpuStarted;
    if (used < 0) {
        g_cpuStarted = cpuNow;
        return wall >= kStuckMilliseconds;
    }
    return (DWORD(used) >= kRunawayMilliseconds && wall >= kRunawayMilliseconds) || wall >= kStuckMilliseconds;
}

// Moves the caller to code that raises, when it is still inside the checked
// call whose handler will catch it: its stack below the thunk's registration
// record. Just after the call returned there is nothing to stop.
void interrupt(LONG started, LONG cpuNow) {
    SuspendThread(g_caller);
    CONTEXT c = {};
    c.ContextFlags = CONTEXT_CONTROL;
    const CallFrame* frame = currentCallFrame;
    const bool stuck = GetTickCount() - DWORD(started) >= kStuckMilliseconds;
    // Inside the call: below the registration record (a damaged routine may
    // have moved its stack pointer up into the red zone); and inside
    // Windows' own code only once it is stuck.
    if (g_callStarted == started && frame && GetThreadContext(g_caller, &c) && c.Esp < frame->savedEsp + kRedZone &&
        (stuck || !inWindows(c.Eip))) {
        // The caller is suspended: nothing else writes these now.
        if (g_interruptions == 0) {
            g_interruptedAt = LONG(c.Eip);
            g_stoppedCpu = cpuNow >= 0 && g_cpuStarted >= 0 ? cpuNow - g_cpuStarted : -1;
            g_stoppedWall = LONG(GetTickCount() - DWORD(started));
            g_stoppedInWindows = inWindows(c.Eip) ? 1 : 0;
            // The library it ran in, found now: a loader may unload it before the report.
            MEMORY_BASIC_INFORMATION m = {};
            const bool image = VirtualQuery(reinterpret_cast<void*>(uintptr_t(c.Eip)), &m, sizeof m) &&
                               m.Type == MEM_IMAGE && m.AllocationBase != GetModuleHandleA(nullptr);
            g_interruptedBase = image ? LONG(reinterpret_cast<uintptr_t>(m.AllocationBase)) : 0;
        }
        g_interruptions = g_interruptions + 1;
        c.Eip = DWORD(reinterpret_cast<uintptr_t>(&raiseRunaway));
        // Raising needs stack below the record, whatever the routine did to ESP.
        if (c.Esp > frame->savedEsp) c.Esp = frame->savedEsp;
        c.EFlags &= ~0x400u;  // the host's code runs with the direction flag clear
        SetThreadContext(g_caller, &c);
        // Armed again: code that catches the exception and loops on (a loader
        // calling the entry point once more to detach) is stopped as well,
        // after a second, since the call has had its time already.
        if (cpuNow >= 0) {
            g_cpuStarted = cpuNow - LONG(kRunawayMilliseconds - 1000);
            g_callStarted = LONG((GetTickCount() - (kStuckMilliseconds - 1000)) | 1);
        } else {
            g_callStarted = LONG((GetTickCount() - (kRunawayMilliseconds - 1000)) | 1);
        }
    }
    ResumeThread(g_caller);
}

DWORD WINAPI watchdog(void*) {
    SetEvent(g_running);
    while (WaitForSingleObject(g_stop, 100) == WAIT_TIMEOUT) {
        const LONG started = g_callStarted;
        LONG cpuNow = -1;
        if (started && tooLong(started, cpuNow)) interrupt(started, cpuNow);
    }
    return 0;
}

// When the environment names a file in GAUGEHOST_WATCHDOG_LOG, every call
// the watchdog stopped adds a line to it: the program's command line and the
// readings it was stopped on. The message a user sees stays the bench's; this
// is for telling a true runaway from a machine too busy to be fair to it.
// Written by the caller once the call is over (never while the watchdog holds
// it suspended), opened alone so that two programs' lines never mix.
void logRunaway() {
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("GAUGEHOST_WATCHDOG_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    Text line;
    line.str(GetCommandLineA()).str(": stopped after ");
    if (g_stoppedCpu >= 0)
        line.dec(g_stoppedCpu).str(" ms of processor time and ");
    else
        line.str("an unknown processor time and ");
    line.dec(g_stoppedWall).str(" ms on the wall, at ").hex(uint32_t(g_interruptedAt));
    line.str(g_stoppedInWindows ? " (inside Windows)" : g_interruptedBase ? " (inside a library)" : " (outside any library)");
    line.str("\r\n");
    HANDLE f = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < 100 && f == INVALID_HANDLE_VALUE; ++tries) {
        f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) Sleep(20);
    }
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (SetFilePointer(f, 0, nullptr, FILE_END) != 0xFFFFFFFF) WriteFile(f, line.c_str(), DWORD(line.size()), &written, nullptr);
    CloseHandle(f);
}

}  // namespace

bool startWatchdog() {
    if (g_thread) return true;
    threadTimes();  // looked up once, before the watchdog thread can ask for it
    findSystemImages();
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_caller, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return false;
    g_running = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    if (g_running && g_stop) g_thread = CreateThread(nullptr, 0, &watchdog, nullptr, 0, &id);
    // Running, not merely created: a thread still starting when the program
    // ends, or waiting for the loader while a library's entry point runs, is
    // what must never happen.
    if (g_thread) WaitForSingleObject(g_running, INFINITE);
    return g_thread != nullptr;
}

void stopWatchdog() {
    if (g_thread) {
        SetEvent(g_stop);
        // A library stopped inside the loader may leave the loader's lock
        // taken, and a thread cannot end without it: then it is ended by force.
        if (WaitForSingleObject(g_thread, 2000) != WAIT_OBJECT_0) TerminateThread(g_thread, 0);
    }
    HANDLE* const handles[] = {&g_thread, &g_running, &g_stop, &g_caller};
    for (HANDLE* h : handles) {
        if (*h) CloseHandle(*h);
        *h = nullptr;
    }
}

void watchedCall(CallFrame* frame) {
    if (!g_thread) startWatchdog();
    g_interruptions = 0;
    g_interruptedAt = 0;
    LONG cpu = -1;
    g_cpuStarted = processorTime(g_caller, cpu) ? cpu : -1;
    g_callStarted = LONG(GetTickCount() | 1);
    checkedCall(frame);
    g_callStarted = 0;
    if (g_interruptions) {
        frame->runaway = 1;
        logRunaway();
    }
}

uint32_t runawayInterruptedAt() { return uint32_t(g_interruptedAt); }
uint32_t runawayModuleBase() { return uint32_t(g_interruptedBase); }

Text& describeException(Text& t, const CallFrame& f, uint32_t base, uint32_t size) {
    t.str("exception ").hex(f.exceptionCode);
    if (f.exceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        const uint32_t how = f.exceptionInfo[0];
        t.str(" (access violation ").str(how == 1 ? "writing" : how == 8 ? "executing" : "reading").ch(' ');
        t.hex(f.exceptionInfo[1]).ch(')');
    } else if (f.exceptionCode == EXCEPTION_ILLEGAL_INSTRUCTION) {
        t.str(" (illegal instruction)");
    } else if (f.exceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO) {
        t.str(" (integer division by zero)");
    }
    t.str(" at ").hex(f.exceptionAddress);
    if (f.exceptionAddress >= base && f.exceptionAddress - base < size)
        t.str(" (library offset ").hex(f.exceptionAddress - base).ch(')');
    return t;
}
