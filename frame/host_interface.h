// The module records the host reads and writes (Linkage, ImportTable) and the
// host's service table that every call of ours goes through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/gauge_records.h"

struct alignas(8) Linkage {
    uint32_t moduleId;
    GaugeRoutine loadHook;
    GaugeRoutine unloadHook;
    uint32_t reserved[3];
    GaugeHeader* gauges[2];  // our one gauge, then the null end
};

struct HostServices;

struct ImportEntry {
    uint32_t importId;
    HostServices* services;  // written by the host before it calls any gauge code
};

struct alignas(8) ImportTable {
    ImportEntry entries[2];  // the service table entry, then the all-zero end
};

// The host's table: slot n at byte 4n. Only the slots we call carry names; a
// call through any other slot would be a protocol violation.
struct HostServices {
    void* unused0[24];
    uint32_t(__stdcall* queryElementTree)(ElementHeader* root);
    uint32_t(__stdcall* installElementTree)(ElementHeader* root, uint32_t hostValue);
    uint32_t(__stdcall* initializeElementTree)(ElementHeader* root);
    uint32_t(__stdcall* updateElementTree)(ElementHeader* root);
    uint32_t(__stdcall* generateElementTree)(ElementHeader* root, uint32_t hostValue);
    uint32_t(__stdcall* drawElementTree)(ElementHeader* root);
    void* unused30;
    uint32_t(__stdcall* killElementTree)(ElementHeader* root);
    uint32_t(__stdcall* installMouseAreas)(MouseArea* table, GaugeHeader* gauge, int32_t* sizePair);
    uint32_t(__stdcall* registerMouseAreas)(MouseArea* table, GaugeHeader* gauge);
    uint32_t(__stdcall* unregisterMouseAreas)(MouseArea* table, GaugeHeader* gauge);
    void* unused35;
    uint32_t(__stdcall* sendEvent)(uint32_t eventId, int32_t value);
};

namespace record_checks {
namespace S = layout::service;
static_assert(sizeof(Linkage) == layout::linkage::size);
static_assert(offsetof(Linkage, gauges) == layout::linkage::gauges);
static_assert(sizeof(ImportTable) == layout::importTable::size);
static_assert(offsetof(ImportEntry, services) == layout::importTable::services);
static_assert(offsetof(HostServices, queryElementTree) == 4 * S::QueryElementTree);
static_assert(offsetof(HostServices, installElementTree) == 4 * S::InstallElementTree);
static_assert(offsetof(HostServices, initializeElementTree) == 4 * S::InitializeElementTree);
static_assert(offsetof(HostServices, updateElementTree) == 4 * S::UpdateElementTree);
static_assert(offsetof(HostServices, generateElementTree) == 4 * S::GenerateElementTree);
static_assert(offsetof(HostServices, drawElementTree) == 4 * S::DrawElementTree);
static_assert(offsetof(HostServices, killElementTree) == 4 * S::KillElementTree);
static_assert(offsetof(HostServices, installMouseAreas) == 4 * S::InstallMouseAreas);
static_assert(offsetof(HostServices, registerMouseAreas) == 4 * S::RegisterMouseAreas);
static_assert(offsetof(HostServices, unregisterMouseAreas) == 4 * S::UnregisterMouseAreas);
static_assert(offsetof(HostServices, sendEvent) == 4 * S::SendEvent);
}  // namespace record_checks

// Exported as "ImportTable" and "Linkage" by each library's module definition.
extern "C" ImportTable moduleImportTable;
extern "C" Linkage moduleLinkage;

namespace frame {

// The host may (re)write the services word at any time before a call, so it is
// read afresh for every call, and a library that was never bound calls nothing.
inline HostServices* hostServices() {
    return *static_cast<HostServices* volatile*>(&moduleImportTable.entries[0].services);
}

void __stdcall onModuleLoad();
void __stdcall onModuleUnload();

constexpr Linkage linkageFor(GaugeHeader& gauge) {
    return {layout::kModuleId, onModuleLoad, onModuleUnload, {0, 0, 0}, {&gauge, nullptr}};
}

// Sends one host command; without a bound host there is no one to answer, so 0.
inline uint32_t sendEvent(uint32_t eventId, int32_t value) {
    HostServices* host = hostServices();
    return host ? host->sendEvent(eventId, value) : 0;
}

}  // namespace frame
