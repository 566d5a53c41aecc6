/*
 * Runs one gauge library inside an emulated machine and plays the simulator's part for it. The
 * constructor loads the image, reads its records and builds a table of service traps; bind() then
 * puts that table where the gauge looks for it, so it has to come before routines that call
 * services. A trapped call arrives in service(), which logs it and hands it to panel::serve
 * through an adapter onto this object. Variable values travel from the simulation into the gauge's
 * memory through refreshBindings(), and drawing reads them back from there. Each entry into the
 * gauge sets caller_ first, so logged calls name the right routine.
 */
#include "bench/gauge_host.h"

#include <cmath>
#include <functional>

#include "bench/errors.h"
#include "frame/record_layout.h"
#include "panel/basics/panel_rules.h"
#include "panel/run/services.h"

namespace bench {

namespace L = layout;
namespace S = layout::service;

namespace {

using panel::findService;

// Visits the parent before its children, depth first. The recursion is bounded because readElement
// has already refused trees that are too deep.
void forEachElement(const ElementView& e, const std::function<void(const ElementView&)>& f) {
    f(e);
    for (const auto& c : e.children) forEachElement(c, f);
}

}  // namespace

std::string GaugeHost::routineName(Routine r) { return panel::kRoutineNames[int(r)]; }

// A slot without a known service still gets a usable name: an unknown slot 5 becomes "slot 5".
std::string GaugeHost::serviceName(uint32_t slot) {
    const panel::ServiceInfo* s = findService(slot);
    return s ? s->name : "slot " + std::to_string(slot);
}

GaugeHost::GaugeHost(const std::string& path, HostOptions options)
    : options_(options), machine_(std::make_unique<Machine>()), file_(std::make_unique<PeFile>(readPeFile(path))) {
    module_ = loadModule(*machine_, *file_, options_.base);
    gauge_ = readGaugeView(*machine_, module_);
    installServices();
    // One block serves every handler call; callHandler overwrites it each time.
    mousePoint = machine_->allocate(L::mousePoint::size);
}

// Gives each slot a trap of its own, offered or not, so a call through an unoffered slot is caught
// under a name that tells which slot it was.
void GaugeHost::installServices() {
    serviceTable_ = machine_->allocate(4 * kServiceSlots);
    for (uint32_t slot = 0; slot < kServiceSlots; ++slot) {
        Trap trap;
        if (const panel::ServiceInfo* s = findService(slot)) {
            trap.name = s->name;
            trap.argumentBytes = uint16_t(4 * s->arguments);
            // The trap captures this, and simulation_ may point at a member, so a host has to stay
            // at its address once constructed.
            trap.run = [this, slot](const std::vector<uint32_t>& args) { return service(slot, args); };
        } else {
            trap.name = "slot " + std::to_string(slot) + " of the service table, which the host does not offer";
        }
        // Slots are 32-bit addresses laid end to end: slot 3 is written at byte 12 of the table.
        machine_->write32(serviceTable_ + 4 * slot, machine_->addTrap(std::move(trap)));
    }
}

void GaugeHost::bind() { machine_->write32(gauge_.importTable + L::importTable::services, serviceTable_); }
void GaugeHost::unbind() { machine_->write32(gauge_.importTable + L::importTable::services, 0); }

// How the bench reaches the gauge for the services every host serves alike.
struct ServiceAdapter {
    GaugeHost& h;
    uint32_t rootElement() const { return h.gauge_.root.address; }
    uint32_t gaugeHeader() const { return h.gauge_.header; }
    // Allocates the record on the first call and reuses it later. The size is written before the
    // root element is pointed at the record, so the gauge cannot find a half-filled one.
    void attachBackground() {
        if (!h.options_.attachPictures) return;  // a host that breaks its promise, for the tests
        Machine& m = *h.machine_;
        if (!h.imageInfo_) h.imageInfo_ = m.allocate(16);
        const Picture& background = h.gauge_.root.pictures.front();
        m.write32(h.imageInfo_ + L::imageInfo::width, uint32_t(background.width));
        m.write32(h.imageInfo_ + L::imageInfo::height, uint32_t(background.height));
        m.write32(h.gauge_.root.address + L::staticImage::image, h.imageInfo_);
    }
    void refreshBindings() { h.refreshBindings(); }
    // The table is copied to the host here, so press() does not see changes the gauge makes to it
    // afterwards. If reading throws, the previous copy stays in place.
    void installMouseTable(uint32_t table) { h.mouseTable_ = readMouseTable(*h.machine_, h.module_, table); }
    // Whether the simulation knew the event is only recorded in commands; the gauge gets
    // sendEventResult either way.
    uint32_t sendEvent(uint32_t eventId, int32_t value) {
        h.commands.push_back({eventId, value, h.simulation_->apply(eventId, value)});
        return h.sendEventResult;
    }
    [[noreturn]] void brokenPromise(const panel::Text& why) { throw GaugeFault(why.c_str()); }
};

// Logs the call before serving it, so one that ends in an exception still appears in calls. The
// log keeps all arguments, while panel::serve gets exactly three words: a call with one argument
// is padded with two zeros.
uint32_t GaugeHost::service(uint32_t slot, const std::vector<uint32_t>& args) {
    calls.push_back({caller_, serviceName(slot), slot, args});
    ServiceAdapter adapter{*this};
    uint32_t a[3] = {};
    for (size_t i = 0; i < args.size() && i < 3; ++i) a[i] = args[i];
    return panel::serve(adapter, services_, caller_.c_str(), slot, a);
}

// Passes the three arguments of a Windows DllMain: the module's base, the reason and a zero
// reserved word.
CallResult GaugeHost::dllMain(uint32_t reason) {
    caller_ = "DllMain";
    return machine_->call("DllMain (through the entry point)", module_.address(file_->entryRva),
                          {module_.base, reason, 0});
}

CallResult GaugeHost::moduleHook(bool load) {
    caller_ = load ? "onModuleLoad" : "onModuleUnload";
    return machine_->call(caller_, load ? gauge_.loadHook : gauge_.unloadHook, {}, {.returns = Returns::Nothing});
}

// The argument reaches only Install and Generate; for the other routines it is dropped. The
// caller's options are kept except for the return kind, which is forced to Nothing.
CallResult GaugeHost::run(Routine routine, uint32_t argument, const CallOptions& options) {
    caller_ = routineName(routine);
    std::vector<uint32_t> args;
    if (routine == Routine::Install || routine == Routine::Generate) args.push_back(argument);
    CallOptions o = options;
    o.returns = Returns::Nothing;
    return machine_->call(caller_, gauge_.routines[int(routine)], args, o);
}

void GaugeHost::start(const std::map<uint32_t, int32_t>& variables) {
    bind();
    run(Routine::Install);
    run(Routine::Initialize);
    // This changes the simulation only. The values reach the gauge's bindings at the next
    // refreshBindings(), which draw() performs itself.
    for (const auto& [token, value] : variables) simulation_->set(token, value);
    run(Routine::Update);
}

// Entries are numbered from 1, as in readMouseTable's messages. If several areas share a handler,
// the first one gives the name.
std::string GaugeHost::handlerName(uint32_t handler) const {
    for (size_t i = 0; i < mouseTable_.size(); ++i)
        if (mouseTable_[i].handler == handler)
            return "the mouse handler of area entry " + std::to_string(i + 1) + " (" + hex(handler) + ")";
    return "the mouse handler at " + hex(handler);
}

// The point is passed by address, so both coordinates must be in the shared block before the call.
// Negative values are stored as their 32-bit patterns.
CallResult GaugeHost::callHandler(uint32_t handler, int32_t x, int32_t y, uint32_t flags, const CallOptions& options) {
    caller_ = handlerName(handler);
    machine_->write32(mousePoint + L::mousePoint::x, uint32_t(x));
    machine_->write32(mousePoint + L::mousePoint::y, uint32_t(y));
    CallOptions o = options;
    o.returns = Returns::Integer;
    return machine_->call(caller_, handler, {mousePoint, flags}, o);
}

CallResult GaugeHost::callValueCallback(uint32_t callback, uint32_t binding, const CallOptions& options) {
    caller_ = "the value callback at " + hex(callback);
    CallOptions o = options;
    o.returns = Returns::Float64;
    return machine_->call(caller_, callback, {binding}, o);
}

// Returns an empty result, without calling the gauge, until mouse areas are registered or when no
// area matches.
PressResult GaugeHost::press(int32_t x, int32_t y, uint32_t eventBits) {
    PressResult r;
    if (!services_.registered) return r;
    const int i = panel::hitTest(
        mouseTable_.size(), [&](size_t k) { return mouseTable_[k].box(); }, x, y, eventBits);
    if (i < 0) return r;
    const MouseAreaView& a = mouseTable_[size_t(i)];
    r.hit = true;
    r.entry = size_t(i);
    // The handler expects a point measured from its area's corner: a press at (45, 32) on an area
    // at (40, 30) is passed as (5, 2).
    r.result = int32_t(callHandler(a.handler, x - a.x, y - a.y, eventBits).eax);
    return r;
}

void GaugeHost::refreshBindings() {
    forEachElement(gauge_.root, [&](const ElementView& e) {
        // Address 0 marks a binding the element does not have, as with static images and sliders
        // without horizontal movement.
        if (e.varAddress)
            machine_->write32(e.varAddress + L::varBinding::currentValue, uint32_t(simulation_->get(e.varToken)));
        if (e.horizontalVarAddress)
            machine_->write32(e.horizontalVarAddress + L::varBinding::currentValue,
                              uint32_t(simulation_->get(e.horizontalToken)));
    });
}

// Needs attachBackground() to have run. Only the size the gauge reads changes; draw() still takes
// its canvas size from the decoded picture.
void GaugeHost::setBackgroundSize(int32_t width, int32_t height) {
    if (!imageInfo_) throw std::logic_error("the background picture is not installed");
    machine_->write32(imageInfo_ + L::imageInfo::width, uint32_t(width));
    machine_->write32(imageInfo_ + L::imageInfo::height, uint32_t(height));
}

void GaugeHost::drawElement(Image& canvas, const ElementView& e) {
    if (e.kind == L::element::kindSlider) {
        const int32_t value = int32_t(machine_->read32(e.varAddress + L::varBinding::currentValue));
        // x keeps the element's own position unless a horizontal binding replaces it. If either
        // sliderRow call fails, the slider is not drawn, though its children still are.
        int x = e.x, y = 0;
        const bool placed =
            panel::sliderRow(e.y, value, e.verticalScale, y) &&
            (!e.horizontalVarAddress ||
             panel::sliderRow(e.x, int32_t(machine_->read32(e.horizontalVarAddress + L::varBinding::currentValue)),
                              e.horizontalScale, x));
        if (placed) blit(canvas, e.pictures.front(), x, y, true);
    } else if (e.kind == L::element::kindIcon) {
        const double k = callValueCallback(e.valueCallback, e.varAddress).st0;
        // A negative index means that no picture is shown for this value.
        const int picture = panel::iconPicture(k, uint32_t(e.pictures.size()));
        if (picture >= 0) blit(canvas, e.pictures[size_t(picture)], e.x, e.y, true);
    }
    for (const auto& child : e.children) drawElement(canvas, child);
}

Image GaugeHost::draw() {
    // Must come first: sliders read their values from machine memory, and icon callbacks are
    // handed the address of their binding there.
    refreshBindings();
    const Picture& background = gauge_.root.pictures.front();
    Image canvas(background.width, background.height);
    blit(canvas, background, gauge_.root.x, gauge_.root.y, false);
    for (const auto& child : gauge_.root.children) drawElement(canvas, child);
    return canvas;
}

}  // namespace bench
