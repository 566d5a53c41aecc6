// The emulated host of one gauge: loads a gauge library, binds its import table to
// a service table of traps, drives its routines, hit-tests its mouse areas,
// keeps its variable bindings current and draws it. Every service call is
// recorded; any call the host does not offer stops the run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/gauge_view.h"
#include "bench/loader.h"
#include "bench/machine.h"
#include "bench/pe_file.h"
#include "bench/picture.h"
#include "panel/basics/panel_rules.h"
#include "panel/run/services.h"

namespace bench {

// The little flight simulation behind SendEvent, as every host of ours keeps it.
using Simulation = panel::Variables;

using panel::Routine;

struct ServiceCall {
    std::string caller;  // the gauge routine during which it was made
    std::string service;
    uint32_t slot = 0;
    std::vector<uint32_t> args;
};

struct SentCommand {
    uint32_t eventId = 0;
    int32_t value = 0;
    bool known = false;
};

struct PressResult {
    bool hit = false;
    size_t entry = 0;  // index of the area in its table
    int32_t result = 0;
};

struct HostOptions {
    std::optional<uint32_t> base;  // default: the library's preferred base
    bool attachPictures = true;    // false: a host that breaks its promise to set `image`
};

class GaugeHost {
public:
    static constexpr int kServiceSlots = panel::kServiceSlots;

    explicit GaugeHost(const std::string& path, HostOptions options = {});

    const PeFile& file() const { return *file_; }
    const LoadedModule& module() const { return module_; }
    const GaugeView& gauge() const { return gauge_; }
    Machine& machine() { return *machine_; }
    Simulation& simulation() { return *simulation_; }
    // A panel's gauges share one simulation; alone, a gauge has its own.
    void useSimulation(Simulation* shared) { simulation_ = shared ? shared : &ownSimulation_; }

    // Writes the service table's address into the import table (0 unbinds).
    void bind();
    void unbind();
    uint32_t serviceTable() const { return serviceTable_; }

    CallResult dllMain(uint32_t reason);
    CallResult moduleHook(bool load);
    CallResult run(Routine routine, uint32_t argument = 0, const CallOptions& options = {});
    // The whole start: bind, install, initialize, update. Variables given
    // here are set after initialize (which may send commands of its own,
    // as the selector's does), so they are what the next drawing shows.
    void start(const std::map<uint32_t, int32_t>& variables = {});

    // Hit-tests the registered tables in order and calls the first matching handler.
    PressResult press(int32_t x, int32_t y, uint32_t eventBits);
    // Calls a mouse handler directly with a point measured from its area's corner.
    CallResult callHandler(uint32_t handler, int32_t x, int32_t y, uint32_t flags, const CallOptions& options = {});
    CallResult callValueCallback(uint32_t callback, uint32_t binding, const CallOptions& options = {});

    // Copies the simulation's variables into every binding of the tree.
    void refreshBindings();
    Image draw();

    const std::vector<MouseAreaView>& mouseTable() const { return mouseTable_; }
    bool mouseAreasRegistered() const { return services_.registered; }
    uint32_t imageInfo() const { return imageInfo_; }
    void setBackgroundSize(int32_t width, int32_t height);

    std::vector<ServiceCall> calls;
    std::vector<SentCommand> commands;
    uint32_t sendEventResult = panel::kSendEventResult;  // what SendEvent answers
    uint32_t mousePoint = 0;                             // host memory of the MousePoint handed to handlers

    static std::string routineName(Routine r);
    static std::string serviceName(uint32_t slot);
    std::string handlerName(uint32_t handler) const;

private:
    void installServices();
    uint32_t service(uint32_t slot, const std::vector<uint32_t>& args);
    friend struct ServiceAdapter;
    void drawElement(Image& canvas, const ElementView& element);

    HostOptions options_;
    std::unique_ptr<Machine> machine_;
    std::unique_ptr<PeFile> file_;
    LoadedModule module_;
    GaugeView gauge_;
    Simulation ownSimulation_;
    Simulation* simulation_ = &ownSimulation_;
    uint32_t serviceTable_ = 0, imageInfo_ = 0;
    std::vector<MouseAreaView> mouseTable_;
    panel::ServiceState services_;
    std::string caller_;
};

}  // namespace bench
