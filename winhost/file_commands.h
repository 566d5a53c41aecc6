// gaugehost's commands that write a builder's files: edit (a panel.cfg in
// place), install (a library into the simulator's folder, and its line),
// new-panel (a panel.cfg begun around a background), check (the faults of
// a panel.cfg, and their safe fixes) and gauges (the libraries of a
// simulator folder, the lines that use them, and their contact sheet).
// The words, the rules and the statuses are the shared ones; here only the
// command line is read. `usage` reports a wrong command line and gives its status.
#pragma once

int runEditCommand(int argc, char** argv, int (*usage)(const char*));
int runInstallCommand(int argc, char** argv, int (*usage)(const char*));
int runNewPanelCommand(int argc, char** argv, int (*usage)(const char*));
int runCheckCommand(int argc, char** argv, int (*usage)(const char*));
int runGaugesCommand(int argc, char** argv, int (*usage)(const char*));
int runNewGaugeCommand(int argc, char** argv, int (*usage)(const char*));  // a library made from a description
