// Each host contract held to its word, at compile time: for every concept of
// panel/basics/host_contracts.h, a host with exactly the concept's members and no
// more, handed to every shared template that names the concept. A member a
// template uses that its concept leaves out fails to compile here, by name,
// instead of in the next host that trusts the concept.
//
// The hosts are made of one small part a duty (a member, or the calls that
// belong together), so a host is visibly the list of its concept. Nothing
// here runs: the functions are compiled, never called.
#include "panel/basics/host_contracts.h"
#include "panel/check/check_command.h"
#include "panel/check/gauges_command.h"
#include "panel/check/panel_check_disk.h"
#include "panel/config/gauge_lookup.h"
#include "panel/config/panel_alias.h"
#include "panel/edit/edit_command.h"
#include "panel/edit/import_clashes.h"
#include "panel/edit/import_files.h"
#include "panel/edit/window_import.h"
#include "panel/edit/install_command.h"
#include "panel/edit/pending_copies.h"
#include "panel/edit/new_panel_command.h"
#include "panel/edit/panel_edit.h"
#include "panel/edit/panel_save.h"
#include "panel/edit/panel_file_view.h"
#include "panel/run/batch_runner.h"
#include "panel/run/panel_command.h"
#include "panel/run/panel_libraries.h"
#include "panel/run/panel_listing.h"
#include "panel/run/panel_runner.h"
#include "panel/run/services.h"
#include "panel/session/check_edited.h"
#include "panel/session/edited_panel.h"
#include "panel/session/import_choice.h"
#include "panel/session/new_panel_window.h"
#include "panel/session/window_overlays.h"
#include "panel/session/window_session.h"
#include "panel/still/still_listing.h"

namespace contracts {

using namespace panel;

// ---- The parts --------------------------------------------------------------

struct Says {  // Lines
    // The bodies here and below do nothing or return a fixed value: the compiler looks only at
    // names, parameters and return types.
    void line(const Text&) {}
};
struct Joins {
    void join(const char*, const char*, char*, size_t) {}
};
// The callback's type is a template parameter, so a shared template may pass its own lambda
// without naming a function type.
struct Lists {
    template <class F>
    void forEachFile(const char*, F) {}
};
struct TellsFolders {
    bool isFolder(const char*) { return false; }
};
struct NamesGauges {
    bool gaugeNames(const char*, GaugeNames&) { return false; }
};
struct MakesWhole {  // FullPaths
    void fullPath(const char*, char*, size_t) {}
    bool sameFile(const char*, const char*) { return false; }
};
struct Reads {  // ReadFiles
    char* readAll(const char*, size_t&, Text&) { return nullptr; }
};
// Kept apart from Lists, whose call returns nothing: a template that asks for FolderFiles alone
// must not lean on this call or on its bool.
struct ListsEntries {  // FolderEntries
    template <class F>
    bool forEachEntry(const char*, F) {
        return false;
    }
};
// A part of its own, so that a host can save pictures without also having the calls that replace
// files.
struct SavesPictures {
    bool savePicture(const Canvas&, int, const char*, Text&) { return false; }
};
struct Saves {  // SaveFiles
    bool readOnly(const char*) { return false; }
    bool exists(const char*) { return false; }
    bool same(const char*, const char*, size_t, bool&, Text&) { return false; }
    bool writeNew(const char*, const char*, size_t, Text&) { return false; }
    bool keepAsBackup(const char*, const char*, Text&) { return false; }
    bool replace(const char*, const char*, Text&) { return false; }
    bool placeNew(const char*, const char*, Text&) { return false; }
    bool undoBackup(const char*, const char*, Text&) { return false; }
    bool remove(const char*, Text&) { return false; }
};

// ---- The hosts: each exactly one concept ------------------------------------

struct JoinHost : Joins {};
// Structs inherit publicly by default, so the members of the parts count as the host's own when a
// concept is checked.
struct FolderHost : Joins, Lists, TellsFolders {};
struct LookupHost : Joins, Lists, NamesGauges {};
struct SaveHost : Saves {};
struct ReadHost : Reads {};
struct FullHost : MakesWhole {};
struct EditHost : Joins, Lists, TellsFolders, Saves, Reads, MakesWhole {};
struct AliasHost : Joins, Reads {};
// This is EditHost without MakesWhole: an install template that began to ask for fullPath or
// sameFile would stop compiling.
struct InstallHost : Joins, Lists, TellsFolders, Saves, Reads {};
struct FindingHost : Joins, Lists, TellsFolders, NamesGauges, Reads {};
struct MendHost : Saves, Reads {};  // the mend of stray black: SaveFiles and ReadFiles
struct MendFolderHost : Joins, Lists, TellsFolders, Saves {};  // the shown background found: FolderFiles and SaveFiles
// FindingHost's parts and Saves, since a check may also write its fixes. Templates that only look
// are given FindingHost instead, so they cannot come to depend on saving.
struct CheckHost : Joins, Lists, TellsFolders, NamesGauges, Reads, Saves {};
struct EntriesHost : ListsEntries {};
struct ShelfFolderHost : Joins, ListsEntries {};                 // a shelf's folder: FolderEntries and JoinPaths
struct ShelfHost : Joins, Lists, TellsFolders, ListsEntries {};  // shelfOfPanel's FolderEntries and FolderFiles
struct GaugesHost : Joins, Lists, TellsFolders, NamesGauges, Reads, ListsEntries, SavesPictures {};
// GaugesHost without SavesPictures, so the gallery cannot quietly start to use savePicture.
struct GalleryHost : Joins, Lists, TellsFolders, NamesGauges, Reads, ListsEntries {};  // GaugeGallery's FindingFiles and FolderEntries

struct ServicesHost {
    uint32_t rootElement() { return 0; }
    uint32_t gaugeHeader() { return 0; }
    void attachBackground() {}
    void refreshBindings() {}
    void installMouseTable(uint32_t) {}
    uint32_t sendEvent(uint32_t, int32_t) { return 0; }
    void brokenPromise(const Text&) {}
};

// Facts are returned as empty braces, so each fact type named here must stay constructible from
// them. A member added to GaugeHost has to be added here as well, or the assertion below fails.
struct OneLibrary {  // GaugeHost
    bool load(const Case&) { return false; }
    const char* error() { return ""; }
    const char* moduleName() { return ""; }
    uint32_t base() { return 0; }
    uint32_t preferredBase() { return 0; }
    size_t exportCount() { return 0; }
    ExportFacts exportAt(size_t) { return {}; }
    bool bitmaps(PictureFacts*, size_t, size_t&) { return false; }
    bool version(VersionFacts&) { return false; }
    bool records(HeaderFacts&, ElementFacts*, size_t, size_t&) { return false; }
    void resetSimulation() {}
    void setVariable(uint32_t, int32_t) {}
    int32_t variable(uint32_t) { return 0; }
    void bind() {}
    bool dllMain(uint32_t) { return false; }
    bool moduleHook(bool) { return false; }
    bool run(Routine, uint32_t) { return false; }
    size_t areaCount() { return 0; }
    AreaFacts areaAt(size_t) { return {}; }
    void setSendEventResult(uint32_t) {}
    bool callHandler(size_t, int32_t, int32_t, uint32_t, uint16_t, int32_t&) { return false; }
    bool callCallback(int32_t, uint16_t, double&) { return false; }
    bool draw(PictureFacts&, const char*) { return false; }
    size_t callCount() { return 0; }
    CallFacts callAt(size_t) { return {}; }
    size_t commandCount() { return 0; }
    CommandFacts commandAt(size_t) { return {}; }
    size_t hostObjectCount() { return 0; }
    HostObject hostObjectAt(size_t) { return {}; }
    bool panel(const Case&) { return false; }
};

// Only what a gauge on a panel needs beyond a single library; the rest is inherited, so PanelGauge
// is checked against both sets of members together.
struct PanelLibrary : OneLibrary {  // PanelGauge
    bool faulted() { return false; }
    void useSimulation(Variables*) {}
    bool attach() { return false; }
    const uint32_t* pixels(int32_t&, int32_t&) { return nullptr; }
};

// The host also takes the lines itself, which is why the panel commands below are passed no
// separate output. Its newGauge and deleteGauge name PanelLibrary, which ties the host to one
// gauge type; PanelHost is therefore checked with the pair of them.
struct WholePanel : Joins, Lists, TellsFolders, NamesGauges, Reads, Says {  // PanelHost
    PanelLibrary* newGauge() { return nullptr; }
    void deleteGauge(PanelLibrary*) {}
    bool loadBackground(const char*, int32_t&, int32_t&, Text&) { return false; }
    const uint32_t* background() { return nullptr; }
    uint32_t* canvas(int32_t, int32_t) { return nullptr; }
    bool savePicture(const Canvas&, int, const char*, Text&) { return false; }
};
// There is a hasUnitH but no hasUnitW here: the templates that write move and size arguments may
// ask only whether a height was given.
struct PlacedGauges {  // PlacedUnits
    const GaugeLine& lineOf(int) const { return line; }
    int32_t unitX(int) const { return 0; }
    int32_t unitY(int) const { return 0; }
    int32_t unitW(int) const { return 0; }
    bool hasUnitH(int) const { return false; }
    int32_t unitH(int) const { return 0; }
    // A real member, because lineOf returns a reference and needs an object that outlives the
    // call.
    GaugeLine line;
};
// The questions are const and the three changing calls are not, so a template that moves or sizes
// a gauge through a const reference fails to compile.
struct LayoutGauges : PlacedGauges {  // LayoutRunner
    int placementCount() const { return 0; }
    int placementAt(int32_t, int32_t) const { return -1; }
    PanelRect rectOf(int) const { return {}; }
    Scale scale() const { return {}; }
    bool hasUnitW(int) const { return false; }
    void moveTo(int, int32_t, int32_t) {}
    void sizeTo(int, int32_t, int32_t) {}
    void unsize(int) {}
};
struct EditingPanel : WholePanel, Saves, MakesWhole {};  // EditingHost
// The extra part stays out of EditingPanel, so that the session can be compiled both with and
// without a host that lists folder entries.
struct EditingShelf : EditingPanel, ListsEntries {};  // EditingHost and FolderEntries: the session's gallery

// These lines prove that each host has enough for its concept; the functions below prove that the
// concept has enough for its templates. A concept that gains a member fails here until the
// matching part gains it too. Hosts that join several concepts, such as MendHost, have no line
// here and are tested only where they are passed on.
static_assert(Lines<Says>);
static_assert(JoinPaths<JoinHost>);
static_assert(FolderFiles<FolderHost>);
static_assert(LookupFiles<LookupHost>);
static_assert(SaveFiles<SaveHost>);
static_assert(ReadFiles<ReadHost>);
static_assert(FullPaths<FullHost>);
static_assert(EditFiles<EditHost>);
static_assert(AliasFiles<AliasHost>);
static_assert(InstallFiles<InstallHost>);
static_assert(FindingFiles<FindingHost>);
static_assert(CheckFiles<CheckHost>);
static_assert(FolderEntries<EntriesHost>);
static_assert(GaugesFiles<GaugesHost>);
static_assert(GaugeServices<ServicesHost>);
static_assert(GaugeHost<OneLibrary>);
static_assert(PanelGauge<PanelLibrary>);
static_assert(PanelHost<WholePanel, PanelLibrary>);
static_assert(EditingHost<EditingPanel, PanelLibrary>);
static_assert(PlacedUnits<PlacedGauges>);
static_assert(LayoutRunner<LayoutGauges>);

// ---- Every template, with the hosts of the concepts it names ---------------

void lines(Says& out, const EditRequest& r, OwnedEditRoom& room, EditResult& result, const PanelView& view,
           const Findings& found, Text& error) {
    // The calls are grouped by the concept they need, not in the order of a real run. Empty
    // strings, nulls and zeros only fill parameters, so no meaning should be read into them.
    editedBytes(out, r, room, result, error);
    listChanges("", 0, result, out);
    listPanel(out, view);
    listStillElements(nullptr, 0, out);
    detail::CheckTally tally;
    detail::printFindings(out, "", found, false, tally);
}

void joinPaths(JoinHost& files, Text& error) {
    // A local array, so that sizeof gives the buffer's length and not that of a pointer. Its small
    // size does not matter, as nothing is ever written to it.
    char out[8] = {};
    aliasTarget(files, "", Slice{}, out, sizeof out);
    refuseAlias(files, "", "", "", 0, "", error);
    AliasFollower::target(files, "", Slice{}, out, sizeof out);
}

void folderFiles(FolderHost& files, SearchFolders& folders) {
    char out[8] = {};
    fileNamed(files, "", "", out, sizeof out);
    backgroundPath(files, "", Slice{}, out, sizeof out);
    chooseFolders(files, "", nullptr, folders);
}

void lookupFiles(LookupHost& files, const GaugeLine& g, const PendingCopies& pending) {
    resolveGauge(files, nullptr, 0, g);
    PanelFileView<LookupHost> with(files, &pending);
    // This call is needed although the view is instantiated whole at the end: an explicit
    // instantiation leaves out member templates, so forEachFile is compiled only when called with
    // some callback.
    with.forEachFile("", [](const char*) {});
    // The view stands in for the host it wraps, so the same lookup must accept it, while the view
    // itself may use nothing beyond what LookupHost offers.
    resolveGauge(with, nullptr, 0, g);
}

void saveFiles(SaveHost& files, Says& out, const CheckRequest& check, CheckRoom& room, const EditRequest& r,
               const EditResult& result, SaveName& name, Text& error) {
    bool saved = false;
    detail::writeTemporary(files, "", "", 0, name, error);
    saveReplacing(files, "", "", 0, "", 0, name, error);
    saveNew(files, "", "", 0, error);
    saveEdited(files, out, r, result, error);
    warnOfMissingBackgrounds(files, out, r);
    // Called directly and not only through runCheck: CheckHost has more members and would hide it
    // if the fixes began to use one that SaveFiles lacks.
    detail::applyFixes(files, out, check, room, "", 0, "", 0, saved, error);
}

void editFiles(EditHost& files, Says& out, const EditRequest& r, const ImportSet& set, Text& error) {
    runEdit(files, out, r, error);
    ImportSet read;
    readImports(files, r.edits, r.count, "", nullptr, false, read, error);
    warnOfImportClashes(files, out, "", nullptr, "", 0, set, error);
    // The lambda takes the place of the save that goes with the copies. The same template is
    // compiled again in installFiles, with a host that has no full paths, so it may not use those.
    saveWithCopies(files, out, *set.copies, false, "", error, [] { return 0; });
}

void aliasFiles(AliasHost& files, const TextFacts& facts, Text& said, Text& error) {
    FollowedAlias followed;
    // Both ways of following an alias get the same narrow host, so neither may do more than join
    // paths and read files.
    followed.follow(files, "", "", 0, said, error);
    AliasFollower follower;
    AliasTrail trail("");
    follower.follow(files, "", facts, trail, said);
}

void installFiles(InstallHost& files, Says& out, const InstallRequest& r, const GaugeFolder& into,
                  PendingCopies& pending, Text& error) {
    copyLibrary(files, out, into, "", "", 0, false, false, error);
    runInstall(files, out, r, error);
    runNewPanel(files, out, NewPanelRequest{}, error);
    NewPanelOpening next;
    newPanelForWindow(files, out, "", "", nullptr, nullptr, next, error);
    stageAddedLibrary(files, "", nullptr, pending, "", nullptr, 0, error);
    saveWithCopies(files, out, pending, false, "", error, [] { return 0; });
}

void findingFiles(FindingHost& files, const SearchFolders& folders, const PanelWindowConfig& w, const GaugeLine& g,
                  CheckRoom& room, Text& error) {
    int32_t units = 0;
    size_t length = 0;
    char out[8] = {};
    const char* folder = "";
    // The variable units fills two parameters at once; as the call is never made, the overlap has
    // no effect. The same goes for out and length in checkOneFile below.
    detail::checkBackground(files, folders, w, room.found, units, units, room.strayBlack, error);
    checkStrayBlack(files, folders, w, nullptr, BitmapHeader{}, 0, 1, room.found, error);
    detail::nearestName(files, folders, "", out, sizeof out, folder);
    CopyPlacement where;
    detail::checkGauge(files, folders, g, room, 0, 0, where, error);
    // The finding host has no save calls, so a check that started to write while it looks would
    // fail to compile here.
    checkOnDisk(files, "", nullptr, room, error);
    detail::checkOneFile(files, "", "", 0, nullptr, room, out, out, length, length, error);
}

void mendFiles(MendHost& files, MendFolderHost& folder, Says& out, const PanelWindowConfig& w, MendRecord& record,
               Text& error) {
    char path[8] = {};
    // The mend gets a host that cannot search folders, and the search for the shown background
    // gets one that cannot read contents. Joining the two hosts would hide a template that crosses
    // this line.
    runMendBlack(files, out, "", 1, error);
    mendPicture(files, out, "", record, error);
    undoMend(files, out, record, error);
    shownBackgroundPath(folder, "", w, path, sizeof path, error);
}

void folderEntries(ShelfFolderHost& folder, ShelfHost& files, ReadHost& reads, GaugeShelf& shelf, ShelfLibrary& library,
                   Text& error) {
    bool listed = false;
    // Three hosts keep the three steps apart: adding a folder needs only its entries and joined
    // paths, the shelf of a panel also needs the folder calls, and reading a library needs nothing
    // but readAll.
    shelf.addFolder(folder, "", "", listed);
    shelfOfPanel(files, "", nullptr, shelf, error);
    readShelfLibrary(reads, library, nullptr, error);
}

void gaugesFiles(GaugesHost& files, FindingHost& finding, Says& out, const GaugeShelf& shelf, const GaugeLine& g,
                 SearchFolders& folders, PanelConfig& config, GaugeLines& lines,
                 Grown<detail::AircraftPanel>& panels, Text& error) {
    char path[8] = {};
    Text t;
    // A view with a shelf and no pending copies is a different type from the one in lookupFiles,
    // so the lookups are compiled once more for it, next to the bare host.
    PanelFileView<FindingHost, GaugeShelf> lookup(finding, nullptr, &shelf);
    meantLibrary(finding, folders, g, path, sizeof path);
    meantLibrary(lookup, folders, g, path, sizeof path);
    detail::noLibraryWords(lookup, folders, g, t);
    detail::readPanelLines(finding, lookup, shelf, "", nullptr, "", 0, config, lines, error);
    detail::findPanels(files, "", panels, lines);
    detail::printGauges(out, shelf, lines, 0);
    runGauges(files, out, GaugesRequest{}, error);
}

void placedUnits(const PlacedGauges& gauges) {
    // Compiled with the narrow PlacedGauges; through LayoutGauges alone, a use of hasUnitW or
    // scale would go unnoticed.
    moveArgument(gauges, 0);
    sizeArgument(gauges, 0);
}

void checkFiles(CheckHost& files, Says& out, const CheckRequest& r, Text& error) { runCheck(files, out, r, error); }

void gaugeServices(ServicesHost& host, ServiceState& state) { serve(host, state, "", 0, nullptr); }

void panelHost(WholePanel& host, PanelRunner<WholePanel, PanelLibrary>& runner, const PanelRequest& r, const Case& c,
               Text& error) {
    panelCommand(runner, host, r, c, nullptr, nullptr, 0, 0, 1, "", error);
    // The gauge type has to be written out, because no argument here carries it; panelCommand
    // above can take it from the runner's type.
    runPanelCommand<PanelLibrary>(host, r, c, nullptr, nullptr, 0, 0, 1, "", error);
}

void editingHost(EditingPanel& host, EditedPanel<EditingPanel, PanelLibrary>& edited, Says& out, Text& error) {
    edited.save(out, error);
    checkEdited(edited, host, out, error);
    // Built and read with the same host, which offers no folder entries, so choosing an import may
    // not list any.
    ImportChoice<EditingPanel, PanelLibrary> choice(host);
    choice.read(host, "", "", error);
}

}  // namespace contracts

// The class templates whole: every member of each, with the hosts of their concepts.
template class panel::BatchRunner<contracts::OneLibrary, contracts::Says>;
// Ordinary use compiles only the members that are called; these lines compile the others as well.
// They stand outside the contracts namespace because an explicit instantiation must appear in a
// namespace that encloses its template.
template class panel::PanelLibraries<contracts::WholePanel, contracts::PanelLibrary>;
template class panel::PanelRunner<contracts::WholePanel, contracts::PanelLibrary>;
template class panel::EditedPanel<contracts::EditingPanel, contracts::PanelLibrary>;
template class panel::WindowSession<contracts::EditingPanel, contracts::PanelLibrary, contracts::Says>;
// The second session host can list folder entries and the first cannot. Both lines are needed: one
// shows that the session does without them, the other that its code for them compiles.
template class panel::WindowSession<contracts::EditingShelf, contracts::PanelLibrary, contracts::Says>;
template class panel::GaugeGallery<contracts::GalleryHost>;
template class panel::LayoutEditor<contracts::LayoutGauges>;
// This covers the view with its default second argument; the one with a shelf is compiled only as
// far as gaugesFiles uses it.
template class panel::PanelFileView<contracts::LookupHost>;
