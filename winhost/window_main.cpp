// gaugehostw.exe: the same host built as a Windows program, without a console
// window beside it, for double-clicking and dropping files on it. It only
// opens the window: it has nowhere to print a command's answer.
#include <windows.h>

#include "panel/basics/statuses.h"
#include "winhost/preview_window.h"
#include "winhost/runtime.h"

int hostMain(int argc, char** argv) {
    if (argc < 2) return runWindow(nullptr, nullptr);
    const char* file = nullptr;
    const char* gauges = nullptr;
    const int first = panel::sameText(argv[1], "window") ? 2 : 1;
    if (windowArguments(argc, argv, first, file, gauges)) return runWindow(file, gauges);
    panel::Text t;
    t.str(
        "gaugehostw.exe only opens the window, on a gauge library or a panel configuration "
        "(gaugehostw FILE, or gaugehostw window FILE --gauges FOLDER). For other commands, run gaugehost.exe "
        "in a command prompt.");
    MessageBoxA(nullptr, t.c_str(), "gaugehostw", MB_OK | MB_ICONINFORMATION);
    return panel::kWrongCommandLine;
}
