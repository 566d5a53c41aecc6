// The named options of gaugehost's panel, check and install commands, read
// by one loop: each is a flag, a text or a whole number within a range, the
// value the next argument. Anything else, or an option whose value is
// missing, is a wrong command line in the same words for every command.
#pragma once

#include <stdint.h>

#include "panel/basics/text.h"

struct CommandOption {
    const char* name;
    bool* flag = nullptr;         // set when given
    const char** text = nullptr;  // the argument after it
    int64_t* number = nullptr;    // the argument after it, from `least` to `most`
    int64_t least = 0, most = 0;
};

// Reads argv[from] onward as `command`'s options. `more` is offered each
// argument first: more(i) answers 1 when it took argv[i] (stepping i past
// a value it took), 0 when it is not its, or minus the status of a wrong
// value. 0 when every argument was read, else the status `usage` gave.
template <int N, class More>
int readOptions(int argc, char** argv, int from, const char* command, const CommandOption (&options)[N],
                int (*usage)(const char*), More more) {
    constexpr int count = N;
    for (int i = from; i < argc; ++i) {
        const int taken = more(i);
        if (taken < 0) return -taken;
        if (taken) continue;
        const char* a = argv[i];
        const CommandOption* o = options;
        while (o < options + count && !panel::sameText(a, o->name)) ++o;
        if (o == options + count || (!o->flag && i + 1 >= argc)) {
            panel::Text t;
            return usage(t.str("'").str(a).str("' is not an option of ").str(command).c_str());
        }
        if (o->flag) {
            *o->flag = true;
        } else if (o->text) {
            *o->text = argv[++i];
        } else if (!panel::parseNumber(argv[++i], *o->number) || *o->number < o->least || *o->number > o->most) {
            panel::Text t;
            return usage(t.str(o->name).str(" takes ").dec(o->least).str(" to ").dec(o->most).c_str());
        }
    }
    return 0;
}

template <int N>
int readOptions(int argc, char** argv, int from, const char* command, const CommandOption (&options)[N],
                int (*usage)(const char*)) {
    return readOptions(argc, argv, from, command, options, usage, [](int&) { return 0; });
}
