// What every gauge library has once: the import table the host fills, the
// module hooks, DllMain and the entry point.
//
// The entry point is our own: the gauges need nothing from a language runtime
// (no constructors, no atexit, no thread data, no library calls), and leaving
// the standard start-up out keeps the library free of imports, so it loads on
// any Windows the host runs on.
#include "frame/host_interface.h"

extern "C" {
constinit ImportTable moduleImportTable = {{{layout::kServicesImportId, nullptr}, {0, nullptr}}};
}

namespace frame {
void __stdcall onModuleLoad() {}
void __stdcall onModuleUnload() {}
}  // namespace frame

extern "C" int32_t __stdcall DllMain(void* /*module*/, uint32_t /*reason*/, void* /*reserved*/) { return 1; }

extern "C" int32_t __stdcall gaugeStartup(void* module, uint32_t reason, void* reserved) {
    return DllMain(module, reason, reserved);
}
