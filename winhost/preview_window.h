// The preview window of gaugehost: a gauge library, or a window of a panel
// configuration with its gauges on it, drawn at zoom 1 to 4 and worked with
// the mouse through the gauges' own mouse areas; a control and a read-out for
// each variable the gauges follow; a log of every command they send; and, for
// a panel, a menu of its windows and layout mode, where gauges are moved,
// sized, removed and added, undone and redone, and saved to the file. Only
// what Windows 95 and NT 4.0 have (common controls 4.0 at most).
#pragma once

// Window classes and control numbers, which the test driver uses to find them.
constexpr const char* kMainClass = "GaugehostWindow";
constexpr const char* kViewClass = "GaugehostView";          // the picture, inside
constexpr const char* kViewportClass = "GaugehostViewport";  // the room that scrolls it
constexpr int kIdViewport = 90, kIdView = 100, kIdTrackFirst = 200, kIdReadoutFirst = 300, kIdLabelFirst = 350, kIdLog = 400,
              kIdStatus = 450;
constexpr int kMenuOpen = 1001, kMenuExit = 1002, kMenuSave = 1003, kMenuNewPanel = 1004, kMenuNewGauge = 1005, kMenuReloadGauge = 1006, kMenuZoomFirst = 1011, kMenuZoomIn = 1021,
              kMenuZoomOut = 1022, kMenuLayout = 1031, kMenuStill = 1032, kMenuCopyLine = 1041, kMenuUndo = 1042, kMenuRedo = 1043,
              kMenuRemove = 1044, kMenuAdd = 1045, kMenuNewWindow = 1051,
              kMenuWindowProperties = 1052, kMenuRemoveWindow = 1053, kMenuImportWindow = 1054, kMenuCheck = 1061, kMenuFix = 1062,
              kMenuSeeThrough = 1033, kMenuMouseAreas = 1034, kMenuMendBlack = 1063,
              kMenuWindowFirst = 1100;  // one item a panel window
// The Window menu's dialogs: their captions and fields.
constexpr const char* kNewWindowCaption = "New window";
constexpr const char* kPropertiesCaption = "Window properties";
constexpr const char* kImportWindowCaption = "Import window";
constexpr const char* kNewPanelCaption = "New panel";
// File > New gauge...'s common file dialog, by its title.
constexpr const char* kNewGaugeCaption = "Make a gauge from a description";
constexpr int kIdFieldTitle = 10, kIdFieldFile = 20, kIdFieldBrowse = 21, kIdFieldSize = 30,
              kIdFieldPositionFirst = 40,  // nine radio buttons, 0 top left to 8 bottom right, row by row
              kIdFieldVisible = 50, kIdFieldIdent = 60,
              kIdFieldPanel = 70, kIdFieldShowWindows = 71, kIdFieldWindows = 72, kIdFieldStill = 73, kIdFieldSaid = 74,
              kIdFieldPicture = 80, kIdFieldFolder = 81, kIdFieldBrowseFolder = 82;
// Edit > Add gauge...'s gallery: its caption and controls (Place is IDOK).
constexpr const char* kGalleryCaption = "Add gauge";
constexpr int kIdGalleryFilter = 90, kIdGalleryList = 91, kIdGalleryDetails = 92, kIdGalleryBrowse = 93;

// Opens the window on a gauge library or a panel configuration (with none,
// asks for one with the open dialog) and runs until it is closed. A panel's
// gauges are looked for in `gaugesFolder` when given. Returns the exit status.
int runWindow(const char* path, const char* gaugesFolder);

// A panel configuration is opened as a panel, anything else as a library.
bool isPanelFile(const char* path);

// The window's arguments from argv[first] on: [FILE] [--gauges DIR]. False
// for anything else.
bool windowArguments(int argc, char** argv, int first, const char*& file, const char*& gauges);
