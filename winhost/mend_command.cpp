/*
 * Reads the picture's name and --smaller-than from the command line, makes the path full and hands
 * both to panel::runMendBlack, printing its error only when its status is not zero.
 */
#include "winhost/mend_command.h"

#include "panel/basics/statuses.h"
#include "panel/edit/mend_black.h"
#include "winhost/command_options.h"
#include "winhost/native_files.h"
#include "winhost/native_panel.h"
#include "winhost/runtime.h"

using panel::Text;

namespace {

struct ConsoleLines {
    void line(const Text& t) { rt::out(t); }
};

}  // namespace

int runMendCommand(int argc, char** argv, int (*usage)(const char*)) {
    if (argc < 3) return usage("mend-black needs a picture (an 8-bit or 24-bit BMP)");
    // The default sits in the same variable the option writes to, so it stands when the option is
    // absent; a given number is at least 1.
    int64_t smallerThan = int64_t(panel::kStrayBlackPixels);
    const CommandOption options[] = {
        {.name = "--smaller-than", .number = &smallerThan, .least = 1, .most = int64_t(1) << 32},
    };
    if (const int wrong = readOptions(argc, argv, 3, "mend-black", options, usage)) return wrong;
    char path[MAX_PATH] = {};
    fullPath(argv[2], path, sizeof path);
    NativeFiles files;
    ConsoleLines out;
    Text error;
    const int status = panel::runMendBlack(files, out, path, uint64_t(smallerThan), error);
    if (status) {
        Text t;
        rt::err(t.str("gaugehost: ").str(error.c_str()));
    }
    return status;
}
