// gaugehost: the panel host on Windows. Loads a gauge library through the
// real Windows loader, drives it as the panel system would, checks every call
// natively and draws it with GDI. Its answers use the bench's words, so the
// two hosts compare by plain diff.
#include "panel/run/batch_runner.h"
#include "panel/basics/statuses.h"
#include "panel/still/still_listing.h"
#include "winhost/command_options.h"
#include "winhost/file_commands.h"
#include "winhost/mend_command.h"
#include "winhost/native_host.h"
#include "winhost/native_panel.h"
#include "winhost/preview_window.h"
#include "winhost/runtime.h"

using panel::Text;

namespace {

// A command lives in two places: its lines here and its branch in hostMain. Adding or renaming one
// means changing both.
const char kUsage[] =
    "usage: gaugehost COMMAND FILE.gau [options]\n"
    "  FILE.gau or PANEL.cfg, or window FILE [--gauges DIR]\n"
    "                                               open the preview window (no file: choose one)\n"
    "  inspect FILE [--rebased]                     what the host reads in the library\n"
    "  trace FILE [--rebased]                       the whole life cycle, every service call\n"
    "  render FILE [--set TOKEN=V]... -o OUT.bmp    install, initialize, update, draw\n"
    "  click FILE --at X,Y [--at X,Y]... [--event press|drag] [--set TOKEN=V]...\n"
    "                                               mouse events and the commands they send\n"
    "  call FILE ROUTINE [ARG]...                   call one exported routine and check the call\n"
    "  batch CASES [--out FOLDER]                   run a file of cases (see the README)\n"
    "  panel PANEL.cfg [--gauges DIR] [--window N] [--set TOKEN=V]... [--at X,Y]... [--event press|drag]\n"
    "        [--zoom Z] [--still] [--see-through] [--mouse-areas] [-o OUT.bmp]\n"
    "                                               a window of a panel configuration with its gauges\n"
    "                                               (--still: drawn from their records, no code run;\n"
    "                                               --see-through: where the outside view shows through;\n"
    "                                               --mouse-areas: every gauge's mouse areas, outlined)\n"
    "  edit PANEL.cfg [--window N] [--move gaugeNN=X,Y]... [--size gaugeNN=W[,H]]... [--add REF=X,Y[,W[,H]]]...\n"
    "       [--remove gaugeNN]... [--renumber] [--add-window TITLE]... [--set KEY=VALUE]... [--unset KEY]...\n"
    "       [--title TEXT]... [--remove-window]... [--import-window OTHER.cfg:NN]... [--replace] [--dry-run]\n"
    "                                               change the file in place, keeping a backup (--window,\n"
    "                                               --add-window and --import-window: the window of the edits\n"
    "                                               after it; --import-window copies another panel's window NN\n"
    "                                               with its background and libraries, --replace lets it\n"
    "                                               replace a different library of the same name)\n"
    "  install LIBRARY.gau PANEL.cfg --at X,Y [--size W[,H]] [--window N] [--gauges DIR] [--replace] [--dry-run]\n"
    "          [--as NAME.gau]                      copy a library where the panel finds it and add its line\n"
    "                                               (--as: a copy under that name, to place a gauge twice)\n"
    "  new-panel FOLDER --background PICTURE.bmp [--title TEXT]\n"
    "                                               begin a panel.cfg in FOLDER, one window the picture's size\n"
    "  new-gauge DESCRIPTION.gauge [-o OUT.gau] [--install PANEL.cfg --at X,Y [--window N] [--gauges DIR]\n"
    "          [--replace]]                         make a gauge library from a description and its pictures\n"
    "  check PANEL.cfg [--gauges DIR] [--fix] [--dry-run] [--each] [--stray-black N]\n"
    "                                               every fault of the file the simulator is silent about;\n"
    "                                               --fix makes the safe fixes, keeping a backup\n"
    "  mend-black PICTURE.bmp [--smaller-than N]    repaint pure-black regions of fewer than N pixels\n"
    "                                               (64 unless given) a step off black, keeping a backup\n"
    "  gauges SIMFOLDER [--sheet OUT.bmp] [--gauges DIR]\n"
    "                                               every gauge library, what it holds and the panel lines\n"
    "                                               that use it (--sheet: every library's still face)\n"
    "Variables: throttle lever 0x80, mixture lever 0x82, fuel selector 0x133.\n"
    "Exit status: 0 done, 1 the gauge misbehaved, 2 a file the host cannot use, 3 a wrong command line,\n"
    "4 check found faults left to mend, or gauges found gauge lines meaning no library.\n";

// Callers return its result straight away. A null why, as the help words give, leaves out the
// reason; the status stays the same.
int usage(const char* why) {
    if (why) {
        Text t;
        rt::err(t.str("gaugehost: ").str(why));
    }
    rt::write(true, kUsage, sizeof kUsage - 1);
    return panel::kWrongCommandLine;
}

// Ends a command that failed: the sentence on the error stream, and the status.
int failed(NativeHost& host) {
    // Reads what the host kept of its last failure, so it must run before another call into the
    // gauge, as NativeHost::call clears the kind. Only a Fault counts as misbehaviour; any other
    // kind is a file the host cannot use, told with the host's sentence alone.
    Text t;
    t.str("gaugehost: ");
    if (host.failure() == NativeHost::Failure::Fault) {
        // Name the file, as the bench does for a misbehaving gauge.
        rt::err(t.str(host.path()).str(": ").str(host.error()));
        return panel::kGaugeMisbehaved;
    }
    rt::err(t.str(host.error()));
    return panel::kUnusableFile;
}

// Answer lines straight to the console.
struct ConsoleOut {
    void line(const Text& t) { rt::out(t); }
};

// Splits at the first '=': for "0x80=50" the loop stops at i = 4 with "0x80" in token, and the
// value is read from text + 5. The case is changed only when both halves are numbers and a place
// is left, so a refused setting leaves no trace.
bool parseSetting(const char* text, panel::Case& c) {
    char token[32] = {};
    size_t i = 0;
    // Stops after 31 characters, so token keeps a zero at its end. A longer token then stops at a
    // character other than '=' and is refused by the next test.
    for (; text[i] && text[i] != '=' && i + 1 < sizeof token; ++i) token[i] = text[i];
    int64_t t = 0, v = 0;
    if (text[i] != '=' || !panel::parseNumber(token, t) || !panel::parseNumber(text + i + 1, v)) return false;
    if (c.settings == panel::Case::kMaxSettings) return false;
    // Tokens are kept unsigned and values signed, each cut to its low 32 bits: a value parsed as
    // 4294967295 is stored as -1.
    c.tokens[c.settings] = uint32_t(t);
    c.values[c.settings++] = int32_t(v);
    return true;
}

// As parseSetting, with ',' between the halves: "120,45" puts "120" in left, stops at i = 3 and
// reads y from text + 4. x and y are written only on success, so takePointOption can pass array
// places it has not counted yet.
bool parsePoint(const char* text, int32_t& x, int32_t& y) {
    char left[32] = {};
    size_t i = 0;
    for (; text[i] && text[i] != ',' && i + 1 < sizeof left; ++i) left[i] = text[i];
    int64_t a = 0, b = 0;
    if (text[i] != ',' || !panel::parseNumber(left, a) || !panel::parseNumber(text + i + 1, b)) return false;
    x = int32_t(a);
    y = int32_t(b);
    return true;
}

// The options the click, render and panel commands share: settings, points,
// the event and the picture's file.
struct PointOptions {
    panel::Case settings;
    // Point k is (xs[k], ys[k]) for k below points. The 32 is repeated in takePointOption's test,
    // so the two change together.
    int32_t xs[32] = {}, ys[32] = {};
    size_t points = 0;
    uint32_t bits = panel::kPressBits;
    const char* output = nullptr;
};

// Takes argv[i] (and its value) when it is one of them: 1 taken, 0 not one of
// them, or the usage status for a wrong value.
int takePointOption(PointOptions& o, int argc, char** argv, int& i) {
    const char* a = argv[i];
    // Each option here needs a value, so the last word cannot be one of them. It is left to the
    // caller, which in hostMain tells it as an unknown option or, for call, takes it as the
    // routine or an argument.
    if (i + 1 >= argc) return 0;
    if (panel::sameText(a, "--set")) {
        // ++i moves the caller's own index onto the value, so the caller's loop goes on behind it.
        // A usage status comes back negated to keep it apart from 1, and hostMain turns the sign
        // round again.
        if (!parseSetting(argv[++i], o.settings)) return -usage("--set takes TOKEN=VALUE (at most 8)");
    } else if (panel::sameText(a, "--at")) {
        // The count is tested first, since a place at o.points exists only below 32; a 33rd --at
        // gets the same sentence as a bad point.
        if (o.points == 32 || !parsePoint(argv[++i], o.xs[o.points], o.ys[o.points])) return -usage("--at takes X,Y");
        ++o.points;
    } else if (panel::sameText(a, "--event")) {
        ++i;
        if (panel::sameText(argv[i], "drag"))
            o.bits = panel::kDragBits;
        else if (!panel::sameText(argv[i], "press"))
            return -usage("--event is press or drag");
    } else if (panel::sameText(a, "-o") || panel::sameText(a, "--output")) {
        o.output = argv[++i];
    } else {
        return 0;
    }
    return 1;
}

// Runs the whole file of cases through one host. One failed case or many give the same misbehaved
// status.
int runBatch(int argc, char** argv) {
    const char* cases = nullptr;
    const char* outDir = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (panel::sameText(argv[i], "--out") && i + 1 < argc)
            outDir = argv[++i];
        else if (!cases)
            cases = argv[i];
        else
            return usage("batch takes one file of cases");
    }
    if (!cases) return usage("batch needs a file of cases");
    char* text = rt::readFile(cases);
    if (!text) {
        Text t;
        rt::err(t.str("gaugehost: ").str(cases).str(": cannot read the cases file"));
        return panel::kUnusableFile;
    }
    panel::Owned<NativeHost> host(panel::make<NativeHost>(outDir));
    if (!host) {
        Text t;
        rt::err(t.str("gaugehost: ").str(cases).str(": there is no memory to run its cases"));
        rt::release(text);
        return panel::kUnusableFile;
    }
    panel::BatchRunner<NativeHost, NativeHost> runner(*host, *host);
    const int failedCases = runner.runAll(text);
    rt::release(text);
    return failedCases ? panel::kGaugeMisbehaved : panel::kDone;
}

// Reads the options into locals, makes the paths full, reads the file, then runs the command on a
// PanelRequest that borrows path and text. The host is destroyed at the end of the if statement
// that makes it, before text is released.
int runPanel(int argc, char** argv) {
    if (argc < 3) return usage("panel needs a panel configuration file");
    PointOptions o;
    const char* gauges = nullptr;
    bool still = false;
    panel::Overlays overlays;
    // 64-bit because the option table takes pointers to that type. The limits in the table, 0 to
    // 99 and 1 to 16, make the casts to int further down exact.
    int64_t window = 0, zoom = 1;
    const CommandOption options[] = {
        {.name = "--gauges", .text = &gauges},
        {.name = "--still", .flag = &still},
        {.name = "--see-through", .flag = &overlays.seeThrough},
        {.name = "--mouse-areas", .flag = &overlays.mouseAreas},
        {.name = "--window", .number = &window, .least = 0, .most = 99},
        {.name = "--zoom", .number = &zoom, .least = 1, .most = 16},
    };
    // Lets readOptions accept the shared options too: i is passed by reference, so takePointOption
    // can step over a value it has used.
    const auto points = [&](int& i) { return takePointOption(o, argc, argv, i); };
    if (const int wrong = readOptions(argc, argv, 3, "panel", options, usage, points)) return wrong;
    char path[MAX_PATH] = {}, gaugesPath[MAX_PATH] = {};
    fullPath(argv[2], path, sizeof path);
    if (gauges) fullPath(gauges, gaugesPath, sizeof gaugesPath);
    Text why;
    size_t length = 0;
    char* text = readPanelFile(path, length, why);
    if (!text) {
        Text t;
        rt::err(t.str("gaugehost: ").str(why.c_str()));
        return panel::kUnusableFile;
    }
    panel::PanelRequest r;
    r.configPath = path;
    r.text = text;
    r.length = length;
    // gaugesPath is an empty string without --gauges, so null is passed instead to say that no
    // folder was given.
    r.gaugesFolder = gauges ? gaugesPath : nullptr;
    r.window = int(window);
    r.still = still;
    Text error;
    // Set beforehand so that the branch without memory, which only fills error, still ends with
    // this status and prints its sentence below.
    int status = panel::kUnusableFile;
    if (panel::Owned<NativePanelHost> host{panel::make<NativePanelHost>()})
        status = panel::runPanelCommand<NativeHost>(*host, r, o.settings, o.xs, o.ys, o.points, o.bits, int(zoom),
                                                    o.output, error, overlays);  // frees every library, watched
    else
        error.str(panel::baseNameOf(path)).str(": there is no memory to open it");
    if (status == panel::kUnusableFile) {
        Text t;
        rt::err(t.str("gaugehost: ").str(error.c_str()));
    }
    rt::release(text);
    return status;
}

// window [FILE] [--gauges DIR]
int openWindow(int argc, char** argv) {
    const char* file = nullptr;
    const char* gauges = nullptr;
    if (!windowArguments(argc, argv, 2, file, gauges))
        return usage("window takes one library or panel file, and --gauges DIR for a panel");
    return runWindow(file, gauges);
}

}  // namespace

// Commands with a routine of their own return from it at once. inspect, trace, render, click and
// call share the option loop, one host, one load and one unload.
int hostMain(int argc, char** argv) {
    // No command, or a library or panel configuration alone (what dropping a
    // file on the program or "Open with" gives): the preview window.
    if (argc < 2) return runWindow(nullptr, nullptr);
    // Only with exactly one word, so the file argument of a command, as in "inspect A.gau", is not
    // caught here.
    if (argc == 2 && (panel::endsWithFolded(argv[1], ".gau") || isPanelFile(argv[1]))) return runWindow(argv[1], nullptr);
    const char* command = argv[1];
    if (panel::sameText(command, "window")) return openWindow(argc, argv);
    if (panel::sameText(command, "help") || panel::sameText(command, "--help") || panel::sameText(command, "/?")) return usage(nullptr);
    if (panel::sameText(command, "batch")) return runBatch(argc, argv);
    if (panel::sameText(command, "panel")) return runPanel(argc, argv);
    if (panel::sameText(command, "edit")) return runEditCommand(argc, argv, usage);
    if (panel::sameText(command, "install")) return runInstallCommand(argc, argv, usage);
    if (panel::sameText(command, "new-panel")) return runNewPanelCommand(argc, argv, usage);
    if (panel::sameText(command, "new-gauge")) return runNewGaugeCommand(argc, argv, usage);
    if (panel::sameText(command, "check")) return runCheckCommand(argc, argv, usage);
    if (panel::sameText(command, "gauges")) return runGaugesCommand(argc, argv, usage);
    if (panel::sameText(command, "mend-black")) return runMendCommand(argc, argv, usage);
    if (argc < 3) return usage("the command needs a library file");

    PointOptions o;
    // c is the case inside o, so a --set taken by the loop lands directly in the case that is
    // loaded and run.
    panel::Case& c = o.settings;
    panel::copyText(c.path, sizeof c.path, argv[2]);
    uint32_t args[4] = {};
    uint32_t argCount = 0;
    const char* routine = nullptr;
    const bool isCall = panel::sameText(command, "call");
    // The shared options are tried first, then --rebased; what is left belongs to call, whose
    // first such word is the routine and the rest its arguments. For "call A.gau Start 5 7"
    // routine is "Start", args begins 5, 7 and argCount is 2.
    for (int i = 3; i < argc; ++i) {
        const char* a = argv[i];
        const int taken = takePointOption(o, argc, argv, i);
        if (taken < 0) return -taken;
        if (taken) continue;
        if (panel::sameText(a, "--rebased")) {
            c.mode = panel::LoadMode::Rebased;
        } else if (isCall && !routine) {
            routine = a;
        } else if (isCall) {
            int64_t v = 0;
            // The count is tested before args is written, which has four places. The cast keeps
            // the low 32 bits, so a parsed -1 is passed as 0xFFFFFFFF.
            if (argCount == 4 || !panel::parseNumber(a, v)) return usage("call takes up to four 32-bit arguments");
            args[argCount++] = uint32_t(v);
        } else {
            Text t;
            return usage(t.str("'").str(a).str("' is not an option of ").str(command).c_str());
        }
    }

    panel::Owned<NativeHost> host(panel::make<NativeHost>());
    if (!host) {
        Text t;
        rt::err(t.str("gaugehost: ").str(c.path).str(": there is no memory to load it"));
        return panel::kUnusableFile;
    }
    panel::BatchRunner<NativeHost, NativeHost> runner(*host, *host);
    int status = panel::kDone;
    auto done = [&](bool ok) { status = ok ? panel::kDone : failed(*host); };
    const bool loaded = host->load(c);
    if (loaded) runner.libraryLoaded();
    if (!loaded) {
        status = failed(*host);
    } else if (panel::sameText(command, "inspect")) {
        // Once a part fails, the && keeps the later ones from running, so the host still holds
        // that part's failure when done reads it.
        bool ok = true;
        const panel::CaseKind parts[] = {panel::CaseKind::Library, panel::CaseKind::Exports, panel::CaseKind::Records,
                                         panel::CaseKind::Bitmaps, panel::CaseKind::Version};
        for (panel::CaseKind k : parts) {
            c.kind = k;
            ok = ok && runner.run(c);
        }
        // The still elements are read from the file's bytes, which may find no memory.
        size_t length = 0;
        Text why;
        NativeFiles files;
        // Read only when the parts went well. Null bytes thus has two meanings, and the test on ok
        // below tells a failed part from a file that could not be read.
        panel::OwnedArray<char> bytes(ok ? files.readAll(c.path, length, why) : nullptr);
        if (bytes) {
            ConsoleOut out;
            panel::listStillElements(reinterpret_cast<const uint8_t*>(bytes.get()), length, out);
        }
        if (ok && !bytes) {
            Text t;
            rt::err(t.str("gaugehost: ").str(host->path()).str(": ").str(why.c_str()));
            status = panel::kUnusableFile;
        } else {
            done(ok);
        }
    } else if (panel::sameText(command, "trace")) {
        c.kind = panel::CaseKind::Trace;
        done(runner.run(c));
    } else if (panel::sameText(command, "render")) {
        // A usage error from here on sets status rather than returning, so that the library loaded
        // above still goes through the checked unload. An unknown command word is handled the same
        // way.
        if (!o.output)
            status = usage("render needs -o FILE.bmp");
        else {
            c.kind = panel::CaseKind::Render;
            panel::copyText(c.name, sizeof c.name, o.output);
            done(runner.run(c));
        }
    } else if (panel::sameText(command, "click")) {
        if (!o.points)
            status = usage("click needs at least one --at X,Y");
        else
            done(runner.click(c, o.xs, o.ys, o.points, o.bits));
    } else if (isCall) {
        if (!routine)
            status = usage("call needs the name of an exported routine");
        else {
            // callExport does not bind by itself, so the service table's address is written into
            // the library's import table first, in case the routine calls a service.
            host->bind();
            uint32_t result = 0;
            const bool ok = host->callExport(routine, args, argCount, result);
            if (ok) {
                Text t;
                rt::out(t.str(routine).str(" returned ").hex(result));
            }
            done(ok);
        }
    } else {
        Text t;
        status = usage(t.str("'").str(command).str("' is not a command").c_str());
    }
    // Freeing the library runs its code once more; that is checked too.
    if (!host->unload() && status == panel::kDone) status = failed(*host);
    // A failed unload counts only when all before it went well, so the first failure decides the
    // status.
    return status;
}
