#include "bench/panel_host.h"

#include <cmath>
#include <functional>

#include "bench/errors.h"
#include "frame/record_layout.h"
#include "panel/panel_rules.h"

namespace bench {

namespace L = layout;
namespace S = layout::service;

namespace {

using panel::findService;

void forEachElement(const ElementView& e, const std::function<void(const ElementView&)>& f) {
    f(e);
    for (const auto& c : e.children) forEachElement(c, f);
}

}  // namespace

std::string PanelHost::routineName(Routine r) { return panel::kRoutineNames[int(r)]; }

std::string PanelHost::serviceName(uint32_t slot) {
    const panel::ServiceInfo* s = findService(slot);
    return s ? s->name : "slot " + std::to_string(slot);
}

PanelHost::PanelHost(const std::string& path, HostOptions options)
    : options_(options), machine_(std::make_unique<Machine>()), file_(std::make_unique<PeFile>(readPeFile(path))) {
    module_ = loadModule(*machine_, *file_, options_.base);
    gauge_ = readGaugeView(*machine_, module_);
    installServices();
    mousePoint = machine_->allocate(L::mousePoint::size);
}

void PanelHost::installServices() {
    serviceTable_ = machine_->allocate(4 * kServiceSlots);
    for (uint32_t slot = 0; slot < kServiceSlots; ++slot) {
        Trap trap;
        if (const panel::ServiceInfo* s = findService(slot)) {
            trap.name = s->name;
            trap.argumentBytes = uint16_t(4 * s->arguments);
            trap.run = [this, slot](const std::vector<uint32_t>& args) { return service(slot, args); };
        } else {
            trap.name = "slot " + std::to_string(slot) + " of the service table, which the host does not offer";
        }
        machine_->write32(serviceTable_ + 4 * slot, machine_->addTrap(std::move(trap)));
    }
}

void PanelHost::bind() { machine_->write32(gauge_.importTable + L::importTable::services, serviceTable_); }
void PanelHost::unbind() { machine_->write32(gauge_.importTable + L::importTable::services, 0); }

void PanelHost::expectRoot(const std::string& name, uint32_t element) const {
    if (element != gauge_.root.address)
        throw GaugeFault(caller_ + " handed " + name + " the element at " + hex(element) +
                         ", not the gauge's root element at " + hex(gauge_.root.address));
}

void PanelHost::expectTable(const std::string& name, uint32_t table, uint32_t header) {
    if (header != gauge_.header)
        throw GaugeFault(caller_ + " handed " + name + " the header at " + hex(header) +
                         ", not the gauge's header at " + hex(gauge_.header));
    if (tableAddress_ && table != tableAddress_)
        throw GaugeFault(caller_ + " handed " + name + " the table at " + hex(table) + ", not the installed one at " +
                         hex(tableAddress_));
}

uint32_t PanelHost::service(uint32_t slot, const std::vector<uint32_t>& args) {
    const std::string name = serviceName(slot);
    calls.push_back({caller_, name, slot, args});
    switch (slot) {
        case S::InstallElementTree:
            expectRoot(name, args[0]);
            // The host loads the pictures and links the background's ImageInfo.
            if (options_.attachPictures) {
                if (!imageInfo_) imageInfo_ = machine_->allocate(16);
                const Picture& background = gauge_.root.pictures.front();
                machine_->write32(imageInfo_ + L::imageInfo::width, uint32_t(background.width));
                machine_->write32(imageInfo_ + L::imageInfo::height, uint32_t(background.height));
                machine_->write32(gauge_.root.address + L::staticImage::image, imageInfo_);
            }
            refreshBindings();
            return 1;
        case S::QueryElementTree:
        case S::GenerateElementTree:
        case S::DrawElementTree:
        case S::KillElementTree:
            expectRoot(name, args[0]);
            return 1;
        case S::InitializeElementTree:
        case S::UpdateElementTree:
            expectRoot(name, args[0]);
            refreshBindings();
            return 1;
        case S::InstallMouseAreas:
            expectTable(name, args[0], args[1]);
            mouseTable_ = readMouseTable(*machine_, module_, args[0]);
            tableAddress_ = args[0];
            return 1;
        case S::RegisterMouseAreas:
            if (!tableAddress_) throw GaugeFault(caller_ + " registered mouse areas that were never installed");
            expectTable(name, args[0], args[1]);
            registered_ = true;
            return 1;
        case S::UnregisterMouseAreas:
            expectTable(name, args[0], args[1]);
            registered_ = false;
            return 1;
        case S::SendEvent: {
            const int32_t value = int32_t(args[1]);
            commands.push_back({args[0], value, simulation_.apply(args[0], value)});
            return sendEventResult;
        }
        default:
            throw GaugeFault(caller_ + " called " + name);
    }
}

CallResult PanelHost::dllMain(uint32_t reason) {
    caller_ = "DllMain";
    return machine_->call("DllMain (through the entry point)", module_.address(file_->entryRva),
                          {module_.base, reason, 0});
}

CallResult PanelHost::moduleHook(bool load) {
    caller_ = load ? "onModuleLoad" : "onModuleUnload";
    return machine_->call(caller_, load ? gauge_.loadHook : gauge_.unloadHook, {}, {.returns = Returns::Nothing});
}

CallResult PanelHost::run(Routine routine, uint32_t argument, const CallOptions& options) {
    caller_ = routineName(routine);
    std::vector<uint32_t> args;
    if (routine == Routine::Install || routine == Routine::Generate) args.push_back(argument);
    CallOptions o = options;
    o.returns = Returns::Nothing;
    return machine_->call(caller_, gauge_.routines[int(routine)], args, o);
}

void PanelHost::start(const std::map<uint32_t, int32_t>& variables) {
    bind();
    run(Routine::Install);
    run(Routine::Initialize);
    for (const auto& [token, value] : variables) simulation_.set(token, value);
    run(Routine::Update);
}

std::string PanelHost::handlerName(uint32_t handler) const {
    for (size_t i = 0; i < mouseTable_.size(); ++i)
        if (mouseTable_[i].handler == handler)
            return "the mouse handler of area entry " + std::to_string(i + 1) + " (" + hex(handler) + ")";
    return "the mouse handler at " + hex(handler);
}

CallResult PanelHost::callHandler(uint32_t handler, int32_t x, int32_t y, uint32_t flags, const CallOptions& options) {
    caller_ = handlerName(handler);
    machine_->write32(mousePoint + L::mousePoint::x, uint32_t(x));
    machine_->write32(mousePoint + L::mousePoint::y, uint32_t(y));
    CallOptions o = options;
    o.returns = Returns::Integer;
    return machine_->call(caller_, handler, {mousePoint, flags}, o);
}

CallResult PanelHost::callValueCallback(uint32_t callback, uint32_t binding, const CallOptions& options) {
    caller_ = "the value callback at " + hex(callback);
    CallOptions o = options;
    o.returns = Returns::Float64;
    return machine_->call(caller_, callback, {binding}, o);
}

PressResult PanelHost::press(int32_t x, int32_t y, uint32_t eventBits) {
    PressResult r;
    if (!registered_) return r;
    const int i = panel::hitTest(
        mouseTable_.size(), [&](size_t k) { return mouseTable_[k].box(); }, x, y, eventBits);
    if (i < 0) return r;
    const MouseAreaView& a = mouseTable_[size_t(i)];
    r.hit = true;
    r.entry = size_t(i);
    r.result = int32_t(callHandler(a.handler, x - a.x, y - a.y, eventBits).eax);
    return r;
}

void PanelHost::refreshBindings() {
    forEachElement(gauge_.root, [&](const ElementView& e) {
        if (e.varAddress)
            machine_->write32(e.varAddress + L::varBinding::currentValue, uint32_t(simulation_.get(e.varToken)));
    });
}

void PanelHost::setBackgroundSize(int32_t width, int32_t height) {
    if (!imageInfo_) throw std::logic_error("the background picture is not installed");
    machine_->write32(imageInfo_ + L::imageInfo::width, uint32_t(width));
    machine_->write32(imageInfo_ + L::imageInfo::height, uint32_t(height));
}

void PanelHost::drawElement(Image& canvas, const ElementView& e) {
    if (e.kind == L::element::kindSlider) {
        const int32_t value = int32_t(machine_->read32(e.varAddress + L::varBinding::currentValue));
        blit(canvas, e.pictures.front(), e.x, panel::sliderRow(e.y, value, e.verticalScale), true);
    } else if (e.kind == L::element::kindIcon) {
        const double k = callValueCallback(e.valueCallback, e.varAddress).st0;
        const int picture = panel::iconPicture(k, uint32_t(e.pictures.size()));
        if (picture >= 0) blit(canvas, e.pictures[size_t(picture)], e.x, e.y, true);
    }
    for (const auto& child : e.children) drawElement(canvas, child);
}

Image PanelHost::draw() {
    refreshBindings();
    const Picture& background = gauge_.root.pictures.front();
    Image canvas(background.width, background.height);
    blit(canvas, background, gauge_.root.x, gauge_.root.y, false);
    for (const auto& child : gauge_.root.children) drawElement(canvas, child);
    return canvas;
}

}  // namespace bench
