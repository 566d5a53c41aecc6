// gaugebench: inspect, run and preview a gauge library in the emulated host.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "bench/batch_host.h"
#include "bench/check_command.h"
#include "bench/cost_report.h"
#include "bench/describe.h"
#include "bench/errors.h"
#include "bench/file_commands.h"
#include "bench/gauge_host.h"
#include "bench/gauges_command.h"
#include "bench/new_gauge_command.h"
#include "bench/panel_files.h"
#include "bench/panel_host.h"
#include "bench/mend_command.h"
#include "frame/record_layout.h"
#include "panel/basics/statuses.h"
#include "panel/still/still_listing.h"

using namespace bench;

namespace {

// Turns command-line text into 32 bits, signed or unsigned. Failures become CLI::ValidationError
// under the option's name, which main answers with the status for a wrong command line.
uint32_t parseNumber(const std::string& text, const std::string& what) {
    try {
        size_t used = 0;
        // Base 0 lets the prefix choose the radix: 0x10 is 16, 010 is 8 and 10 is ten.
        const long long v = std::stoll(text, &used, 0);
        // stoll stops quietly at the first character it cannot use, so "12abc" is caught by
        // comparing lengths. The range spans both readings of 32 bits: -1 becomes 0xFFFFFFFF, the
        // same as 4294967295.
        if (used != text.size() || v < INT32_MIN || v > UINT32_MAX) throw std::invalid_argument(text);
        return uint32_t(v);
    } catch (const std::exception&) {
        throw CLI::ValidationError(what, "'" + text + "' is not a 32-bit number");
    }
}

struct Point {
    int32_t x, y;
};

Point parsePoint(const std::string& text) {
    // The split is at the first comma, so "10,20,30" leaves "20,30" as the second number, which
    // parseNumber rejects. Negative coordinates pass.
    const auto comma = text.find(',');
    if (comma == std::string::npos) throw CLI::ValidationError("--at", "'" + text + "' is not X,Y");
    return {int32_t(parseNumber(text.substr(0, comma), "--at")), int32_t(parseNumber(text.substr(comma + 1), "--at"))};
}

// Any name but "drag" counts as a press. The options that feed this accept only the two names, so
// a misspelling never gets here.
uint32_t eventBits(const std::string& name) { return name == "drag" ? layout::kMouseDrag : layout::kMousePress; }

HostOptions hostOptions(const std::string& base) {
    HostOptions o;
    // Without --base the field keeps its default, and the library loads at its preferred base.
    if (!base.empty()) o.base = parseNumber(base, "--base");
    return o;
}

std::map<uint32_t, int32_t> parseSettings(const std::vector<std::string>& settings) {
    std::map<uint32_t, int32_t> variables;
    for (const auto& s : settings) {
        const auto eq = s.find('=');
        if (eq == std::string::npos) throw CLI::ValidationError("--set", "'" + s + "' is not TOKEN=VALUE");
        // A token given twice keeps its last value. The map also sorts by token, so settings are
        // handed on in that order and not as typed: "0x20=1" then "0x10=5" gives 16 first, then
        // 32.
        variables[parseNumber(s.substr(0, eq), "--set")] = int32_t(parseNumber(s.substr(eq + 1), "--set"));
    }
    return variables;
}

void printCalls(const GaugeHost& host, size_t from) {
    // Starting at an index lets a caller print only the calls logged since a point it remembered;
    // 0 prints the whole log.
    for (size_t i = from; i < host.calls.size(); ++i) {
        const auto& c = host.calls[i];
        std::cout << "  " << c.caller << " -> " << c.service << "(";
        for (size_t a = 0; a < c.args.size(); ++a) std::cout << (a ? ", " : "") << hex(c.args[a]);
        std::cout << ")\n";
    }
}

// The settings and points of a click or panel command, as the shared runners take them.
void fillCase(const std::map<uint32_t, int32_t>& settings, const std::vector<std::string>& points, panel::Case& c,
              std::vector<int32_t>& xs, std::vector<int32_t>& ys) {
    for (const auto& [token, value] : settings) {
        // Tested before the store, so the fixed arrays in Case are never written past their end.
        // c.settings is both the count and the next free index, and is raised only after the token
        // and its value are in place.
        if (c.settings == panel::Case::kMaxSettings) throw CLI::ValidationError("--set", "at most 8 settings");
        c.tokens[c.settings] = token;
        c.values[c.settings++] = value;
    }
    for (const auto& text : points) {
        // xs and ys stay the same length, with the same index for one point, because the runners
        // take two arrays and a single count.
        const Point p = parsePoint(text);
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
}

// The panel command, in the words every host of ours uses.
int runPanel(const std::string& path, const std::string& gaugesDir, int window,
             const std::map<uint32_t, int32_t>& settings, const std::vector<std::string>& points,
             const std::string& event, int zoom, const std::string& out, bool still, panel::Overlays overlays) {
    panel::Case c;
    std::vector<int32_t> xs, ys;
    // Settings and points are parsed before the panel file is opened, so a mistake in them is
    // reported as a wrong command line even when the file is unusable too.
    fillCase(settings, points, c, xs, ys);
    const PanelFile file(path, gaugesDir);
    // The refusal is turned into an exception so that main prints it and picks the status in the
    // same place as for a bad library.
    if (!file.refusal.empty()) throw BadFile(file.refusal);
    panel::PanelRequest r = file.request(window);
    r.still = still;
    PanelHost host;
    panel::Text error;
    // Without -o the runner gets a null path. xs and ys may be empty, in which case the count of 0
    // goes with them.
    const int status = panel::runPanelCommand<BatchHost>(host, r, c, xs.data(), ys.data(), xs.size(), eventBits(event),
                                                         zoom, out.empty() ? nullptr : out.c_str(), error, overlays);
    // The error text is printed for this status only; any other status is passed back without a
    // message from here.
    if (status == panel::kUnusableFile) std::cerr << "gaugebench: " << error.c_str() << "\n";
    return status;
}

// Lines kept for a JSON answer.
struct StoredLines {
    std::vector<std::string> lines;
    // Listing functions hand over one line at a time through this method. The text is copied into
    // a std::string, so it outlasts the caller's buffer.
    void line(const panel::Text& t) { lines.push_back(t.c_str()); }
};

}  // namespace

// Declares every subcommand first, parses once, then runs the one that was chosen. Commands with a
// runner of their own return early; inspect, render, call and sweep share one GaugeHost further
// down. The exit status comes from the panel constants, and the handlers at the end map each kind
// of exception to one of them.
int main(int argc, char** argv) {
    CLI::App app{"Emulated panel host for 32-bit gauge libraries: inspect, run and preview a .gau"};
    // Exactly one subcommand may be given. That is what allows several of them to bind the same
    // variables below, such as file, out, zoom and settings, without disturbing each other.
    app.require_subcommand(1);
    std::string file, out, base, event = "press", varText;
    bool json = false;
    int zoom = 1, steps = 5;
    std::vector<std::string> settings, points;

    // For the commands that open one library. The panel, edit and install commands bind file
    // themselves, to the panel configuration.
    auto addCommon = [&](CLI::App* cmd) {
        cmd->add_option("FILE", file, "the gauge library (.gau)")->required();
        cmd->add_option("--base", base, "load the library at this base instead of its preferred one");
    };
    auto* inspect = app.add_subcommand("inspect", "print what the host sees in the library");
    addCommon(inspect);
    inspect->add_flag("--json", json, "print JSON");
    auto* render = app.add_subcommand("render", "install, initialize and update the gauge, then draw it");
    addCommon(render);
    render->add_option("--set", settings, "simulation variable TOKEN=VALUE before drawing");
    render->add_option("-o,--output", out, "PNG to write")->required();
    render->add_option("--zoom", zoom, "integer zoom")->check(CLI::Range(1, 16));
    auto* click = app.add_subcommand("click", "press at points and print the commands sent");
    addCommon(click);
    click->add_option("--at", points, "point X,Y in gauge coordinates")->required();
    click->add_option("--event", event, "mouse event")->check(CLI::IsMember({"press", "drag"}));
    click->add_option("--set", settings, "simulation variable TOKEN=VALUE before the clicks");
    click->add_option("-o,--output", out, "PNG to write afterwards");
    click->add_option("--zoom", zoom, "integer zoom")->check(CLI::Range(1, 16));
    auto* trace = app.add_subcommand("trace", "run the whole life cycle and print every service call");
    addCommon(trace);
    auto* batch = app.add_subcommand("batch", "run a file of cases and print every answer (as gaugehost.exe does)");
    std::string casesFile, outDir;
    batch->add_option("CASES", casesFile, "file of cases, one a line")->required();
    batch->add_option("--out", outDir, "folder for the pictures of render cases");
    auto* sweep = app.add_subcommand("sweep", "draw the gauge at N values of a variable across 0..16384");
    addCommon(sweep);
    sweep->add_option("--var", varText, "variable token")->required();
    // The lower bound of 2 matters: the sweep divides by steps - 1.
    sweep->add_option("--steps", steps, "number of values")->check(CLI::Range(2, 64));
    sweep->add_option("-o,--output", out, "PNG to write")->required();
    sweep->add_option("--zoom", zoom, "integer zoom")->check(CLI::Range(1, 16));

    auto* call = app.add_subcommand("call", "call one exported routine with 32-bit arguments and check the call");
    addCommon(call);
    std::string routineName;
    std::vector<std::string> callArgs;
    call->add_option("ROUTINE", routineName, "exported routine")->required();
    // Kept as text and converted only when the command runs, so that they go through parseNumber
    // and may be hexadecimal or negative.
    call->add_option("ARGS", callArgs, "32-bit arguments, first to last");

    auto* report = app.add_subcommand("report", "print what each library costs: bytes, instructions, imports, flags");
    std::vector<std::string> reportFiles;
    report->add_option("FILES", reportFiles, "gauge libraries")->required();
    report->add_flag("--json", json, "print JSON");

    auto* panelCommand = app.add_subcommand(
        "panel", "show a window of a panel configuration with its gauges on it, and work them with the mouse");
    std::string gaugesDir;
    int window = 0;
    panelCommand->add_option("PANEL", file, "the panel configuration (panel.cfg)")->required();
    panelCommand->add_option("--gauges", gaugesDir, "the folder of the gauge libraries");
    windowNumber(panelCommand->add_option("--window", window, "the window to show (00 unless given)"));
    panelCommand->add_option("--set", settings, "simulation variable TOKEN=VALUE before the points");
    panelCommand->add_option("--at", points, "point X,Y in panel coordinates");
    panelCommand->add_option("--event", event, "mouse event")->check(CLI::IsMember({"press", "drag"}));
    panelCommand->add_option("--zoom", zoom, "integer zoom")->check(CLI::Range(1, 16));
    panelCommand->add_option("-o,--output", out, "PNG to write");
    bool still = false;
    panelCommand->add_flag("--still", still, "draw every gauge from its library's records: none loaded, no code run");
    panel::Overlays overlays;
    panelCommand->add_flag("--see-through", overlays.seeThrough,
                           "paint the background's pure black that no gauge draws over, where the outside view shows");
    panelCommand->add_flag("--mouse-areas", overlays.mouseAreas, "outline and list every running gauge's mouse areas");
    MendOptions mend;
    auto* mendCommand = addMendCommand(app, mend);

    auto* editCommand = app.add_subcommand("edit", "change a panel configuration in place, keeping a backup");
    editCommand->add_option("PANEL", file, "the panel configuration (panel.cfg)")->required();
    EditArguments editOptions;
    editOptions.addTo(editCommand);

    auto* installCommand = app.add_subcommand(
        "install", "copy a gauge library where the panel finds it and add its gauge line");
    std::string library, place, size;
    panel::InstallRequest install;
    int installWindow = 0;
    installCommand->add_option("LIBRARY", library, "the gauge library (.gau)")->required();
    installCommand->add_option("PANEL", file, "the panel configuration (panel.cfg)")->required();
    installCommand->add_option("--at", place, "X,Y: the gauge's place, in the window's units")->required();
    installCommand->add_option("--size", size, "W or W,H: its size, in the window's units");
    windowNumber(installCommand->add_option("--window", installWindow, "the window (00 unless given)"));
    installCommand->add_option("--gauges", gaugesDir, "the folder to copy the library into");
    installCommand->add_flag("--replace", install.replace, "replace a different library of the same name (kept as a backup)");
    installCommand->add_flag("--dry-run", install.dryRun, "list what would change, write nothing");
    std::string copyName;
    // The option itself is kept, since it tells later whether --as was given at all, which the
    // string alone cannot.
    auto* asOption = installCommand->add_option(
        "--as", copyName, "NAME.gau: copy the library under this name, to place its gauge again");

    auto* newPanelCommand = app.add_subcommand("new-panel", "begin a panel.cfg in a folder around a background picture");
    std::string folder, picture, title;
    newPanelCommand->add_option("FOLDER", folder, "the panel folder (it must exist)")->required();
    auto* titleOption = newPanelCommand->add_option("--title", title, "the main window's title (Main panel unless given)");
    newPanelCommand->add_option("--background", picture, "the window's background (.bmp), copied into FOLDER")->required();

    CheckOptions checkOptions;
    auto* checkCommand = addCheckCommand(app, checkOptions);
    GaugesOptions gaugesOptions;
    auto* gaugesCommand = addGaugesCommand(app, gaugesOptions);
    NewGaugeOptions newGaugeOptions;
    auto* newGaugeCommand = addNewGaugeCommand(app, newGaugeOptions);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help is an answer; anything else is a wrong command line, status 3 as in gaugehost.
        const int status = app.exit(e);
        // CLI11 reports a request for help as a ParseError too, with exit code 0. Its other codes
        // are folded into a single status.
        return status == 0 ? panel::kDone : panel::kWrongCommandLine;
    }

    try {
        if (*report) {
            Json all = Json::array();
            for (const auto& f : reportFiles) {
                // The handlers below print file, so it has to follow the loop for a failure to
                // name the right library.
                file = f;
                all.push_back(costReport(f));
            }
            // Printed only after every library has been measured. If one of them throws, no
            // partial table or broken JSON appears on standard output.
            std::cout << (json ? all.dump(2) + "\n" : toText(all));
            return panel::kDone;
        }
        if (*checkCommand) return runCheckCommand(checkOptions);
        if (*gaugesCommand) return runGaugesCommand(gaugesOptions);
        if (*newGaugeCommand) return runNewGaugeCommand(newGaugeOptions);
        if (*editCommand) return runEdit(file, editOptions.edits(*editCommand), editOptions.dryRun, editOptions.replace);
        if (*installCommand) {
            install.place = place.c_str();
            install.size = size.c_str();
            install.window = installWindow;
            // Left untouched without --as, so the request can tell an absent name from an empty
            // one.
            if (*asOption) install.as = copyName.c_str();
            return runInstall(library, file, install, gaugesDir);
        }
        // A null title means that none was given, which is different from --title with an empty
        // text.
        if (*newPanelCommand) return runNewPanel(folder, picture, *titleOption ? &title : nullptr);
        if (*panelCommand) return runPanel(file, gaugesDir, window, parseSettings(settings), points, event, zoom, out, still, overlays);
        if (*mendCommand) return runMendCommand(mend);
        if (*batch) {
            std::ifstream in(casesFile);
            if (!in) throw BadFile(casesFile + ": cannot read the cases file");
            std::stringstream text;
            // The cases are read whole before the first one runs, because runAll takes a single
            // text.
            text << in.rdbuf();
            BatchHost batchHost(outDir);
            panel::BatchRunner runner(batchHost, batchHost);
            // The sense is the reverse of run and click below: a true result here means trouble,
            // while theirs means success.
            return runner.runAll(text.str().c_str()) ? panel::kGaugeMisbehaved : panel::kDone;
        }
        if (*trace || *click) {
            // The life cycle and clicks as every host of ours runs them, in the same words.
            BatchHost batchHost("");
            panel::Case c;
            std::snprintf(c.path, sizeof c.path, "%s", file.c_str());
            // The mode and the base are set together; without --base the case keeps its default
            // way of loading.
            if (!base.empty()) {
                c.mode = panel::LoadMode::At;
                c.base = parseNumber(base, "--base");
            }
            panel::BatchRunner runner(batchHost, batchHost);
            // The order is fixed: load the library, tell the runner about it, then run or click. A
            // failed load leaves through BadFile before the runner is told anything.
            if (!batchHost.load(c)) throw BadFile(batchHost.error());
            runner.libraryLoaded();
            if (*trace) {
                c.kind = panel::CaseKind::Trace;
                return runner.run(c) ? panel::kDone : panel::kGaugeMisbehaved;
            }
            std::vector<int32_t> xs, ys;
            fillCase(parseSettings(settings), points, c, xs, ys);
            // A click that goes wrong returns at once, so no picture is written of a gauge in a
            // doubtful state.
            if (!runner.click(c, xs.data(), ys.data(), xs.size(), eventBits(event))) return panel::kGaugeMisbehaved;
            // Drawn after the last click, so the picture shows what the clicks did.
            if (!out.empty()) writePng(zoomed(batchHost.gaugeHost().draw(), zoom), out);
            return panel::kDone;
        }
        // Only inspect, render, call and sweep get this far. The constructor is inside the try
        // block, so a library it rejects is reported like any other failure.
        GaugeHost host(file, hostOptions(base));
        if (*inspect) {
            Json j = describeLibrary(host);
            std::ifstream in(file, std::ios::binary);
            // The still listing works on the raw file, not on the loaded image, so the bytes are
            // read again here. The extra parentheses around the first iterator keep the line from
            // being parsed as a function declaration.
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            StoredLines still;
            panel::listStillElements(bytes.data(), bytes.size(), still);
            if (json) {
                // The lines join the JSON object under their own key, so standard output stays one
                // valid document. In text form they simply follow the description.
                j["stillPicture"] = still.lines;
                std::cout << j.dump(2) << "\n";
            } else {
                std::cout << toText(j);
                for (const std::string& l : still.lines) std::cout << l << "\n";
            }
        } else if (*render) {
            // The settings are passed to start so that they are in force before the picture is
            // drawn.
            host.start(parseSettings(settings));
            writePng(zoomed(host.draw(), zoom), out);
        } else if (*call) {
            // Unlike render and sweep, this does not start the gauge: the named routine runs after
            // bind alone.
            host.bind();
            std::vector<uint32_t> args;
            for (const auto& a : callArgs) args.push_back(parseNumber(a, "ARGS"));
            // The default options expect an integer result, so a routine that leaves a value on
            // the x87 stack is reported as a fault. So is a wrong number of ARGS, because stdcall
            // routines remove their own arguments. An unknown name throws BadFile from
            // exportAddress.
            const CallResult r = host.machine().call(routineName, host.module().exportAddress(routineName), args);
            std::cout << routineName << " returned " << hex(r.eax) << " after " << r.instructions << " instructions\n";
            printCalls(host, 0);
        } else if (*sweep) {
            const uint32_t token = parseNumber(varText, "--var");
            host.start();
            std::vector<Image> frames;
            for (int i = 0; i < steps; ++i) {
                // Both ends are included: 5 steps give 0, 4096, 8192, 12288 and 16384. Dividing as
                // double and rounding keeps the last value exactly at 16384 for counts that do not
                // divide evenly, such as 4, which gives 0, 5461, 10923 and 16384.
                host.simulation().set(token, int32_t(std::lround(16384.0 * i / (steps - 1))));
                // The update must come between setting the variable and drawing, or the frame
                // would show the value before.
                host.run(Routine::Update);
                frames.push_back(host.draw());
            }
            writePng(zoomed(sideBySide(frames, 4), zoom), out);
        }
    } catch (const BadFile& e) {
        // No file name is added here, unlike in the next handler, because these messages name the
        // file themselves.
        std::cerr << "gaugebench: " << e.what() << "\n";
        return panel::kUnusableFile;
    } catch (const GaugeFault& e) {
        // The message starts with the routine, so the library is put in front of it.
        std::cerr << "gaugebench: " << file << ": " << e.what() << "\n";
        return panel::kGaugeMisbehaved;
    } catch (const CLI::Error& e) {
        // Reached when parseNumber and its callers reject text after parsing has succeeded. It
        // must stand before the std::exception handler, which would catch CLI::Error as well.
        app.exit(e);
        return panel::kWrongCommandLine;
    } catch (const std::exception& e) {
        // Whatever is left, such as a runtime_error from Machine when the emulator cannot start,
        // shares its status with a wrong command line.
        std::cerr << "gaugebench: " << file << ": " << e.what() << "\n";
        return panel::kWrongCommandLine;
    }
    // Reached by the four commands that share the GaugeHost once they end without an exception.
    return panel::kDone;
}
