// The panel host on Windows: loads a gauge library with LoadLibrary, binds a
// service table of its own, drives the routines through the checked-call
// thunk, hit-tests the mouse table, keeps the bindings current from the shared
// simulation and draws the tree with GDI. It offers itself to the shared case
// runner exactly as the bench does, so both answer every case in the same words.
#pragma once

#include <windows.h>

#include "panel/run/batch_runner.h"
#include "panel/run/services.h"
#include "winhost/checked_call.h"

class NativeHost {
public:
    // How a failure ends a command: the file is unusable (2) or the gauge misbehaved (1).
    enum class Failure { None, BadFile, Fault };

    explicit NativeHost(const char* outDir = nullptr);
    ~NativeHost();
    NativeHost(const NativeHost&) = delete;
    NativeHost& operator=(const NativeHost&) = delete;

    // Frees the library (running its entry point, watched); false, with the
    // report in error(), when that misbehaved.
    bool unload();

    // ---- The case runner's host -------------------------------------------
    bool load(const panel::Case& c);
    const char* error() const { return error_.c_str(); }
    Failure failure() const { return failure_; }
    const char* path() const { return path_; }
    const char* moduleName() const { return moduleName_; }
    uint32_t base() const { return base_; }
    uint32_t preferredBase() const { return preferredBase_; }

    size_t exportCount() const { return exportCount_; }
    panel::ExportFacts exportAt(size_t i) const { return exports_[i]; }
    bool bitmaps(panel::PictureFacts* out, size_t capacity, size_t& count);
    bool version(panel::VersionFacts& v);
    bool records(panel::HeaderFacts& h, panel::ElementFacts* out, size_t capacity, size_t& count);

    void resetSimulation() { *variables_ = panel::Variables{}; }
    void setVariable(uint32_t token, int32_t value) { variables_->set(token, value); }
    int32_t variable(uint32_t token) const { return variables_->get(token); }
    void bind();
    void setSendEventResult(uint32_t r) { sendEventResult_ = r; }

    bool dllMain(uint32_t reason);
    bool moduleHook(bool load);
    bool run(panel::Routine r, uint32_t argument);
    size_t areaCount() const { return areaCount_; }
    panel::AreaFacts areaAt(size_t i) const { return areas_[i]; }
    bool callHandler(size_t index, int32_t x, int32_t y, uint32_t flags, uint16_t cw, int32_t& result);
    bool callCallback(int32_t value, uint16_t cw, double& result);
    bool draw(panel::PictureFacts& p, const char* saveAs);

    size_t callCount() const { return callCount_; }
    panel::CallFacts callAt(size_t i) const { return calls_[i]; }
    size_t commandCount() const { return commandCount_; }
    panel::CommandFacts commandAt(size_t i) const { return commands_[i]; }
    size_t hostObjectCount() const { return 3; }
    panel::HostObject hostObjectAt(size_t i) const;

    void line(const panel::Text& t);
    // A panel case: the panel command's answer, in these lines.
    bool panel(const panel::Case& c);

    // ---- As a gauge of a panel ----------------------------------------------
    bool faulted() const { return failure_ == Failure::Fault; }
    // A panel's gauges share one simulation; alone, a gauge has its own.
    void useSimulation(panel::Variables* shared) { variables_ = shared ? shared : &ownVariables_; }
    // Windows' loader ran the entry point when it loaded the library.
    bool attach() { return true; }
    // The last drawing, 0x00RRGGBB in the low bytes, top row first.
    const uint32_t* pixels(int32_t& width, int32_t& height) const {
        width = lastWidth_;
        height = lastHeight_;
        return reinterpret_cast<const uint32_t*>(lastPixels_);
    }

    // ---- Reached from the service table -----------------------------------
    uint32_t service(uint32_t slot, uint32_t a0, uint32_t a1, uint32_t a2);
    [[noreturn]] void forbidden(uint32_t slot);

    // The last picture draw() made: 32-bit pixels, blue first, top row first.
    const uint8_t* lastPicture(int& width, int& height) const {
        width = lastWidth_;
        height = lastHeight_;
        return lastPixels_;
    }

    // Calls an exported routine by name with up to four arguments (the `call` command).
    bool callExport(const char* name, const uint32_t* args, uint32_t argc, uint32_t& result);

private:
    struct Picture {
        uint32_t id = 0;
        int32_t width = 0, height = 0;
        HBITMAP bitmap = nullptr, mask = nullptr;
    };
    // An element as the host reads it: what a records case reports, and
    // what the host needs to draw and bind it.
    struct Element : panel::ElementFacts {
        uint32_t varAddress = 0;
        double verticalScale = 0;
        uint32_t horizontalVarAddress = 0;  // a slider moved along x (its token among the facts)
        double horizontalScale = 0;
        int firstPicture = 0, pictures = 0;
        int parent = -1;
    };
    static constexpr int kMaxElements = 16, kMaxPictures = 64, kMaxCalls = 256, kMaxCommands = 256, kMaxAreas = 256;
    static constexpr int kMaxExports = 16;

    template <class F>
    bool guarded(F& work);
    bool readBitmaps(panel::PictureFacts* out, size_t capacity, size_t& count);
    bool readVersion(panel::VersionFacts& v);
    bool loaderCall(const char* who, void* routine, uint32_t argument, uint32_t& result);
    panel::Text& runawaySentence(panel::Text& why, uint32_t where);
    bool badFile(const panel::Text& why);
    bool fault(const panel::Text& why);
    bool inImage(uint32_t address, uint32_t length) const;
    bool word(uint32_t address, uint32_t& value, const char* what);
    bool pointer(uint32_t address, uint32_t& value, const char* what, bool mayBeNull);
    bool readExports();
    bool readGauge();
    bool readElement(uint32_t address, int depth, int parent);
    bool loadPicture(uint32_t id, Picture& p);
    bool readMouseTable(uint32_t address);
    bool call(const char* name, uint32_t target, const uint32_t* args, uint32_t argc, uint16_t cw, bool returnsFloat,
              CallFrame& frame);
    void refreshBindings();
    [[noreturn]] void brokenPromise(const panel::Text& why);
    friend struct NativeServices;
    const char* handlerName(uint32_t handler);
    bool drawElement(HDC canvas, HDC source, int index);
    bool callValueCallback(const Element& icon, uint16_t cw, double& result);

    const char* outDir_;
    panel::Text error_;
    Failure failure_ = Failure::None;

    // The library.
    char path_[MAX_PATH] = {};
    HMODULE module_ = nullptr;
    void* reservation_ = nullptr;  // the preferred base, taken to make Windows move the library
    uint32_t base_ = 0, preferredBase_ = 0, sizeOfImage_ = 0, entryPoint_ = 0;
    char moduleName_[MAX_PATH] = {};
    panel::ExportFacts exports_[kMaxExports];
    char exportNames_[kMaxExports][64] = {};
    size_t exportCount_ = 0;
    uint32_t linkage_ = 0, importTable_ = 0, header_ = 0, loadHook_ = 0, unloadHook_ = 0;
    panel::HeaderFacts headerFacts_;
    char gaugeName_[128] = {};
    Element elements_[kMaxElements];
    int elementCount_ = 0;
    Picture pictures_[kMaxPictures];
    int pictureCount_ = 0;
    void* versionData_ = nullptr;
    uint8_t* lastPixels_ = nullptr;
    int lastWidth_ = 0, lastHeight_ = 0;

    // The host's own memory, which the library sees.
    // One service table for every gauge the process loads, as the simulator
    // has; its routines serve the gauge the host is calling at the time.
    static uint32_t services_[panel::kServiceSlots];
    uint32_t imageInfo_[4] = {};
    int32_t mousePoint_[2] = {};

    // The state of a run.
    panel::Variables ownVariables_;
    panel::Variables* variables_ = &ownVariables_;
    uint32_t sendEventResult_ = panel::kSendEventResult;
    panel::ServiceState serviceState_;
    panel::AreaFacts areas_[kMaxAreas];
    size_t areaCount_ = 0;
    panel::CallFacts calls_[kMaxCalls];
    char callers_[kMaxCalls][96] = {};  // each call keeps the name of the routine that made it
    size_t callCount_ = 0;
    panel::CommandFacts commands_[kMaxCommands];
    size_t commandCount_ = 0;
    const char* caller_ = "";
    char callerText_[96] = {};
};
