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
