// gaugebench's edit and install commands: their command lines read with
// CLI11; the edits, the saving rules, the words and the statuses are the
// shared ones (panel/edit/edit_command.h, panel/edit/install_command.h).
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "panel/edit/edit_options.h"
#include "panel/edit/install_command.h"
#include "panel/edit/panel_edit.h"

namespace bench {

// The edits in the order the command line gives them; --window applies to the edits after it.
struct EditArguments {
    std::vector<std::string> moves, sizes, adds, removes, addWindows, sets, unsets, titles;
    std::vector<int> windows;
    int renumbers = 0, windowRemovals = 0;
    bool dryRun = false;
    CLI::Option *window = nullptr, *move = nullptr, *size = nullptr, *add = nullptr, *remove = nullptr,
                *renumber = nullptr, *addWindow = nullptr, *set = nullptr, *unset = nullptr, *title = nullptr,
                *removeWindow = nullptr;

    void addTo(CLI::App* cmd) {
        window = cmd->add_option("--window", windows, "the window of the edits after it (00 unless given)")
                     ->check(CLI::Range(0, 99))
                     ->allow_extra_args(false);
        move = cmd->add_option("--move", moves, "gaugeNN=X,Y: put a gauge at another place (units)")->allow_extra_args(false);
        size = cmd->add_option("--size", sizes, "gaugeNN=W[,H]: give a gauge another size")->allow_extra_args(false);
        add = cmd->add_option("--add", adds, "REF=X,Y[,W[,H]]: a new gauge line")->allow_extra_args(false);
        remove = cmd->add_option("--remove", removes, "gaugeNN: remove a gauge line, the later ones renumbered")
                     ->allow_extra_args(false);
        renumber = cmd->add_flag("--renumber", renumbers, "close the gaps in the gauge numbers");
        addWindow = cmd->add_option("--add-window", addWindows, "TITLE: a new window; the edits after it are its")
                        ->allow_extra_args(false);
        set = cmd->add_option("--set", sets, "KEY=VALUE: a property of the window (file, size_mm, position, visible, ...)")
                  ->allow_extra_args(false);
        unset = cmd->add_option("--unset", unsets, "KEY: remove a property line of the window")->allow_extra_args(false);
        title = cmd->add_option("--title", titles, "TEXT: the window's title")->allow_extra_args(false);
        removeWindow = cmd->add_flag("--remove-window", windowRemovals, "remove the window, the later ones renumbered");
        cmd->add_flag("--dry-run", dryRun, "list the changes, write nothing");
    }
    // The shared reading of the options, in the order given (CLI11 has
    // checked their form already).
    std::vector<panel::PanelEdit> edits(const CLI::App& cmd) const {
        std::vector<panel::PanelEdit> out(cmd.parse_order().size());
        panel::EditOptions options(out.data(), int(out.size()));
        constexpr int kKinds = 11, kWindow = 10;
        size_t next[kKinds] = {};
        const std::vector<std::string>* values[kKinds] = {&moves, &sizes, &adds, &removes, nullptr, &addWindows,
                                                          &sets,  &unsets, &titles, nullptr, nullptr};
        const CLI::Option* kinds[kKinds] = {move, size, add, remove, renumber, addWindow, set, unset, title, removeWindow,
                                            window};
        panel::Text why;
        for (const CLI::Option* o : cmd.parse_order()) {
            int k = 0;
            while (k < kKinds && kinds[k] != o) ++k;
            if (k == kKinds) continue;
            std::string number;
            const char* value = nullptr;
            if (k == kWindow) value = (number = std::to_string(windows[next[kWindow]++])).c_str();
            else if (values[k]) value = (*values[k])[next[k]++].c_str();
            if (options.read(o->get_name().c_str(), value, why) == panel::EditOptions::Read::Refused)
                throw CLI::ValidationError(why.c_str());
        }
        if (!options.finish(why)) throw CLI::ValidationError(why.c_str());
        out.resize(size_t(options.count()));
        return out;
    }
};

// A panel configuration's bytes for edit and install, refused (BadFile) as
// the panel command refuses it.
std::string panelText(const std::string& path);

int runEdit(const std::string& path, const std::vector<panel::PanelEdit>& edits, bool dryRun);
int runInstall(const std::string& library, const std::string& path, panel::InstallRequest r,
               const std::string& gaugesDir);

}  // namespace bench
