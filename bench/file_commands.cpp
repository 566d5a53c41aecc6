/*
 * Prepares the requests for the shared edit, install and new-panel commands and prints their
 * errors. Edit and install first read the configuration through panelText, which throws BadFile
 * for a refused file, so neither goes further with an unusable one. The requests hold plain
 * pointers to local strings, which therefore have to live until the shared call returns.
 */
#include "bench/file_commands.h"

#include <filesystem>
#include <iostream>

#include "bench/errors.h"
#include "bench/panel_files.h"
#include "bench/panel_host.h"
#include "panel/edit/edit_command.h"
#include "panel/edit/new_panel_command.h"

namespace bench {

namespace {

struct StdoutLines {
    void line(const panel::Text& t) { std::cout << t.c_str() << "\n"; }
};

}  // namespace

// The refusal carries the wording to show, so it becomes the exception's message unchanged.
std::string panelText(const std::string& path) {
    const PanelFile file(path, "");
    if (!file.refusal.empty()) throw BadFile(file.refusal);
    return file.text;
}

int runEdit(const std::string& path, const std::vector<panel::PanelEdit>& edits, bool dryRun, bool replace) {
    const std::string text = panelText(path);
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    panel::EditRequest r;
    // Both forms are passed: the path as typed and the absolute one, tidied as text without
    // resolving links.
    r.path = path.c_str();
    r.fullPath = absolute.c_str();
    r.text = text.data();
    r.length = text.size();
    r.edits = edits.data();
    r.count = int(edits.size());
    r.dryRun = dryRun;
    r.replace = replace;
    r.arguments = panel::ArgumentText::Utf8;  // a Linux terminal's text; the panel is written in code page 1252
    PanelFiles files;
    StdoutLines out;
    panel::Text error;
    const int status = panel::runEdit(files, out, r, error);
    // Any status but 0 prints the error; the status itself goes back to the caller unchanged.
    if (status) std::cerr << "gaugebench: " << error.c_str() << "\n";
    return status;
}

// r arrives by value with the caller's choices already in it; the paths and the text are filled
// into this copy, so the caller's request stays as it was.
int runInstall(const std::string& library, const std::string& path, panel::InstallRequest r,
               const std::string& gaugesDir) {
    const std::string text = panelText(path);
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    const std::string gauges =
        gaugesDir.empty() ? "" : std::filesystem::absolute(gaugesDir).lexically_normal().string();
    // The library path is passed as typed, while the configuration and the gauges folder are made
    // absolute.
    r.library = library.c_str();
    r.configPath = absolute.c_str();
    r.text = text.data();
    r.length = text.size();
    r.gaugesFolder = gauges.empty() ? nullptr : gauges.c_str();
    PanelFiles files;
    StdoutLines out;
    panel::Text error;
    const int status = panel::runInstall(files, out, r, error);
    if (status) std::cerr << "gaugebench: " << error.c_str() << "\n";
    return status;
}

// There is no configuration to read yet, so panelText is not called. Only the folder is made
// absolute; the picture stays as given.
int runNewPanel(const std::string& folder, const std::string& picture, const std::string* title) {
    const std::string absolute = std::filesystem::absolute(folder).lexically_normal().string();
    panel::NewPanelRequest r;
    r.folder = absolute.c_str();
    r.picture = picture.c_str();
    // A null title stays null, so it remains distinct from an empty one.
    r.title = title ? title->c_str() : nullptr;
    r.arguments = panel::ArgumentText::Utf8;
    PanelFiles files;
    StdoutLines out;
    panel::Text error;
    const int status = panel::runNewPanel(files, out, r, error);
    if (status) std::cerr << "gaugebench: " << error.c_str() << "\n";
    return status;
}

}  // namespace bench
