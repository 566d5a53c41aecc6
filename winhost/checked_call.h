// Calls a routine of the library natively and records what the calling
// convention promises, so the host can check it: the stack pointer restored
// (stdcall), EBX/ESI/EDI/EBP preserved, the direction flag clear, the x87
// control word and stack depth as they were. A fault inside the call (or a
// broken promise the host raises while the library calls it) is caught by a
// structured exception handler and ends the call instead of the program.
#pragma once

#include <stdint.h>

#include "panel/basics/text.h"

struct CallFrame {
    // Set by the caller.
    uint32_t target;
    uint32_t argc;  // at most 4
    uint32_t args[4];
    uint32_t controlWord;
    uint32_t returnsFloat;
    // Filled by the thunk.
    uint32_t eax;
    int32_t espDelta;  // stack pointer after the call minus before it was given arguments
    uint32_t ebx, esi, edi, ebp;
    uint32_t eflags;
    uint32_t fpuEnvironment[7];  // control, status and tag words first
    double st0;
    uint32_t faulted;
    uint32_t exceptionCode, exceptionAddress;
    uint32_t exceptionInfo[2];  // access violations: read (0) / write (1) / execute (8), and the address
    // The thunk's own bookkeeping. savedEsp: the stack pointer the routine's
    // arguments are pushed from, kRedZone bytes below the thunk's
    // exception registration record.
    uint32_t savedEsp, savedEbp, hostControlWord;
    // Set by watchedCall: the watchdog had to stop the call at least once
    // (whoever caught the exception it raised: the thunk, or the loader).
    uint32_t runaway;
    uint32_t previousFrame;  // the thunk's: the call this one is nested in
};

constexpr uint32_t kRedZone = 17 * 4096;

// What the thunk loads into the callee-saved registers before the call.
constexpr uint32_t kMarkerEbx = 0x1B1B1B1B, kMarkerEsi = 0x2C2C2C2C, kMarkerEdi = 0x3D3D3D3D, kMarkerEbp = 0x4E4E4E4E;

// Exception code with which the host stops a call that broke a promise.
constexpr uint32_t kBrokenPromise = 0xE0474801;

extern "C" void checkedCall(CallFrame* frame);

// The offsets the assembly uses.
static_assert(__builtin_offsetof(CallFrame, controlWord) == 24);
static_assert(__builtin_offsetof(CallFrame, returnsFloat) == 28);
static_assert(__builtin_offsetof(CallFrame, eax) == 32);
static_assert(__builtin_offsetof(CallFrame, espDelta) == 36);
static_assert(__builtin_offsetof(CallFrame, ebx) == 40);
static_assert(__builtin_offsetof(CallFrame, eflags) == 56);
static_assert(__builtin_offsetof(CallFrame, fpuEnvironment) == 60);
static_assert(__builtin_offsetof(CallFrame, st0) == 88);
static_assert(__builtin_offsetof(CallFrame, faulted) == 96);
static_assert(__builtin_offsetof(CallFrame, savedEsp) == 116);
static_assert(__builtin_offsetof(CallFrame, savedEbp) == 120);
static_assert(__builtin_offsetof(CallFrame, hostControlWord) == 124);
static_assert(__builtin_offsetof(CallFrame, previousFrame) == 132);

// Runs host code that reads what a library holds (Windows' own resource and
// loader functions among it) so that a fault there ends that work, not the
// program: F returns bool; false, with the frame's exception facts, when it faulted.
template <class F>
uint32_t __stdcall hostWorkTrampoline(void* work) {
    return (*static_cast<F*>(work))() ? 1 : 0;
}
template <class F>
bool guardedHostWork(F& work, CallFrame& frame) {
    frame = CallFrame{};
    frame.target = uint32_t(reinterpret_cast<uintptr_t>(&hostWorkTrampoline<F>));
    frame.argc = 1;
    frame.args[0] = uint32_t(reinterpret_cast<uintptr_t>(&work));
    frame.controlWord = 0x027F;
    checkedCall(&frame);
    return !frame.faulted;
}

// A routine that has run this long without returning is stopped as a
// runaway: a watchdog thread moves the caller's thread to code that raises
// kRunaway. Its time is the processor's time it used (on the wall where
// Windows cannot tell that), and only while the thread is found outside
// Windows' own modules; one that waits, or runs on inside Windows (a
// loader calling a library's entry point), is stopped after
// kStuckMilliseconds on the wall.
constexpr uint32_t kRunaway = 0xE0474802;
constexpr uint32_t kRunawayMilliseconds = 5000;
constexpr uint32_t kStuckMilliseconds = 30000;

// Calls with the watchdog armed; the frame tells whether it had to step in.
// The watchdog thread is started by the first call, or before it with
// startWatchdog (it must be running before any library is loaded), and
// stopWatchdog ends it once every library is freed.
bool startWatchdog();
void stopWatchdog();
void watchedCall(CallFrame* frame);
uint32_t runawayInterruptedAt();  // where the runaway was when it was stopped
uint32_t runawayModuleBase();     // the base of the library that was, or 0

// "exception 0x... (what it was) at 0x... (library offset 0x...)": the words
// every report of a fault uses; the offset when the address lies in base..size.
panel::Text& describeException(panel::Text& t, const CallFrame& f, uint32_t base, uint32_t size);
