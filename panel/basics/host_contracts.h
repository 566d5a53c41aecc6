// What a host must provide to the shared code, in one place: each duty a
// concept, each member a line. The shared templates name the concept they
// need, so a host that lacks a member is told so at the concept, by name,
// instead of deep inside a runner.
//
// Written without the standard library's <concepts>: gaugehost has no C++
// runtime, and a requires-expression needs none.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/host_facts.h"
#include "panel/basics/panel_picture.h"
#include "panel/basics/panel_rules.h"
#include "panel/basics/text.h"

namespace panel {

// Named here, defined with the code that reads them: a batch case
// (run/batch_cases.h), a library's gauge names (still/gauge_name.h) and a
// gauge line as panel.cfg's reader keeps it (config/panel_config.h). The
// concepts only pass them by reference, so the contracts need no more of them
// and stay at the bottom of panel/, below the folders that read them.
struct Case;
struct GaugeNames;
struct GaugeLine;

namespace contract {
template <class A, class B>
inline constexpr bool kSame = false;
template <class A>
inline constexpr bool kSame<A, A> = true;
}  // namespace contract

// An expression of exactly this type (a member's declared result).
template <class T, class U>
concept Yields = contract::kSame<T, U>;

// Where answers go, one line at a time.
template <class T>
concept Lines = requires(T& out, const Text& t) {
    out.line(t);  // one line of an answer, without its ending
};

// How a host reaches a gauge while serving its calls (services.h).
template <class T>
concept GaugeServices = requires(T& h, uint32_t u, int32_t i, const Text& why) {
    { h.rootElement() } -> Yields<uint32_t>;            // the gauge's root element, as the gauge sees it
    { h.gaugeHeader() } -> Yields<uint32_t>;            // the gauge's header, as the gauge sees it
    h.attachBackground();                               // the background's picture linked into its element
    h.refreshBindings();                                // every variable binding from the simulation
    h.installMouseTable(u);                             // reads the table the gauge hands over
    { h.sendEvent(u, i) } -> Yields<uint32_t>;          // applies and records a command; what the gauge gets back
    h.brokenPromise(why);                               // stops the call (never returns)
};

// One loaded library, as a batch case or a panel runs it (batch_runner.h).
template <class T>
concept GaugeHost = requires(T& g, const Case& c, size_t n, uint32_t u, int32_t i, uint16_t cw, bool b,
                             Routine r, int32_t& result, double& value, size_t& count, PictureFacts& picture,
                             PictureFacts* pictures, VersionFacts& version, HeaderFacts& header,
                             ElementFacts* elements) {
    { g.load(c) } -> Yields<bool>;                      // loads the case's library; false with error()
    { g.error() } -> Yields<const char*>;               // the last failure, one sentence
    { g.moduleName() } -> Yields<const char*>;          // the export directory's own name
    { g.base() } -> Yields<uint32_t>;                   // where the library was loaded
    { g.preferredBase() } -> Yields<uint32_t>;          // where it asked to be
    { g.exportCount() } -> Yields<size_t>;              // its exports
    { g.exportAt(n) } -> Yields<ExportFacts>;           // one export, found by name and by ordinal
    { g.bitmaps(pictures, n, count) } -> Yields<bool>;  // every bitmap resource as loaded
    { g.version(version) } -> Yields<bool>;             // the version block as read
    { g.records(header, elements, n, count) } -> Yields<bool>;  // header and element tree as read
    g.resetSimulation();                                // every variable back to zero
    g.setVariable(u, i);                                // one variable of the simulation
    { g.variable(u) } -> Yields<int32_t>;               // its value
    g.bind();                                           // the elements' bindings, from the simulation
    { g.dllMain(u) } -> Yields<bool>;                   // the entry point, with this reason
    { g.moduleHook(b) } -> Yields<bool>;                // the module's load or unload routine
    { g.run(r, u) } -> Yields<bool>;                    // one of the gauge's routines
    { g.areaCount() } -> Yields<size_t>;                // the installed mouse table
    { g.areaAt(n) } -> Yields<AreaFacts>;               // one entry of it
    g.setSendEventResult(u);                            // what the next commands answer
    { g.callHandler(n, i, i, u, cw, result) } -> Yields<bool>;  // an area's handler at a point
    { g.callCallback(i, cw, value) } -> Yields<bool>;   // the icon's value callback
    { g.draw(picture, "") } -> Yields<bool>;            // the gauge drawn (and saved, when named)
    { g.callCount() } -> Yields<size_t>;                // every service call so far
    { g.callAt(n) } -> Yields<CallFacts>;               // one of them
    { g.commandCount() } -> Yields<size_t>;             // every command sent so far
    { g.commandAt(n) } -> Yields<CommandFacts>;         // one of them
    { g.hostObjectCount() } -> Yields<size_t>;          // the host objects a gauge is handed
    { g.hostObjectAt(n) } -> Yields<HostObject>;        // one of them
    { g.panel(c) } -> Yields<bool>;                     // a panel case, answered in lines
};

// A library as one gauge of a panel: a gauge host, sharing the panel's simulation.
template <class T>
concept PanelGauge = GaugeHost<T> && requires(T& g, Variables* shared, int32_t& w, int32_t& h) {
    { g.faulted() } -> Yields<bool>;                    // its last failure was a misbehaviour, not a bad file
    g.useSimulation(shared);                            // the panel's one simulation
    { g.attach() } -> Yields<bool>;                     // what Windows' loader runs at load, where the host must
    { g.pixels(w, h) } -> Yields<const uint32_t*>;      // its last drawing, 0x00RRGGBB, top row first
};

// The placed gauges as a gesture's edit reads them (moveArgument,
// sizeArgument in run/panel_layout.h): placement k's line and its place and
// size in the file's units.
template <class T>
concept PlacedUnits = requires(const T& r, int k) {
    { r.lineOf(k) } -> Yields<const GaugeLine&>;        // the gauge line it was placed from
    { r.unitX(k) } -> Yields<int32_t>;                  // its place, in the file's units
    { r.unitY(k) } -> Yields<int32_t>;
    { r.unitW(k) } -> Yields<int32_t>;                  // its width, in the file's units
    { r.hasUnitH(k) } -> Yields<bool>;                  // whether its line gives a height
    { r.unitH(k) } -> Yields<int32_t>;
};

// The placed gauges as layout mode picks, moves and sizes them (LayoutEditor
// in run/panel_layout.h): what an edit reads, where each is drawn, and its
// placement changed while a gesture lasts.
template <class T>
concept LayoutRunner = PlacedUnits<T> && requires(T& r, const T& c, int k, int32_t i) {
    { c.placementCount() } -> Yields<int>;              // the gauges placed in the shown window
    { c.placementAt(i, i) } -> Yields<int>;             // the topmost one at a panel point; -1: none
    { c.rectOf(k) } -> Yields<PanelRect>;               // where it is drawn, in panel pixels
    { c.scale() } -> Yields<Scale>;                     // the panel's pixels to the file's units
    { c.hasUnitW(k) } -> Yields<bool>;                  // whether its line gives a width
    r.moveTo(k, i, i);                                  // placed at other units
    r.sizeTo(k, i, i);                                  // sized to other units
    r.unsize(k);                                        // sized as its line gives it again
};

// Paths made as the host's file system makes them: the file an alias names
// (panel_alias.h), and every folder and file looked for.
template <class T>
concept JoinPaths = requires(T& f, const char* path, char* out, size_t capacity) {
    f.join(path, path, out, capacity);                  // a folder and a name into a path
};

// Folders and the files in them: where a panel's gauges are looked for
// (chooseFolders) and a file of a name found there, case aside (fileNamed).
template <class T>
concept FolderFiles = JoinPaths<T> && requires(T& f, const char* path) {
    f.forEachFile(path, [](const char*) {});            // calls back with every file name in a folder
    { f.isFolder(path) } -> Yields<bool>;               // whether a path is a folder
};

// One entry of a folder as the host lists it: its name, whether it is a
// folder (a link to one counts as one), and a file's length in bytes.
struct FolderEntry {
    const char* name = "";
    bool folder = false;
    uint64_t bytes = 0;
};

// Every entry of a folder, files and folders, without "." and "..", in the
// order the file system lists them; false when the folder cannot be listed
// (there is none, or it may not be read). The gauges listing walks the
// simulator's folders so, and knows a file's length before it reads it.
template <class T>
concept FolderEntries = requires(T& f, const char* path) {
    { f.forEachEntry(path, [](const FolderEntry&) {}) } -> Yields<bool>;  // calls back with every entry
};

// Finding a gauge line's library (resolveGauge): the folders' files and the
// gauges each holds.
template <class T>
concept LookupFiles = JoinPaths<T> && requires(T& f, const char* path, GaugeNames& names) {
    f.forEachFile(path, [](const char*) {});            // calls back with every file name in a folder
    { f.gaugeNames(path, names) } -> Yields<bool>;      // its gauges' names, read from the file (gauge_name.h)
};

// Saving a file a builder keeps (panel_save.h); each false with a few words in why.
template <class T>
concept SaveFiles = requires(T& f, const char* path, const char* bytes, size_t length, bool& equal, Text& why) {
    { f.readOnly(path) } -> Yields<bool>;
    { f.exists(path) } -> Yields<bool>;
    { f.same(path, bytes, length, equal, why) } -> Yields<bool>;  // compares the file with bytes
    { f.writeNew(path, bytes, length, why) } -> Yields<bool>;     // a new file, flushed to the disk
    { f.keepAsBackup(path, path, why) } -> Yields<bool>;          // the file kept under the backup's name
    { f.replace(path, path, why) } -> Yields<bool>;               // the new file takes the file's name
    { f.placeNew(path, path, why) } -> Yields<bool>;              // the new file takes a name no file has
    { f.undoBackup(path, path, why) } -> Yields<bool>;            // the old bytes under the file's name again
    { f.remove(path, why) } -> Yields<bool>;
};

// Reading a whole file: a buffer freed with releaseMemory(), or null with the reason.
template <class T>
concept ReadFiles = requires(T& f, const char* path, size_t& length, Text& why) {
    { f.readAll(path, length, why) } -> Yields<char*>;
};

// A path as a command line names it, made whole from the current folder, as
// the host's file system makes it (the panel a window is imported from), and
// two paths told apart by the file they reach, not by their names: a link or
// a second name of the panel is the panel (the import refuses it).
template <class T>
concept FullPaths = requires(T& f, const char* path, char* out, size_t capacity) {
    f.fullPath(path, out, capacity);                    // absolute; the path itself when it cannot be made so
    { f.sameFile(path, path) } -> Yields<bool>;         // one file: device and inode, or volume and file index; false when either cannot be opened
};

// What the edit command needs: the alias rule's paths (it refuses an alias),
// saving, and for a window imported from another panel that panel's folders
// and files, read whole, and the files it brings copied.
template <class T>
concept EditFiles = FolderFiles<T> && SaveFiles<T> && ReadFiles<T> && FullPaths<T>;

// Following an alias to the panel it names, and reading that panel (panel_alias.h, check's follower).
template <class T>
concept AliasFiles = JoinPaths<T> && ReadFiles<T>;

// What the install command needs, and the pending copies' staging and save: finding, reading and saving files.
template <class T>
concept InstallFiles = FolderFiles<T> && SaveFiles<T> && ReadFiles<T>;

// What check's findings read (panel_check_disk.h): the folders searched, the
// gauges each library holds, whole files (backgrounds, an alias's panel).
template <class T>
concept FindingFiles = FolderFiles<T> && LookupFiles<T> && ReadFiles<T>;

// What the check command needs: its findings' files, and saving for --fix.
template <class T>
concept CheckFiles = FindingFiles<T> && SaveFiles<T>;

// What the gauges listing needs (gauges_command.h): the simulator's folders
// walked entry by entry, check's reading of a gauge line's library, and the
// contact sheet saved as the host saves a picture.
template <class T>
concept GaugesFiles = FindingFiles<T> && FolderEntries<T> &&
                      requires(T& f, const char* path, const Canvas& canvas, Text& why) {
                          { f.savePicture(canvas, 1, path, why) } -> Yields<bool>;  // the sheet as a file
                      };

// The host of a whole panel (the panel runner), with its gauges of type G.
template <class T, class G>
concept PanelHost = PanelGauge<G> && FolderFiles<T> && LookupFiles<T> && ReadFiles<T> && Lines<T> &&
                    requires(T& h, G* gauge, const char* path, int32_t& w, int32_t& ht, int32_t size, Text& why,
                             const Canvas& canvas) {
                        { h.newGauge() } -> Yields<G*>;   // a gauge not yet loaded; null when there is no memory
                        h.deleteGauge(gauge);             // frees one, loaded or not
                        { h.loadBackground(path, w, ht, why) } -> Yields<bool>;  // a window's background picture
                        { h.background() } -> Yields<const uint32_t*>;  // its pixels, 0x00RRGGBB, top row first; null when there is no memory
                        { h.canvas(size, size) } -> Yields<uint32_t*>;  // room for the panel's picture; null when there is no memory
                        { h.savePicture(canvas, 1, path, why) } -> Yields<bool>;  // the picture as a file
                    };

// The host of a panel edited in the window: a panel host that also saves and
// reads files, and makes a path whole (the panel a window is imported from).
template <class T, class G>
concept EditingHost = PanelHost<T, G> && SaveFiles<T> && FullPaths<T>;

}  // namespace panel
