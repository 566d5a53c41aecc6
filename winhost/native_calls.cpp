/*
 * Runs a gauge library's routines natively and tells whether each kept its calling contract. The
 * methods that call one name it in caller_ and pass through call, which runs watchedCall and
 * checks the frame it leaves. Meanwhile the library may call back: its table leads to the stdcall
 * routines, and through g_calling to service, which records the call and serves it by way of
 * NativeServices. A promise broken there is raised as an exception and comes back to call as a
 * faulted frame. bind must have run before the library can reach the table.
 */
#include "winhost/native_host.h"

#include "panel/run/services.h"
#include "winhost/native_memory.h"
#include "winhost/runtime.h"

namespace L = layout;
namespace S = layout::service;
using panel::Text;
using native::addressOf;
using native::at;
#include "winhost/checked_call.h"

// Calling the library: the checked calls, the service table it calls back
// through, and the services themselves.

namespace {


// The gauge the host is calling now: every gauge of a panel is bound to a
// service table of its own, but the host calls one gauge at a time, so the
// service routines serve whichever gauge that is.
NativeHost* g_calling = nullptr;

// Under stdcall the callee takes the arguments off the stack, so each of these routines must
// declare exactly as many as the library passes for its slot. The zeros fill up service's three.
uint32_t __stdcall queryElementTree(uint32_t a) { return g_calling->service(S::QueryElementTree, a, 0, 0); }
uint32_t __stdcall installElementTree(uint32_t a, uint32_t b) {
    return g_calling->service(S::InstallElementTree, a, b, 0);
}
uint32_t __stdcall initializeElementTree(uint32_t a) { return g_calling->service(S::InitializeElementTree, a, 0, 0); }
uint32_t __stdcall updateElementTree(uint32_t a) { return g_calling->service(S::UpdateElementTree, a, 0, 0); }
uint32_t __stdcall generateElementTree(uint32_t a, uint32_t b) {
    return g_calling->service(S::GenerateElementTree, a, b, 0);
}
uint32_t __stdcall drawElementTree(uint32_t a) { return g_calling->service(S::DrawElementTree, a, 0, 0); }
uint32_t __stdcall killElementTree(uint32_t a) { return g_calling->service(S::KillElementTree, a, 0, 0); }
uint32_t __stdcall installMouseAreas(uint32_t a, uint32_t b, uint32_t c) {
    return g_calling->service(S::InstallMouseAreas, a, b, c);
}
uint32_t __stdcall registerMouseAreas(uint32_t a, uint32_t b) {
    return g_calling->service(S::RegisterMouseAreas, a, b, 0);
}
uint32_t __stdcall unregisterMouseAreas(uint32_t a, uint32_t b) {
    return g_calling->service(S::UnregisterMouseAreas, a, b, 0);
}
uint32_t __stdcall sendEvent(uint32_t a, uint32_t b) { return g_calling->service(S::SendEvent, a, b, 0); }

struct OfferedService {
    uint32_t slot;
    void* routine;
};
// A slot missing here keeps its forbidden stub. A slot listed here must also be known to
// panel::findService, as service reads the entry it returns.
const OfferedService kOffered[] = {
    {S::QueryElementTree, reinterpret_cast<void*>(&queryElementTree)},
    {S::InstallElementTree, reinterpret_cast<void*>(&installElementTree)},
    {S::InitializeElementTree, reinterpret_cast<void*>(&initializeElementTree)},
    {S::UpdateElementTree, reinterpret_cast<void*>(&updateElementTree)},
    {S::GenerateElementTree, reinterpret_cast<void*>(&generateElementTree)},
    {S::DrawElementTree, reinterpret_cast<void*>(&drawElementTree)},
    {S::KillElementTree, reinterpret_cast<void*>(&killElementTree)},
    {S::InstallMouseAreas, reinterpret_cast<void*>(&installMouseAreas)},
    {S::RegisterMouseAreas, reinterpret_cast<void*>(&registerMouseAreas)},
    {S::UnregisterMouseAreas, reinterpret_cast<void*>(&unregisterMouseAreas)},
    {S::SendEvent, reinterpret_cast<void*>(&sendEvent)},
};


// The tag word holds two bits for each register, and 3 means empty. 0xFFFF gives depth 0; 0x3FFF
// leaves only register 7 in use and gives 1.
int x87Depth(uint32_t tagWord) {
    int depth = 0;
    for (int i = 0; i < 8; ++i) depth += ((tagWord >> (2 * i)) & 3) != 3;
    return depth;
}

}  // namespace

// The stubs must lie 16 bytes apart, one for each slot, as the constructor finds them by that
// stride.
extern "C" char forbiddenServiceStubs[];
extern "C" void __cdecl forbiddenServiceCalled(uint32_t slot) { g_calling->forbidden(slot); }

// One table for every host of the process. Each constructor writes the same entries, so a second
// host does not disturb a library already bound to it.
uint32_t NativeHost::services_[panel::kServiceSlots] = {};

NativeHost::NativeHost(const char* outDir) : outDir_(outDir) {
    g_calling = this;
    // Stubs go into every slot first and the offered routines over them; the other order would
    // wipe the offered ones out.
    for (uint32_t slot = 0; slot < panel::kServiceSlots; ++slot)
        services_[slot] = addressOf(forbiddenServiceStubs + 16 * slot);
    for (const auto& s : kOffered) services_[s.slot] = addressOf(s.routine);
}

// Unloading runs library code that may call a service, so g_calling is cleared after it, and only
// if no other host has taken its place.
NativeHost::~NativeHost() {
    unload();
    rt::release(lastPixels_);
    if (g_calling == this) g_calling = nullptr;
}

// ---- Running the gauge --------------------------------------------------------

void NativeHost::bind() { *at<uint32_t>(importTable_ + L::importTable::services) = addressOf(services_); }

// args must fit the frame's array, as argc is not checked here. Only the first broken rule is
// reported, in the order of the tests below. On true, f holds the results for the caller.
bool NativeHost::call(const char* name, uint32_t target, const uint32_t* args, uint32_t argc, uint16_t cw,
                      bool returnsFloat, CallFrame& f) {
    f = CallFrame{};
    f.target = target;
    f.argc = argc;
    for (uint32_t i = 0; i < argc; ++i) f.args[i] = args[i];
    f.controlWord = cw;
    f.returnsFloat = returnsFloat;
    failure_ = Failure::None;
    g_calling = this;  // whatever it calls back, it calls back for this gauge
    watchedCall(&f);
    Text why;
    why.str(name).ch(' ');
    if (f.runaway) return fault(runawaySentence(why, runawayInterruptedAt()));
    if (f.faulted) {
        // A broken promise raised by the host keeps its own sentence.
        if (f.exceptionCode == kBrokenPromise) return false;
        describeException(why.str("faulted: "), f, base_, sizeOfImage_);
        return fault(why);
    }
    // espDelta is how far the stack pointer is off what stdcall leaves. With two arguments and
    // espDelta -8, removed is 0: the routine left them for its caller, as a cdecl one does.
    const int32_t removed = int32_t(4 * argc) + f.espDelta;
    if (removed != int32_t(4 * argc))
        return fault(why.str("removed ")
                         .dec(removed)
                         .str(" bytes of arguments from the stack; its ")
                         .udec(argc)
                         .str(" arguments are ")
                         .udec(4 * argc)
                         .str(" bytes"));
    const struct {
        const char* name;
        uint32_t marker, now;
    } saved[] = {
        {"EBX", kMarkerEbx, f.ebx}, {"ESI", kMarkerEsi, f.esi}, {"EDI", kMarkerEdi, f.edi}, {"EBP", kMarkerEbp, f.ebp}};
    for (const auto& r : saved)
        if (r.now != r.marker)
            return fault(why.str("changed ")
                             .str(r.name)
                             .str(" (")
                             .hex(r.marker)
                             .str(" became ")
                             .hex(r.now)
                             .str("), which a routine must preserve"));
    if (f.eflags & 0x400) return fault(why.str("returned with the direction flag set"));
    const uint16_t cwAfter = uint16_t(f.fpuEnvironment[0]);
    if (cwAfter != cw) return fault(why.str("changed the x87 control word from ").hex(cw).str(" to ").hex(cwAfter));
    const int expected = returnsFloat ? 1 : 0;
    const int depth = x87Depth(f.fpuEnvironment[2] & 0xFFFF);
    // The top of the stack is in bits 11 to 13 of the status word. One push on an empty stack
    // moves it from 0 to 7, so a lone value anywhere else is refused although the depth is right.
    const uint32_t top = (f.fpuEnvironment[1] >> 11) & 7;
    if (depth != expected || (depth == 1 && top != 7))
        return fault(why.str("left ").dec(depth).str(" values on the x87 stack; expected ").dec(expected));
    return true;
}

// The report of a routine the watchdog stopped, in the bench's words.
Text& NativeHost::runawaySentence(Text& why, uint32_t where) {
    why.str("ran away: it had not returned after ").udec(kRunawayMilliseconds / 1000).str(" seconds, at ");
    why.hex(where);
    uint32_t base = base_, size = sizeOfImage_;
    if (!module_ && runawayModuleBase()) {
        // Stopped inside the loader: the library is the one the watchdog found it in.
        base = runawayModuleBase();
        // The image's size is not known here, so it is set to just take in where: base 0x10000000
        // and where 0x10001234 give 0x1235, and the test below passes with offset 0x1234.
        size = where - base + 1;
    }
    if (where >= base && where - base < size) why.str(" (library offset ").hex(where - base).ch(')');
    return why;
}

// Looks only at running away and faulting, not at stack or registers. A fault here counts against
// the file, not the gauge's behaviour. result is written before either test, so use it only when
// true comes back.
bool NativeHost::loaderCall(const char* who, void* routine, uint32_t argument, uint32_t& result) {
    CallFrame f = {};
    f.target = addressOf(routine);
    f.argc = 1;
    f.args[0] = argument;
    f.controlWord = panel::kDefaultControlWord;
    watchedCall(&f);
    result = f.eax;
    Text why;
    why.str(who).ch(' ');
    if (f.runaway) return fault(runawaySentence(why, runawayInterruptedAt()));
    // The loader catches what the entry point raises; what reaches here came
    // from the loader itself, reading a damaged file.
    why.clear();
    if (f.faulted) return badFile(describeException(why.str("Windows faulted while handling it: "), f, base_, sizeOfImage_));
    return true;
}

bool NativeHost::dllMain(uint32_t reason) {
    // The loader has called it already; calling the entry point again as the
    // loader does checks its calling convention natively too.
    caller_ = "DllMain";
    const uint32_t args[] = {base_, reason, 0};
    CallFrame f;
    return call("DllMain (through the entry point)", entryPoint_, args, 3, panel::kDefaultControlWord, false, f);
}

bool NativeHost::moduleHook(bool load) {
    caller_ = load ? "onModuleLoad" : "onModuleUnload";
    CallFrame f;
    return call(caller_, load ? loadHook_ : unloadHook_, nullptr, 0, panel::kDefaultControlWord, false, f);
}

bool NativeHost::run(panel::Routine r, uint32_t argument) {
    caller_ = panel::kRoutineNames[int(r)];
    CallFrame f;
    return call(caller_, headerFacts_.routines[int(r)], &argument, panel::takesArgument(r) ? 1 : 0,
                panel::kDefaultControlWord, false, f);
}

// Areas may share a handler; the first one with it gives the name, counted from 1. The text lies
// in callerText_, which callValueCallback also fills, so the pointer's words last only until the
// next naming.
const char* NativeHost::handlerName(uint32_t handler) {
    Text t;
    bool found = false;
    for (size_t i = 0; i < areaCount_ && !found; ++i)
        if (areas_[i].handler() == handler) {
            t.str("the mouse handler of area entry ").udec(i + 1).str(" (").hex(handler).ch(')');
            found = true;
        }
    if (!found) t.str("the mouse handler at ").hex(handler);
    panel::copyText(callerText_, sizeof callerText_, t.c_str());
    return callerText_;
}

bool NativeHost::callHandler(size_t index, int32_t x, int32_t y, uint32_t flags, uint16_t cw, int32_t& result) {
    const uint32_t handler = areas_[index].handler();
    caller_ = handlerName(handler);
    mousePoint_[0] = x;
    mousePoint_[1] = y;
    const uint32_t args[] = {addressOf(mousePoint_), flags};
    CallFrame f;
    if (!call(caller_, handler, args, 2, cw, false, f)) return false;
    result = int32_t(f.eax);
    return true;
}

// The callback takes the address of the element's variable binding and answers on the x87 stack,
// hence returnsFloat true and the read of st0.
bool NativeHost::callValueCallback(const Element& e, uint16_t cw, double& result) {
    Text name;
    name.str("the value callback at ").hex(e.valueCallback);
    panel::copyText(callerText_, sizeof callerText_, name.c_str());
    caller_ = callerText_;
    CallFrame f;
    if (!call(caller_, e.valueCallback, &e.varAddress, 1, cw, true, f)) return false;
    result = f.st0;
    return true;
}

bool NativeHost::callCallback(int32_t value, uint16_t cw, double& result) {
    for (int i = 0; i < elementCount_; ++i) {
        const Element& e = elements_[i];
        if (e.kind != L::element::kindIcon) continue;
        // The variable first, then the binding in the library's memory, then the callback. Without
        // the refresh the callback would find the old value in the binding. Only the first icon is
        // tried.
        variables_->set(e.varToken, value);
        refreshBindings();
        return callValueCallback(e, cw, result);
    }
    Text why;
    return fault(why.str("the gauge has no icon, so it has no value callback"));
}

bool NativeHost::callExport(const char* name, const uint32_t* args, uint32_t argc, uint32_t& result) {
    const FARPROC p = GetProcAddress(module_, name);
    Text why;
    if (!p) return badFile(why.str("exports no routine named ").str(name));
    caller_ = name;
    CallFrame f;
    if (!call(name, addressOf(reinterpret_cast<void*>(p)), args, argc, panel::kDefaultControlWord, false, f))
        return false;
    result = f.eax;
    return true;
}

// Copies the host's variables into the library's own memory. A zero address means the element has
// no such binding.
void NativeHost::refreshBindings() {
    for (int i = 0; i < elementCount_; ++i) {
        const Element& e = elements_[i];
        if (e.varAddress) *at<int32_t>(e.varAddress + L::varBinding::currentValue) = variables_->get(e.varToken);
        if (e.horizontalVarAddress)
            *at<int32_t>(e.horizontalVarAddress + L::varBinding::currentValue) = variables_->get(e.horizontalToken);
    }
}

// ---- The services ---------------------------------------------------------------

void NativeHost::brokenPromise(const Text& why) {
    // When why is error_ itself, the failure is already on record, and fault would write over its
    // kind.
    if (&why != &error_) fault(why);
    // Leaves the library's routine in the middle and surfaces in call as kBrokenPromise. The
    // endless loop keeps control from going back into the routine if the exception were continued.
    RaiseException(kBrokenPromise, 0, 0, nullptr);
    for (;;) {
    }
}

void NativeHost::forbidden(uint32_t slot) {
    Text why;
    brokenPromise(
        why.str(caller_).str(" called slot ").udec(slot).str(" of the service table, which the host does not offer"));
}

// How the native host reaches the gauge for the services every host serves alike.
struct NativeServices {
    NativeHost& h;
    uint32_t rootElement() const { return h.elements_[0].address; }
    uint32_t gaugeHeader() const { return h.header_; }
    void attachBackground() {
        // The size goes into the host's own imageInfo_ and that record's address into the root
        // element, so the record must last as long as the library may read it.
        const NativeHost::Picture& background = h.pictures_[h.elements_[0].firstPicture];
        h.imageInfo_[1] = uint32_t(background.width);
        h.imageInfo_[2] = uint32_t(background.height);
        *at<uint32_t>(h.elements_[0].address + L::staticImage::image) = addressOf(h.imageInfo_);
    }
    void refreshBindings() { h.refreshBindings(); }
    void installMouseTable(uint32_t table) {
        if (!h.readMouseTable(table)) h.brokenPromise(h.error_);  // a bad file, reported as one
    }
    uint32_t sendEvent(uint32_t eventId, int32_t value) {
        // The event takes effect even when the list is full; only its record is dropped then. The
        // library is answered with sendEventResult_, whether or not the event was known.
        const bool known = h.variables_->apply(eventId, value);
        if (h.commandCount_ < NativeHost::kMaxCommands) h.commands_[h.commandCount_++] = {eventId, value, known};
        return h.sendEventResult_;
    }
    [[noreturn]] void brokenPromise(const Text& why) { h.brokenPromise(why); }
};

uint32_t NativeHost::service(uint32_t slot, uint32_t a0, uint32_t a1, uint32_t a2) {
    const panel::ServiceInfo* info = panel::findService(slot);
    if (callCount_ < kMaxCalls) {
        panel::CallFacts& c = calls_[callCount_];
        // Copied, since caller_ may point into callerText_, which the next handler or callback
        // rewrites.
        panel::copyText(callers_[callCount_], sizeof callers_[0], caller_);
        c.caller = callers_[callCount_];
        c.service = info->name;
        c.argCount = info->arguments;
        c.args[0] = a0;
        c.args[1] = a1;
        c.args[2] = a2;
        ++callCount_;
    }
    NativeServices adapter{*this};
    const uint32_t args[3] = {a0, a1, a2};
    return panel::serve(adapter, serviceState_, caller_, slot, args);
}

