// The preview window of gaugehost: the gauge drawn by its own tree at zoom 1
// to 4, worked with the mouse through its own mouse areas, a control and a
// read-out for each variable it binds, and a log of every command it sends.
// Only what Windows 95 and NT 4.0 have (common controls 4.0 at most).
#pragma once

// Window classes and control numbers, which the test driver uses to find them.
constexpr const char* kMainClass = "GaugehostWindow";
constexpr const char* kViewClass = "GaugehostView";
constexpr int kIdView = 100, kIdTrackFirst = 200, kIdReadoutFirst = 300, kIdLabelFirst = 350, kIdLog = 400;
constexpr int kMenuOpen = 1001, kMenuExit = 1002, kMenuZoomFirst = 1011, kMenuZoomIn = 1021, kMenuZoomOut = 1022;

// Opens the window on a gauge library (with none, asks for one with the open
// dialog) and runs until it is closed. Returns the exit status.
int runWindow(const char* path);
