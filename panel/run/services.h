// What a panel host of ours does when a gauge calls one of its services, and
// the promises it holds the gauge to on the way: each element-tree service is
// handed the root element, the mouse-area services the installed table and the
// gauge's header, and nothing is registered before it is installed. Both hosts
// serve every call through here; each supplies only how it reaches the gauge.
//
// How each host reaches the gauge is GaugeServices (host_contracts.h).
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/panel_rules.h"
#include "panel/basics/text.h"

namespace panel {

struct ServiceState {
    uint32_t table = 0;  // the installed mouse-area table
    bool registered = false;
};

template <GaugeServices Host>
uint32_t serve(Host& host, ServiceState& state, const char* caller, uint32_t slot, const uint32_t* args) {
    namespace S = layout::service;
    const ServiceInfo* info = findService(slot);
    Text why;
    if (!info)
        host.brokenPromise(
            why.str(caller).str(" called slot ").udec(slot).str(" of the service table, which the host does not offer"));
    auto expectRoot = [&] {
        if (args[0] != host.rootElement())
            host.brokenPromise(why.str(caller).str(" handed ").str(info->name).str(" the element at ").hex(args[0]).str(
                ", not the gauge's root element at ").hex(host.rootElement()));
    };
    auto expectTable = [&] {
        if (args[1] != host.gaugeHeader())
            host.brokenPromise(why.str(caller).str(" handed ").str(info->name).str(" the header at ").hex(args[1]).str(
                ", not the gauge's header at ").hex(host.gaugeHeader()));
        if (state.table && args[0] != state.table)
            host.brokenPromise(why.str(caller).str(" handed ").str(info->name).str(" the table at ").hex(args[0]).str(
                ", not the installed one at ").hex(state.table));
    };
    switch (slot) {
        case S::InstallElementTree:
            expectRoot();
            // The pictures are loaded; the background's ImageInfo goes into its element.
            host.attachBackground();
            host.refreshBindings();
            return 1;
        case S::InitializeElementTree:
        case S::UpdateElementTree:
            expectRoot();
            host.refreshBindings();
            return 1;
        case S::InstallMouseAreas:
            expectTable();
            host.installMouseTable(args[0]);
            state.table = args[0];
            return 1;
        case S::RegisterMouseAreas:
            if (!state.table) host.brokenPromise(why.str(caller).str(" registered mouse areas that were never installed"));
            expectTable();
            state.registered = true;
            return 1;
        case S::UnregisterMouseAreas:
            expectTable();
            state.registered = false;
            return 1;
        case S::SendEvent:
            return host.sendEvent(args[0], int32_t(args[1]));
        default:  // query, generate, draw, kill: nothing to do but check
            expectRoot();
            return 1;
    }
}

}  // namespace panel
