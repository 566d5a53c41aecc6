// The seven standard gauge routines, written once and bound at compile time to
// one gauge's header, root element and mouse-area table. Each hands the tree
// (or the mouse table) to the matching host service and nothing more.
#pragma once

#include "frame/host_interface.h"

namespace frame {

inline void noExtraStep() {}

template <GaugeHeader& gauge, StaticImageElement& root, MouseArea* mouseAreas, void (*afterInitialize)() = noExtraStep>
struct GaugeRoutines {
    static void __stdcall onQuery() {
        if (HostServices* host = hostServices()) host->queryElementTree(&root.header);
    }

    static void __stdcall onInstall(uint32_t hostValue) {
        if (HostServices* host = hostServices()) host->installElementTree(&root.header, hostValue);
        // The size pair exists only once the tree is installed; a host that did
        // not attach the picture gets no mouse areas rather than a bad pointer.
        ImageInfo* image = root.image;
        if (image == nullptr) return;
        if (HostServices* host = hostServices()) host->installMouseAreas(mouseAreas, &gauge, &image->width);
        if (HostServices* host = hostServices()) host->registerMouseAreas(mouseAreas, &gauge);
    }

    static void __stdcall onInitialize() {
        if (HostServices* host = hostServices()) host->initializeElementTree(&root.header);
        afterInitialize();
    }

    static void __stdcall onUpdate() {
        if (HostServices* host = hostServices()) host->updateElementTree(&root.header);
    }

    static void __stdcall onGenerate(uint32_t hostValue) {
        if (HostServices* host = hostServices()) host->generateElementTree(&root.header, hostValue);
    }

    static void __stdcall onDraw() {
        if (HostServices* host = hostServices()) host->drawElementTree(&root.header);
    }

    // Mouse areas go first so that no handler can run against a killed tree.
    static void __stdcall onKill() {
        if (HostServices* host = hostServices()) host->unregisterMouseAreas(mouseAreas, &gauge);
        if (HostServices* host = hostServices()) host->killElementTree(&root.header);
    }
};

// A header with the standard routines in their fixed order.
template <class Routines>
constexpr GaugeHeader gaugeHeader(const char* name, ElementList& rootList, uint32_t defaultSize) {
    GaugeHeader header{};
    header.headerVersion = layout::kHeaderVersion;
    header.gaugeName = name;
    header.elementList = &rootList;
    header.onQuery = Routines::onQuery;
    header.onInstall = Routines::onInstall;
    header.onInitialize = Routines::onInitialize;
    header.onUpdate = Routines::onUpdate;
    header.onGenerate = Routines::onGenerate;
    header.onDraw = Routines::onDraw;
    header.onKill = Routines::onKill;
    header.defaultSize = defaultSize;
    return header;
}

}  // namespace frame
