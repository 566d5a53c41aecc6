/*
 * Makes a gauge library and, when asked, installs it straight away. The first function binds the
 * command line to a NewGaugeOptions, which must stay alive until the second has run, since the
 * second reads both the values and the kept option pointers. The install works on the path that
 * the making step wrote into a buffer, so it comes last and only after success.
 */
#include "bench/new_gauge_command.h"

#include <iostream>

#include "bench/file_commands.h"
#include "bench/panel_files.h"
#include "panel/make/kit_template.h"
#include "panel/make/new_gauge_command.h"

namespace bench {

namespace {

struct StdoutLines {
    void line(const panel::Text& t) { std::cout << t.c_str() << "\n"; }
};

}  // namespace

CLI::App* addNewGaugeCommand(CLI::App& app, NewGaugeOptions& o) {
    auto* cmd = app.add_subcommand("new-gauge", "make a gauge library from a description and its pictures");
    cmd->add_option("DESCRIPTION", o.description, "the description (NAME.gauge)")->required();
    // The option's pointer is kept because its value alone cannot tell "not given" from "given as
    // empty".
    o.outputOption = cmd->add_option("-o,--output", o.output, "the library to write (NAME.gau beside the description unless given)");
    o.installOption = cmd->add_option("--install", o.panel, "PANEL: then install the library in this panel.cfg");
    // CLI11 refuses this option without --install; the opposite case, --install without a place,
    // is caught in runNewGaugeCommand.
    cmd->add_option("--at", o.place, "X,Y: the gauge's place when installed, in the window's units")->needs(o.installOption);
    windowNumber(cmd->add_option("--window", o.window, "the window to install in (00 unless given)"))->needs(o.installOption);
    cmd->add_option("--gauges", o.gauges, "the folder to copy the library into when installed")->needs(o.installOption);
    cmd->add_flag("--replace", o.replace, "install over a different library of the same name (kept as a backup)")->needs(o.installOption);
    return cmd;
}

int runNewGaugeCommand(const NewGaugeOptions& o) {
    // A dereferenced option is true when it appeared on the command line. Checking before anything
    // is made means that a missing place leaves no library behind.
    if (*o.installOption && o.place.empty()) {
        std::cerr << "gaugebench: new-gauge --install needs --at X,Y\n";
        return panel::kWrongCommandLine;
    }
    panel::NewGaugeRequest r;
    r.description = o.description.c_str();
    r.output = *o.outputOption ? o.output.c_str() : nullptr;
    r.kit = panel::gaugekit::kKitTemplate;
    r.kitLength = panel::gaugekit::kKitTemplateLength;
    PanelFiles files;
    StdoutLines out;
    panel::Text error;
    char written[panel::kMaxPathChars] = {};
    const int status = panel::runNewGauge(files, out, r, written, sizeof written, error);
    if (status) {
        std::cerr << "gaugebench: " << error.c_str() << "\n";
        return status;
    }
    if (!*o.installOption) return status;
    panel::InstallRequest install;
    install.place = o.place.c_str();
    install.window = o.window;
    install.replace = o.replace;
    // The install's status becomes the command's; the library stays written even if the install
    // fails.
    return runInstall(written, o.panel, install, o.gauges);
}

}  // namespace bench
