// A panel.cfg that is an alias of another aircraft's ([fltsim] with
// alias=AIRCRAFT\panel), alike in every command of both hosts: check names
// the aliased file and checks it, panel and the panel window show it and say
// so, edit and install refuse the alias file and name the file to edit. The
// rule of which file an alias names is written here once.
#pragma once

#include "panel/config/config_lines.h"
#include "panel/config/gauge_lookup.h"
#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/basics/text.h"

namespace panel {

// The alias= line of [fltsim] (the first, as the simulator reads one): its
// line number, or 0 when the file is no alias; `value` its text.
inline int aliasLine(const char* text, size_t length, Slice& value) {
    // A file saved with a UTF-8 mark is still an alias to the simulator's eye once the mark goes.
    if (length >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF) {
        text += 3;
        length -= 3;
    }
    ConfigLines lines(text, length);
    for (ConfigLine l; lines.next(l);) {
        if (l.kind == ConfigLine::Kind::KeyValue && l.section == ConfigLine::Section::Fltsim &&
            sameFolded(lines.slice(l.key), "alias")) {
            value = lines.slice(l.value);
            return l.number;
        }
    }
    return 0;
}

// The path an alias names from the file at `from` (absolute): AIRCRAFT\panel
// is a folder beside the aircraft's own, under the simulator's Aircraft
// folder, and the panel is its panel.cfg.
template <JoinPaths Files>
void aliasTarget(Files& files, const char* from, Slice alias, char* out, size_t capacity) {
    char folder[kJoinedPathChars] = {};
    parentFolder(from, folder, sizeof folder, 3);
    size_t at = 0;
    while (at <= alias.n) {
        size_t end = at;
        while (end < alias.n && alias.p[end] != '\\' && alias.p[end] != '/') ++end;
        if (end > at) {
            Text part;
            part.str(alias.p + at, end - at);
            char joined[kJoinedPathChars] = {};
            files.join(folder, part.c_str(), joined, sizeof joined);
            copyText(folder, sizeof folder, joined);
        }
        at = end + 1;
    }
    files.join(folder, "panel.cfg", out, capacity);
}

// Why a command that writes the file refuses an alias (true), naming the
// file to change instead; false when the file is no alias. `absolute` is the
// file's absolute path, `shown` its name as the command line gives it.
template <JoinPaths Files>
bool refuseAlias(Files& files, const char* absolute, const char* shown, const char* text, size_t length,
                 const char* nothing, Text& error) {
    Slice alias;
    const int line = aliasLine(text, length, alias);
    if (!line) return false;
    char target[kJoinedPathChars] = {};
    aliasTarget(files, absolute, alias, target, sizeof target);
    error.str(baseNameOf(shown)).str(" is an alias (line ").dec(line).str(", alias=").str(alias.p, alias.n).str(
        "): the simulator shows ").str(target).str(" instead, so change that file; ").str(nothing);
    return true;
}

// The files a chain of aliases has led through, from the file named: an
// alias of an alias is followed to the panel at its end, but a file met
// again (case aside, as Windows names files, so both hosts decide alike) is a
// loop, and more than four aliases in a row are not followed.
class AliasTrail {
public:
    static constexpr int kMaxSteps = 4;
    explicit AliasTrail(const char* start) { copyText(at_[count_++], kJoinedPathChars, start); }
    // False, with the sentence's end in `why` (after "its alias names"), when
    // `target` is not to be followed.
    bool step(const char* target, Text& why) {
        for (int i = 0; i < count_; ++i)
            if (sameFolded(at_[i], target)) {
                why.str(target).str(", a file these aliases have led through already: they go round in a loop, and "
                                    "the simulator shows no panel from them");
                return false;
            }
        if (count_ > kMaxSteps) {
            why.str(target).str(", past the four aliases in a row our hosts follow; they show no panel from it");
            return false;
        }
        copyText(at_[count_++], kJoinedPathChars, target);
        return true;
    }

private:
    char at_[kMaxSteps + 1][kJoinedPathChars] = {};
    int count_ = 0;
};

// The panel an alias file stands for, read in its place, for the commands
// that show a panel: panel, window and the panel window.
class FollowedAlias {
public:
    FollowedAlias() = default;
    ~FollowedAlias() { releaseMemory(text_); }
    FollowedAlias(const FollowedAlias&) = delete;
    FollowedAlias& operator=(const FollowedAlias&) = delete;

    // False with the sentence when the file is an alias whose panel cannot
    // be read, or whose aliases loop (AliasTrail); true otherwise, with
    // followed() telling whether it was one and `said` the listing's line
    // about it.
    template <AliasFiles Files>
    bool follow(Files& files, const char* path, const char* text, size_t length, Text& said, Text& error) {
        copyText(path_, sizeof path_, path);
        AliasTrail trail(path);
        for (;;) {
            Slice alias;
            const size_t held = text_ ? length_ : length;
            if (!aliasLine(text_ ? text_ : text, held, alias)) return true;
            char target[kJoinedPathChars] = {};
            aliasTarget(files, path_, alias, target, sizeof target);
            Text why;
            if (!trail.step(target, why)) {
                // The file named by its name, a file an alias led to by its path.
                error.str(text_ ? path_ : baseNameOf(path_)).str(": its alias names ").str(why.c_str());
                return false;
            }
            size_t read = 0;
            char* next = files.readAll(target, read, why);
            if (!next) {
                error.str(baseNameOf(path_)).str(" is an alias of ").str(target).str(", which cannot be read (").str(
                    why.c_str()).str("); the simulator shows no panel from it");
                return false;
            }
            said.clear();
            said.str(baseNameOf(path_)).str(": alias of ").str(target).str(": showing that panel");
            releaseMemory(text_);
            text_ = next;
            length_ = read;
            copyText(path_, sizeof path_, target);
        }
    }
    bool followed() const { return text_ != nullptr; }
    const char* path() const { return path_; }
    const char* text() const { return text_; }
    size_t length() const { return length_; }

private:
    char path_[kJoinedPathChars] = {};
    char* text_ = nullptr;
    size_t length_ = 0;
};

}  // namespace panel
