// Keeps Wine's desktop open for a whole batch of command lines in the
// emulated PC. Wine closes the desktop (explorer.exe /desktop) about a second
// after the last process on it has gone, so without a holder every command
// line waits for a new one; this program stays on the desktop until told to
// go, so the lines only start their own process.
//
//   desktop_holder.exe READY STOP
//
// READY is written once the desktop is there; the holder ends when a file STOP
// appears (it removes it). A GUI program (no console of its own), and it
// answers the messages sent to it, so that no sender waits on it.
#include <windows.h>

namespace {

const char* stopFile = nullptr;

void CALLBACK checkStop(HWND, UINT, UINT_PTR, DWORD) {
    if (GetFileAttributesA(stopFile) != INVALID_FILE_ATTRIBUTES) {
        DeleteFileA(stopFile);
        PostQuitMessage(0);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc != 3) return 2;
    stopFile = __argv[2];
    // Asking for the desktop's window joins the desktop (and starts it if
    // need be), and this process stays a user of it until it ends. Its own
    // window is a message-only one: a desktop without a display (before the
    // batch starts its X server) refuses any other.
    if (!GetDesktopWindow()) return 1;
    WNDCLASSA cls = {};
    cls.lpfnWndProc = DefWindowProcA;
    cls.hInstance = instance;
    cls.lpszClassName = "GaugeDesktopHolder";
    if (!RegisterClassA(&cls)) return 1;
    HWND window = CreateWindowA(cls.lpszClassName, "desktop holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                                nullptr);
    if (!window) return 1;
    if (!SetTimer(window, 1, 100, checkStop)) return 1;
    HANDLE ready = CreateFileA(__argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    DestroyWindow(window);
    return 0;
}
