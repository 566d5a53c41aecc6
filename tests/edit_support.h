// What the editor's tests share: an edit as a table row writes it, the
// editor applied to a text in memory, and the lines an answer printed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "panel/edit/edit_command.h"
#include "panel/config/panel_config.h"
#include "panel/edit/panel_edit.h"
#include "test_support.h"

namespace testing_support {

// A command run from a staged simulator's folder, so that it and its answer
// name the files as a builder there would.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& p) : was_(std::filesystem::current_path()) {
        std::filesystem::current_path(p);
    }
    ~InFolder() { std::filesystem::current_path(was_); }

private:
    std::filesystem::path was_;
};

// The tree under `root` is `expected`, file for file, so that a file written
// that should not be is caught as well as one missing or different.
inline void expectTree(const std::filesystem::path& root, const std::map<std::string, std::string>& expected,
                       const std::string& name) {
    const auto after = treeOf(root);
    for (const auto& [path, bytes] : after)
        EXPECT_TRUE(expected.count(path) && expected.at(path) == bytes) << name << ": " << path << " unexpected";
    for (const auto& [path, bytes] : expected) EXPECT_TRUE(after.count(path)) << name << ": no " << path;
}

// The lines an answer printed, each ended with a newline.
struct Collect {
    std::string text;
    void line(const panel::Text& t) { text += std::string(t.c_str()) + "\n"; }
};

// A copy of a file damaged at random: up to `most` bytes changed, put in
// or taken out (runs of up to 8), from `alphabet`; never empty.
inline std::string damaged(std::string text, std::mt19937& random, int most, const std::string& alphabet) {
    for (int e = int(random() % unsigned(most + 1)); e > 0; --e) {
        const size_t at = random() % text.size();
        switch (random() % 3) {
            case 0: text[at] = alphabet[random() % alphabet.size()]; break;
            case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            default: text.erase(at, 1 + random() % 8);
        }
        if (text.empty()) text = "x";
    }
    return text;
}

inline panel::PanelEdit edit(panel::EditKind kind, const char* argument = "", int window = 0) {
    panel::PanelEdit e;
    e.kind = kind;
    e.argument = argument;
    e.window = window;
    return e;
}

struct Edited {
    bool ok = false;
    std::string bytes, error, changes;
    bool changed = false;
};

// The edits applied to a text as the edit command applies them, nothing
// written; a fix among them made with `mend` (check's mendText).
// The text is handed over in memory of exactly its length, as a host reads a
// file, so that under the sanitizers a byte read past its end is caught.
inline Edited applied(const std::string& text, const std::vector<panel::PanelEdit>& edits, panel::Mend mend = nullptr) {
    const std::unique_ptr<char[]> exact(new char[text.size()]);
    std::copy(text.begin(), text.end(), exact.get());
    panel::EditRequest r;
    r.mend = mend;
    r.path = "panel.cfg";
    r.text = exact.get();
    r.length = text.size();
    r.edits = edits.data();
    r.count = int(edits.size());
    panel::OwnedEditRoom room(r);
    panel::EditResult result;
    panel::Text error;
    Collect changes;
    Edited e;
    e.ok = panel::editedBytes(changes, r, room, result, error);
    e.error = error.c_str();
    if (e.ok) {
        e.bytes.assign(result.text, result.length);
        e.changed = result.changed;
        e.changes = changes.text;
    }
    return e;
}

// One edit of the file at `path` (read as `text`) run as the edit command
// runs it, through `files`: its status, its lines in `out`.
template <class Files>
int runOneEdit(Files& files, Collect& out, const std::string& path, const std::string& text, const panel::PanelEdit& e,
               panel::Text& error) {
    panel::EditRequest r;
    r.path = path.c_str();
    r.text = text.data();
    r.length = text.size();
    r.edits = &e;
    r.count = 1;
    return panel::runEdit(files, out, r, error);
}

// Edits on a damaged copy, as outside input: refused with "nothing written",
// or bytes the reader reads again. True when they applied.
inline bool appliedAndReadAgain(const std::string& text, const std::vector<panel::PanelEdit>& edits,
                                panel::PanelConfig& scratch) {
    const Edited e = applied(text, edits);
    if (!e.ok) {
        EXPECT_NE(e.error.find("nothing written"), std::string::npos) << e.error;
        return false;
    }
    panel::Text why;
    EXPECT_TRUE(panel::readPanelConfig(e.bytes.data(), e.bytes.size(), "panel.cfg", scratch, why)) << why.c_str();
    return true;
}

}  // namespace testing_support
