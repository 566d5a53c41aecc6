// gaugehost's commands that write a builder's files: edit (a panel.cfg in
// place) and install (a library into the simulator's folder, and its line).
// The words, the rules and the statuses are the shared ones; here only the
// command line is read. `usage` reports a wrong command line and gives its status.
#pragma once

int runEditCommand(int argc, char** argv, int (*usage)(const char*));
int runInstallCommand(int argc, char** argv, int (*usage)(const char*));
