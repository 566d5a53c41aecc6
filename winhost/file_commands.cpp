/*
 * Turns a command line into a request for one of the panel:: run functions and the outcome into an
 * exit status. A command first reads its options, and a wrong one ends it with the status `usage`
 * gives, before the run function is called. Paths are then made full, the panel's text is loaded
 * where the command needs it, and the run function gets a file or host object, a line sink and a
 * Text for its error. The requests hold bare pointers to local buffers and loaded text, so these
 * must outlive the run.
 */
#include "winhost/file_commands.h"

#include "panel/check/check_command.h"
#include "panel/check/gauges_command.h"
#include "panel/edit/edit_command.h"
#include "panel/edit/edit_options.h"
#include "panel/edit/install_command.h"
#include "panel/edit/new_panel_command.h"
#include "panel/make/kit_template.h"
#include "panel/make/new_gauge_command.h"
#include "panel/basics/statuses.h"
#include "winhost/command_options.h"
#include "winhost/native_files.h"
#include "winhost/native_panel.h"
#include "winhost/runtime.h"

using panel::Text;

namespace {

// The sink the run functions print their lines through. Results go to rt::out while refusals go to
// rt::err, so the two can be told apart.
struct ConsoleLines {
    void line(const Text& t) { rt::out(t); }
};

// Prints the reason and gives back the status in one step, so a caller can end with `return
// refused(why)`. It is for trouble with files or memory; a wrong command line goes to `usage`
// instead.
int refused(const Text& why) {
    Text t;
    rt::err(t.str("gaugehost: ").str(why.c_str()));
    return panel::kUnusableFile;
}

// Sizes the array in runEditCommand, which EditOptions fills and is told the capacity of. Both
// uses must keep the same number.
constexpr int kMaxEdits = 64;

}  // namespace

// edit PANEL.cfg [--window N] [--move gaugeNN=X,Y]... [--size gaugeNN=W[,H]]... [--add REF=X,Y[,W[,H]]]...
//      [--remove gaugeNN]... [--renumber] [--add-window TITLE]... [--set KEY=VALUE]... [--unset KEY]...
//      [--title TEXT]... [--remove-window]... [--import-window OTHER.cfg:NN]... [--replace] [--dry-run];
//      --window (and --add-window, --import-window) applies to the edits after it.
int runEditCommand(int argc, char** argv, int (*usage)(const char*)) {
    // argv[1] is the command's own name and argv[2] its file, so options start at argv[3].
    if (argc < 3) return usage("edit needs a panel configuration file");
    panel::PanelEdit edits[kMaxEdits];
    panel::EditOptions options(edits, kMaxEdits);
    Text why;
    // Edits may repeat and their order matters, as --window applies to those after it. readOptions
    // has one destination per name, where a second --move would overwrite the first, so this
    // command has its own loop.
    for (int i = 3; i < argc; ++i) {
        const char* a = argv[i];
        const char* value = nullptr;
        // The value is taken before the option is read, so that both reach read() together. With
        // `--move gauge01=10,20` at i = 3, value becomes argv[4] and the loop goes on at 5.
        if (panel::EditOptions::takesValue(a)) {
            if (i + 1 >= argc) return usage(Text().str("'").str(a).str("' is not an option of edit").c_str());
            value = argv[++i];
        }
        // `continue` here belongs to the for loop and moves to the next argument; `break` leaves
        // just the switch and so reaches the usage line below it.
        switch (options.read(a, value, why)) {
            case panel::EditOptions::Read::Taken: continue;
            case panel::EditOptions::Read::Refused: return usage(why.c_str());
            case panel::EditOptions::Read::NotOurs: break;
        }
        return usage(Text().str("'").str(a).str("' is not an option of edit").c_str());
    }
    // Runs once the last argument is in, since some mistakes show up only in the options taken
    // together, and before the panel is read.
    if (!options.finish(why)) return usage(why.c_str());
    size_t length = 0;
    // The text is this function's to free with rt::release. There must be no return between here
    // and that release.
    char* text = readPanelFile(argv[2], length, why);
    if (!text) return refused(why);
    char full[MAX_PATH] = {};
    fullPath(argv[2], full, sizeof full);
    panel::EditRequest r;
    r.path = argv[2];
    r.fullPath = full;
    r.text = text;
    r.length = length;
    r.edits = options.edits();
    r.count = options.count();
    r.dryRun = options.dryRun();
    r.replace = options.replace();
    // Titles and values go into the panel as given: the ANSI command line is
    // in this machine's code page already (Windows converted it, a letter the
    // page lacks as '?'), the page the simulator here reads the panel in.
    r.arguments = panel::ArgumentText::Ansi;
    NativeFiles files;
    ConsoleLines out;
    Text error;
    const int status = panel::runEdit(files, out, r, error);
    // Freed before the status is looked at, so success and refusal both release it. The error has
    // its own Text and is still good afterwards.
    rt::release(text);
    return status ? refused(error) : panel::kDone;
}

// install LIBRARY.gau PANEL.cfg --at X,Y [--size W[,H]] [--window N] [--gauges DIR] [--replace] [--dry-run]
//         [--as NAME.gau]
int runInstallCommand(int argc, char** argv, int (*usage)(const char*)) {
    // Two file names come before the options here, so these start at argv[4].
    if (argc < 4) return usage("install needs a gauge library and a panel configuration file");
    panel::InstallRequest r;
    r.library = argv[2];
    const char* gauges = nullptr;
    // The option table writes numbers through an int64_t pointer, so the window goes through a
    // wider copy. Starting from the request's own value keeps that default when --window is
    // absent.
    int64_t window = r.window;
    const CommandOption options[] = {
        {.name = "--replace", .flag = &r.replace},
        {.name = "--dry-run", .flag = &r.dryRun},
        {.name = "--at", .text = &r.place},
        {.name = "--size", .text = &r.size},
        {.name = "--gauges", .text = &gauges},
        {.name = "--as", .text = &r.as},
        {.name = "--window", .number = &window, .least = 0, .most = 99},
    };
    // Gives 0 when the options are in order. `--window 100` lies outside 0 to 99, so `usage` is
    // told "--window takes 0 to 99" and its status is returned.
    if (const int wrong = readOptions(argc, argv, 4, "install", options, usage)) return wrong;
    r.window = int(window);
    // Tests the first character, so an empty --at counts as missing too. The request must
    // therefore start with `place` pointing at a string, not null.
    if (!*r.place) return usage("install needs --at X,Y");
    char path[MAX_PATH] = {}, gaugesPath[MAX_PATH] = {};
    fullPath(argv[3], path, sizeof path);
    if (gauges) fullPath(gauges, gaugesPath, sizeof gaugesPath);
    Text why;
    size_t length = 0;
    char* text = readPanelFile(argv[3], length, why);
    if (!text) return refused(why);
    r.configPath = path;
    r.text = text;
    r.length = length;
    // Null, not an empty path, stands for a folder that was not given.
    r.gaugesFolder = gauges ? gaugesPath : nullptr;
    NativeFiles files;
    ConsoleLines out;
    Text error;
    const int status = panel::runInstall(files, out, r, error);
    rt::release(text);
    return status ? refused(error) : panel::kDone;
}

// new-panel FOLDER --background PICTURE.bmp [--title TEXT]
int runNewPanelCommand(int argc, char** argv, int (*usage)(const char*)) {
    if (argc < 3) return usage("new-panel needs a panel folder");
    panel::NewPanelRequest r;
    const char* picture = nullptr;
    const CommandOption options[] = {
        {.name = "--background", .text = &picture},
        {.name = "--title", .text = &r.title},
    };
    if (const int wrong = readOptions(argc, argv, 3, "new-panel", options, usage)) return wrong;
    // A required option: null still means --background was never given.
    if (!picture) return usage("new-panel needs --background PICTURE.bmp");
    char folder[MAX_PATH] = {};
    fullPath(argv[2], folder, sizeof folder);
    r.folder = folder;
    r.picture = picture;
    r.arguments = panel::ArgumentText::Ansi;  // the title as given, in this machine's code page (see runEditCommand)
    NativeFiles files;
    ConsoleLines out;
    Text error;
    const int status = panel::runNewPanel(files, out, r, error);
    return status ? refused(error) : panel::kDone;
}

// check PANEL.cfg [--gauges DIR] [--fix] [--dry-run] [--each] [--stray-black N]
int runCheckCommand(int argc, char** argv, int (*usage)(const char*)) {
    if (argc < 3) return usage("check needs a panel configuration file");
    panel::CheckRequest r;
    const char* gauges = nullptr;
    // The range below tops out at 2^32, one more than 32 bits can hold, hence 64 bits here. Within
    // 1 to 2^32 the cast back to unsigned changes nothing.
    int64_t strayBlack = int64_t(r.strayBlack);
    const CommandOption options[] = {
        {.name = "--fix", .flag = &r.fix},
        {.name = "--dry-run", .flag = &r.dryRun},
        {.name = "--each", .flag = &r.each},
        {.name = "--gauges", .text = &gauges},
        {.name = "--stray-black", .number = &strayBlack, .least = 1, .most = int64_t(1) << 32},
    };
    if (const int wrong = readOptions(argc, argv, 3, "check", options, usage)) return wrong;
    r.strayBlack = uint64_t(strayBlack);
    char path[MAX_PATH] = {}, gaugesPath[MAX_PATH] = {};
    fullPath(argv[2], path, sizeof path);
    if (gauges) fullPath(gauges, gaugesPath, sizeof gaugesPath);
    Text why;
    // Asked first so that a missing file, or a folder given in its place, gets its own plain
    // message.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return refused(why.str(argv[2]).str(": there is no such file"));
    // Opened just to learn the size before the content is loaded. A file that cannot be opened
    // counts as size 0 and passes on to readAll, which supplies the reason for the refusal.
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD size = f == INVALID_HANDLE_VALUE ? 0 : GetFileSize(f, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    if (size != INVALID_FILE_SIZE && size > panel::kMaxCheckedBytes)
        return refused(why.str(argv[2]).str(": is larger than 8 MiB, too large to check as a panel configuration"));
    // The host lives on the heap, so running out of memory is a refusal with a message. Its owner
    // frees it on whichever return is taken.
    panel::Owned<NativePanelHost> host(panel::make<NativePanelHost>());
    if (!host) return refused(why.str(panel::baseNameOf(path)).str(": there is no memory to check it; nothing written"));
    size_t length = 0;
    Text reason;
    // Owned as well, so no release is needed on the returns below. Declared after the host, it is
    // freed before it.
    panel::OwnedArray<char> text(host->readAll(path, length, reason));
    if (!text) return refused(why.str(argv[2]).str(": cannot be read (").str(reason.c_str()).str(")"));
    r.path = path;
    r.text = text.get();
    r.length = length;
    r.gaugesFolder = gauges ? gaugesPath : nullptr;
    ConsoleLines out;
    Text error;
    const int status = panel::runCheck(*host, out, r, error);
    // Unlike edit and install, which turn any nonzero status into a refusal, this passes other
    // statuses on as the command's result and prints the error just for kUnusableFile.
    return status == panel::kUnusableFile ? refused(error) : status;
}

// gauges SIMFOLDER [--sheet OUT.bmp] [--gauges DIR]
int runGaugesCommand(int argc, char** argv, int (*usage)(const char*)) {
    if (argc < 3) return usage("gauges needs a simulator folder");
    const char *sheet = nullptr, *gauges = nullptr;
    const CommandOption options[] = {
        {.name = "--sheet", .text = &sheet},
        {.name = "--gauges", .text = &gauges},
    };
    if (const int wrong = readOptions(argc, argv, 3, "gauges", options, usage)) return wrong;
    char simulator[MAX_PATH] = {}, gaugesPath[MAX_PATH] = {};
    fullPath(argv[2], simulator, sizeof simulator);
    // Trims the buffer in place, so it has to follow fullPath, which fills it.
    panel::trimEndSeparators(simulator);
    if (gauges) {
        fullPath(gauges, gaugesPath, sizeof gaugesPath);
        panel::trimEndSeparators(gaugesPath);
    }
    Text why;
    panel::Owned<NativePanelHost> host(panel::make<NativePanelHost>());
    if (!host) return refused(why.str(argv[2]).str(": there is no memory to list its gauges; nothing written"));
    panel::GaugesRequest r;
    r.simulator = simulator;
    r.gaugesFolder = gauges ? gaugesPath : nullptr;
    r.sheet = sheet;
    ConsoleLines out;
    Text error;
    const int status = panel::runGauges(*host, out, r, error);
    // The same rule as in runCheckCommand: kUnusableFile is a refusal, other statuses go through
    // unchanged.
    return status == panel::kUnusableFile ? refused(error) : status;
}

// new-gauge DESCRIPTION.gauge [-o OUT.gau] [--install PANEL.cfg --at X,Y [--window N] [--gauges DIR] [--replace]]
int runNewGaugeCommand(int argc, char** argv, int (*usage)(const char*)) {
    if (argc < 3) return usage("new-gauge needs a description (NAME.gauge)");
    panel::NewGaugeRequest r;
    r.description = argv[2];
    r.kit = panel::gaugekit::kKitTemplate;
    r.kitLength = panel::gaugekit::kKitTemplateLength;
    panel::InstallRequest install;
    const char* panelFile = nullptr;
    const char* gauges = nullptr;
    int64_t window = install.window;
    // -o and --output share one destination, so the later one given wins. --size, --as and
    // --dry-run are not offered here, and the install request keeps its defaults for them.
    const CommandOption options[] = {
        {.name = "-o", .text = &r.output},
        {.name = "--output", .text = &r.output},
        {.name = "--install", .text = &panelFile},
        {.name = "--at", .text = &install.place},
        {.name = "--window", .number = &window, .least = 0, .most = 99},
        {.name = "--gauges", .text = &gauges},
        {.name = "--replace", .flag = &install.replace},
    };
    if (const int wrong = readOptions(argc, argv, 3, "new-gauge", options, usage)) return wrong;
    if (panelFile && !*install.place) return usage("new-gauge --install needs --at X,Y");
    // Refuses install options that would have no effect. A window counts as given when it is not
    // 0, so `--window 0` without --install is let through.
    if (!panelFile && (*install.place || gauges || install.replace || window))
        return usage("new-gauge takes --at, --window, --gauges and --replace only with --install");
    NativeFiles files;
    ConsoleLines out;
    Text error;
    char written[MAX_PATH] = {};
    // runNewGauge gets `written` to put the new library's path in, which the install step below
    // takes as its library. A failure ends the command before the panel is touched.
    if (const int status = panel::runNewGauge(files, out, r, written, sizeof written, error)) return refused(error);
    if (!panelFile) return panel::kDone;
    install.library = written;
    install.window = int(window);
    char path[MAX_PATH] = {}, gaugesPath[MAX_PATH] = {};
    fullPath(panelFile, path, sizeof path);
    if (gauges) fullPath(gauges, gaugesPath, sizeof gaugesPath);
    size_t length = 0;
    Text why;
    // The library has been made by now. If the panel cannot be read, or the install is refused,
    // nothing here removes it.
    char* text = readPanelFile(panelFile, length, why);
    if (!text) return refused(why);
    install.configPath = path;
    install.text = text;
    install.length = length;
    install.gaugesFolder = gauges ? gaugesPath : nullptr;
    const int status = panel::runInstall(files, out, install, error);
    rt::release(text);
    return status ? refused(error) : panel::kDone;
}
