// gaugehost's mend-black command: only its command line is read here; the
// mend, the saving rules and the words are the shared ones (panel/edit/mend_black.h).
#pragma once

// mend-black PICTURE.bmp [--smaller-than N]
int runMendCommand(int argc, char** argv, int (*usage)(const char*));
