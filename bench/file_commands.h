// gaugebench's edit (--import-window among its edits), install and new-panel commands: their command lines read with
// CLI11; the edits, the saving rules, the words and the statuses are the
// shared ones (panel/edit/edit_command.h, panel/edit/install_command.h, panel/edit/new_panel_command.h).
#pragma once

#include <CLI/CLI.hpp>
#include <iterator>
#include <string>
#include <vector>

#include "panel/edit/edit_options.h"
#include "panel/edit/install_command.h"
#include "panel/edit/panel_edit.h"

namespace bench {

// A window's number as the files and the answers write it, "08" as 8: CLI11
// alone reads a leading 0 as octal and refuses 08 and 09. Then 0 to 99.
inline CLI::Option* windowNumber(CLI::Option* o) {
    return o
        ->transform(CLI::Validator(
            [](std::string& v) {
                while (v.size() > 1 && v[0] == '0') v.erase(0, 1);
                return std::string();
            },
            "", "window number"))
        ->check(CLI::Range(0, 99));
}

// The edits in the order the command line gives them; --window applies to the edits after it.
// The options are the rows of the shared table (kEditOptions, panel/edit/panel_edit.h), in its order.
struct EditArguments {
    static constexpr size_t kRows = std::size(panel::kEditOptions);
    std::vector<std::string> values[kRows];  // a row's values, when it takes one
    int counts[kRows] = {};                  // a flag's times given
    CLI::Option* options[kRows] = {};        // null for a row that is no option of edit
    std::vector<int> windows;
    CLI::Option* window = nullptr;
    bool dryRun = false, replace = false;

    void addTo(CLI::App* cmd) {
        window = windowNumber(cmd->add_option("--window", windows, "the window of the edits after it (00 unless given)"))
                     ->allow_extra_args(false);
        for (size_t k = 0; k < kRows; ++k) {
            const panel::EditOption& o = panel::kEditOptions[k];
            if (!o.help) continue;
            options[k] = o.takesValue ? cmd->add_option(o.name, values[k], o.help)->allow_extra_args(false)
                                      : cmd->add_flag(o.name, counts[k], o.help);
        }
        cmd->add_flag("--dry-run", dryRun, "list the changes, write nothing");
        cmd->add_flag("--replace", replace,
                      "let --import-window replace a different library of the same name (kept as a backup)");
    }
    // The shared reading of the options, in the order given (CLI11 has
    // checked their form already).
    std::vector<panel::PanelEdit> edits(const CLI::App& cmd) const {
        std::vector<panel::PanelEdit> out(cmd.parse_order().size());
        panel::EditOptions reader(out.data(), int(out.size()));
        size_t next[kRows] = {}, nextWindow = 0;
        panel::Text why;
        for (const CLI::Option* o : cmd.parse_order()) {
            std::string number;
            const char* value = nullptr;
            if (o == window) {
                value = (number = std::to_string(windows[nextWindow++])).c_str();
            } else {
                size_t k = 0;
                while (k < kRows && options[k] != o) ++k;
                if (k == kRows) continue;
                if (panel::kEditOptions[k].takesValue) value = values[k][next[k]++].c_str();
            }
            if (reader.read(o->get_name().c_str(), value, why) == panel::EditOptions::Read::Refused)
                throw CLI::ValidationError(why.c_str());
        }
        if (!reader.finish(why)) throw CLI::ValidationError(why.c_str());
        out.resize(size_t(reader.count()));
        return out;
    }
};

// A panel configuration's bytes for edit and install, refused (BadFile) as
// the panel command refuses it.
std::string panelText(const std::string& path);

int runEdit(const std::string& path, const std::vector<panel::PanelEdit>& edits, bool dryRun, bool replace);
int runInstall(const std::string& library, const std::string& path, panel::InstallRequest r,
               const std::string& gaugesDir);
// `title` null: the shared default.
int runNewPanel(const std::string& folder, const std::string& picture, const std::string* title);

}  // namespace bench
