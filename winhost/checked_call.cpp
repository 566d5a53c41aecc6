#include "winhost/checked_call.h"

#include <windows.h>

extern "C" void checkedCallRecover();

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

volatile LONG g_callStarted = 0;  // GetTickCount() | 1 while a call runs, else 0
volatile LONG g_interruptedAt = 0;
HANDLE g_caller = nullptr;

extern "C" void __cdecl raiseRunaway() { RaiseException(kRunaway, 0, 0, nullptr); }

DWORD WINAPI watchdog(void*) {
    for (;;) {
        Sleep(100);
        const LONG started = g_callStarted;
        if (!started || GetTickCount() - DWORD(started) < kRunawayMilliseconds) continue;
        SuspendThread(g_caller);
        CONTEXT c = {};
        c.ContextFlags = CONTEXT_CONTROL;
        // Only the call that was too long: it may have returned meanwhile.
        if (g_callStarted == started && GetThreadContext(g_caller, &c)) {
            g_interruptedAt = LONG(c.Eip);
            c.Eip = DWORD(reinterpret_cast<uintptr_t>(&raiseRunaway));
            c.EFlags &= ~0x400u;  // the host's code runs with the direction flag clear
            SetThreadContext(g_caller, &c);
            g_callStarted = 0;
        }
        ResumeThread(g_caller);
    }
}

}  // namespace

void watchedCall(CallFrame* frame) {
    if (!g_caller) {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_caller, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        DWORD id = 0;
        CloseHandle(CreateThread(nullptr, 0, &watchdog, nullptr, 0, &id));
    }
    g_callStarted = LONG(GetTickCount() | 1);
    checkedCall(frame);
    g_callStarted = 0;
}

uint32_t runawayInterruptedAt() { return uint32_t(g_interruptedAt); }
