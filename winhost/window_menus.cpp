// The preview window's menu bar and keys, and their checks and marks as the
// window's state changes.
#include "winhost/preview_state.h"
#include "winhost/preview_window.h"

using panel::Text;

namespace preview {

void checkMenus(PreviewWindow& w) {
    HMENU menu = GetMenu(w.main);
    for (int z = 1; z <= 4; ++z)
        CheckMenuItem(menu, UINT(kMenuZoomFirst + z - 1), MF_BYCOMMAND | (z == w.zoom ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, kMenuLayout, MF_BYCOMMAND | (w.layoutMode ? MF_CHECKED : MF_UNCHECKED));
    const bool layout = w.doc && w.doc->canLayout();
    const auto enable = [&](int id, bool on) { EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    enable(kMenuLayout, layout);
    enable(kMenuSave, w.doc && w.doc->unsaved());
    enable(kMenuUndo, w.doc && w.doc->canUndo());
    enable(kMenuRedo, w.doc && w.doc->canRedo());
    enable(kMenuRemove, layout && w.layoutMode);
    enable(kMenuAdd, layout && w.layoutMode);
}

// The Window menu: the panel's windows by their titles, the shown one
// checked, and a star after each with edits not yet saved.
void fillWindowMenu(PreviewWindow& w) {
    while (GetMenuItemCount(w.windowMenu) > 0) DeleteMenu(w.windowMenu, 0, MF_BYPOSITION);
    const int count = w.doc ? w.doc->windowCount() : 0;
    if (count == 0) AppendMenuA(w.windowMenu, MF_STRING | MF_GRAYED, kMenuWindowFirst, "No panel open");
    for (int i = 0; i < count; ++i) {
        Text t;
        w.doc->windowTitle(i, t);
        if (w.doc->windowEdited(i)) t.str(" *");
        AppendMenuA(w.windowMenu, MF_STRING | (i == w.doc->shownWindow() ? MF_CHECKED : MF_UNCHECKED),
                    UINT_PTR(kMenuWindowFirst + i), t.c_str());
    }
    DrawMenuBar(w.main);
}

HMENU makeMenu(PreviewWindow& w) {
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), edit = CreatePopupMenu(), view = CreatePopupMenu();
    w.windowMenu = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kMenuOpen, "&Open gauge or panel...\tCtrl+O");
    AppendMenuA(file, MF_STRING, kMenuSave, "&Save\tCtrl+S");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, kMenuExit, "E&xit");
    AppendMenuA(edit, MF_STRING, kMenuUndo, "&Undo\tCtrl+Z");
    AppendMenuA(edit, MF_STRING, kMenuRedo, "&Redo\tCtrl+Y");
    AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(edit, MF_STRING, kMenuAdd, "&Add gauge...");
    AppendMenuA(edit, MF_STRING, kMenuRemove, "Re&move gauge\tDel");
    AppendMenuA(edit, MF_STRING, kMenuCopyLine, "&Copy gauge line\tCtrl+C");
    const char* zooms[] = {"Zoom &1x\t1", "Zoom &2x\t2", "Zoom &3x\t3", "Zoom &4x\t4"};
    for (int z = 0; z < 4; ++z) AppendMenuA(view, MF_STRING, UINT_PTR(kMenuZoomFirst + z), zooms[z]);
    AppendMenuA(view, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(view, MF_STRING, kMenuZoomIn, "Zoom &in\t+");
    AppendMenuA(view, MF_STRING, kMenuZoomOut, "Zoom &out\t-");
    AppendMenuA(view, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(view, MF_STRING, kMenuLayout, "&Layout\tCtrl+L");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(w.windowMenu), "&Window");
    return bar;
}

HACCEL makeAccelerators() {
    ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, 'O', kMenuOpen},     {FVIRTKEY | FCONTROL, 'S', kMenuSave},
        {FVIRTKEY, '1', kMenuZoomFirst},           {FVIRTKEY, '2', kMenuZoomFirst + 1},
        {FVIRTKEY, '3', kMenuZoomFirst + 2},       {FVIRTKEY, '4', kMenuZoomFirst + 3},
        {FVIRTKEY, VK_ADD, kMenuZoomIn},           {FVIRTKEY, VK_OEM_PLUS, kMenuZoomIn},
        {FVIRTKEY, VK_SUBTRACT, kMenuZoomOut},     {FVIRTKEY, VK_OEM_MINUS, kMenuZoomOut},
        {FVIRTKEY | FCONTROL, 'L', kMenuLayout},   {FVIRTKEY | FCONTROL, 'C', kMenuCopyLine},
        {FVIRTKEY | FCONTROL, 'Z', kMenuUndo},     {FVIRTKEY | FCONTROL, 'Y', kMenuRedo},
        {FVIRTKEY, VK_DELETE, kMenuRemove},
    };
    return CreateAcceleratorTableA(keys, sizeof keys / sizeof keys[0]);
}

}  // namespace preview
