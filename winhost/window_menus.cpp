// The preview window's actions in one table, and the menu bar, the keys,
// the checks and grayed items and the WM_COMMAND dispatch, all read from it.
// The Window menu is the one exception: its items are the open panel's
// windows, by number from kMenuWindowFirst on, so they come from the document.
#include "winhost/preview_state.h"
#include "winhost/preview_window.h"

using panel::Text;

namespace preview {
namespace {

// The Window menu's actions come after the panel's windows, so it is filled
// with the document's windows first (fillWindowMenu), not made with the bar.
enum Popup { kFile, kEdit, kView, kTools, kPopups, kWindow = kPopups };
constexpr const char* kPopupNames[kPopups] = {"&File", "&Edit", "&View", "&Tools"};  // then the Window menu

// A key that sends an action's command; vk 0: none.
struct Key {
    BYTE flags;
    WORD vk;
};
constexpr Key key(WORD vk) { return {FVIRTKEY, vk}; }
constexpr Key ctrl(WORD vk) { return {FVIRTKEY | FCONTROL, vk}; }

using Predicate = bool (*)(PreviewWindow&);
using Run = void (*)(PreviewWindow&);

struct Action {
    int id;             // the command's number; 0 for a separator
    Popup popup;        // the menu it is in, in the table's order
    const char* text;   // the item, its keys after a tab as the menu shows them
    Predicate enabled;  // null: always enabled
    Predicate checked;  // null: never checked
    Run run;
    Key keys[2];  // what TranslateAccelerator turns into the command
};

constexpr Action separator(Popup popup) { return {0, popup, nullptr, nullptr, nullptr, nullptr, {}}; }

// ---- When an item is enabled or checked --------------------------------------------

bool isPanel(PreviewWindow& w) { return w.panel() != nullptr; }
bool canLayout(PreviewWindow& w) { return w.panel() && w.panel()->canLayout(); }
bool inLayout(PreviewWindow& w) { return w.inLayout() != nullptr; }
bool layoutShown(PreviewWindow& w) { return w.inLayout() != nullptr; }
bool stillShown(PreviewWindow& w) { return w.panel() && w.panel()->stillPictures(); }
bool seeThroughShown(PreviewWindow& w) { return w.panel() && w.panel()->seeThrough(); }
bool mouseAreasShown(PreviewWindow& w) { return w.panel() && w.panel()->mouseAreas(); }
bool unsaved(PreviewWindow& w) { return w.panel() && w.panel()->unsaved(); }
bool canUndo(PreviewWindow& w) { return w.panel() && w.panel()->canUndo(); }
bool canRedo(PreviewWindow& w) { return w.panel() && w.panel()->canRedo(); }
bool windowShown(PreviewWindow& w) { return w.panel() && w.panel()->canLayout(); }
bool popUpShown(PreviewWindow& w) { return windowShown(w) && w.panel()->shownWindow() > 0; }  // 00 stays
template <int Zoom>
bool zoomIs(PreviewWindow& w) {
    return w.zoom == Zoom;
}

// ---- What the zoom items do ---------------------------------------------------------

template <int Zoom>
void zoomTo(PreviewWindow& w) {
    setZoom(w, Zoom);
}
template <int Step>
void zoomBy(PreviewWindow& w) {
    setZoom(w, w.zoom + Step);
}

// A new window action is one row here (plus its function). A popup's rows are
// in its order. The ids the Windows test sends are named in preview_window.h;
// it drives the window by them, so they keep their numbers.
// clang-format off
constexpr Action kActions[] = {
    // id                popup  text                               enabled    checked      run           keys
    {kMenuOpen,          kFile, "&Open gauge or panel...\tCtrl+O", nullptr,   nullptr,     openByDialog, {ctrl('O')}},
    {kMenuNewPanel,      kFile, "&New panel...",                   nullptr,   nullptr,     newPanelByDialog, {}},
    {kMenuNewGauge,      kFile, "New &gauge...",                   nullptr,   nullptr,     newGaugeByDialog, {}},
    {kMenuReloadGauge,   kFile, "&Reload gauge\tF5",               madeGaugeShown, nullptr, reloadGauge,   {key(VK_F5)}},
    {kMenuSave,          kFile, "&Save\tCtrl+S",                   unsaved,   nullptr,     saveEdits,    {ctrl('S')}},
    separator(kFile),
    {kMenuExit,          kFile, "E&xit",                           nullptr,   nullptr,     closeWindow,  {}},
    {kMenuUndo,          kEdit, "&Undo\tCtrl+Z",                   canUndo,   nullptr,     undoEdit,     {ctrl('Z')}},
    {kMenuRedo,          kEdit, "&Redo\tCtrl+Y",                   canRedo,   nullptr,     redoEdit,     {ctrl('Y')}},
    separator(kEdit),
    {kMenuAdd,           kEdit, "&Add gauge...",                   inLayout,  nullptr,     galleryByDialog, {}},
    {kMenuRemove,        kEdit, "Re&move gauge\tDel",              inLayout,  nullptr,     removeGauge,  {key(VK_DELETE)}},
    {kMenuCopyLine,      kEdit, "&Copy gauge line\tCtrl+C",        nullptr,   nullptr,     copyLine,     {ctrl('C')}},
    {kMenuZoomFirst,     kView, "Zoom &1x\t1",                     nullptr,   zoomIs<1>,   zoomTo<1>,    {key('1')}},
    {kMenuZoomFirst + 1, kView, "Zoom &2x\t2",                     nullptr,   zoomIs<2>,   zoomTo<2>,    {key('2')}},
    {kMenuZoomFirst + 2, kView, "Zoom &3x\t3",                     nullptr,   zoomIs<3>,   zoomTo<3>,    {key('3')}},
    {kMenuZoomFirst + 3, kView, "Zoom &4x\t4",                     nullptr,   zoomIs<4>,   zoomTo<4>,    {key('4')}},
    separator(kView),
    {kMenuZoomIn,        kView, "Zoom &in\t+",                     nullptr,   nullptr,     zoomBy<+1>,   {key(VK_ADD), key(VK_OEM_PLUS)}},
    {kMenuZoomOut,       kView, "Zoom &out\t-",                    nullptr,   nullptr,     zoomBy<-1>,   {key(VK_SUBTRACT), key(VK_OEM_MINUS)}},
    separator(kView),
    {kMenuLayout,        kView, "&Layout\tCtrl+L",                 canLayout, layoutShown, toggleLayout, {ctrl('L')}},
    {kMenuStill,         kView, "&Still pictures",                 canLayout, stillShown,  toggleStill,  {}},
    {kMenuSeeThrough,    kView, "S&ee-through",                    canLayout, seeThroughShown, toggleSeeThrough, {}},
    {kMenuMouseAreas,    kView, "&Mouse areas",                    canLayout, mouseAreasShown, toggleMouseAreas, {}},
    {kMenuCheck,         kTools, "&Check panel",                   isPanel,   nullptr,     checkPanel,   {}},
    {kMenuFix,           kTools, "&Fix panel",                     canLayout, nullptr,     fixPanel,     {}},
    {kMenuMendBlack,     kTools, "&Mend stray black",              canLayout, nullptr,     mendStrayBlack, {}},
    {kMenuNewWindow,     kWindow, "&New window...",              windowShown, nullptr,   newWindow,        {}},
    {kMenuWindowProperties, kWindow, "&Properties...",           windowShown, nullptr,   windowProperties, {}},
    {kMenuRemoveWindow,  kWindow, "&Remove window",              popUpShown,  nullptr,   removeShownWindow, {}},
    {kMenuImportWindow,  kWindow, "&Import window...",           windowShown, nullptr,   importByDialog,   {}},
};
// clang-format on
constexpr int kActionCount = sizeof kActions / sizeof kActions[0];

}  // namespace

HMENU makeMenu(PreviewWindow& w) {
    HMENU bar = CreateMenu(), popups[kPopups];
    for (HMENU& popup : popups) popup = CreatePopupMenu();
    w.windowMenu = CreatePopupMenu();
    for (const Action& a : kActions)
        if (a.popup != kWindow) AppendMenuA(popups[a.popup], a.text ? MF_STRING : MF_SEPARATOR, UINT_PTR(a.id), a.text);
    for (int p = 0; p < kPopups; ++p) AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popups[p]), kPopupNames[p]);
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(w.windowMenu), "&Window");
    return bar;
}

HACCEL makeAccelerators() {
    ACCEL keys[2 * kActionCount];
    int count = 0;
    for (const Action& a : kActions)
        for (const Key& k : a.keys)
            if (k.vk) keys[count++] = {k.flags, k.vk, WORD(a.id)};
    return CreateAcceleratorTableA(keys, count);
}

void checkMenus(PreviewWindow& w) {
    HMENU menu = GetMenu(w.main);
    for (const Action& a : kActions) {
        if (a.checked) CheckMenuItem(menu, UINT(a.id), MF_BYCOMMAND | (a.checked(w) ? MF_CHECKED : MF_UNCHECKED));
        if (a.enabled) EnableMenuItem(menu, UINT(a.id), MF_BYCOMMAND | (a.enabled(w) ? MF_ENABLED : MF_GRAYED));
    }
}

void menuCommand(PreviewWindow& w, int id) {
    for (const Action& a : kActions) {
        if (a.run && a.id == id) {
            a.run(w);
            return;
        }
    }
    if (id >= kMenuWindowFirst && id < kMenuWindowFirst + panel::PanelConfig::kMaxWindows)
        showPanelWindow(w, id - kMenuWindowFirst);
}

// The Window menu: the panel's windows by their titles, the shown one
// checked, and a star after each with edits not yet saved.
void fillWindowMenu(PreviewWindow& w) {
    while (GetMenuItemCount(w.windowMenu) > 0) DeleteMenu(w.windowMenu, 0, MF_BYPOSITION);
    PanelSession* p = w.panel();
    const int count = p ? p->windowCount() : 0;
    if (count == 0) AppendMenuA(w.windowMenu, MF_STRING | MF_GRAYED, kMenuWindowFirst, "No panel open");
    for (int i = 0; i < count; ++i) {
        Text t;
        p->windowItem(i, t);
        AppendMenuA(w.windowMenu, MF_STRING | (i == p->shownWindow() ? MF_CHECKED : MF_UNCHECKED),
                    UINT_PTR(kMenuWindowFirst + i), t.c_str());
    }
    AppendMenuA(w.windowMenu, MF_SEPARATOR, 0, nullptr);
    for (const Action& a : kActions)
        if (a.popup == kWindow)
            AppendMenuA(w.windowMenu, MF_STRING | (a.enabled(w) ? MF_ENABLED : MF_GRAYED), UINT_PTR(a.id), a.text);
    DrawMenuBar(w.main);
}

}  // namespace preview
