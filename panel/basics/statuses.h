// The statuses both hosts end with, the same for every command, so a script
// or the Windows test can tell a misbehaving gauge from a bad file by the
// status alone.
#pragma once

namespace panel {

enum Status : int {
    kDone = 0,              // done as asked
    kGaugeMisbehaved = 1,   // a gauge broke a promise or faulted; reported, and the rest went on
    kUnusableFile = 2,      // a file the host cannot use, or cannot write: one sentence, nothing written
    kWrongCommandLine = 3,  // the command line itself is wrong: the usage is shown
    kFindings = 4,          // check: the file has findings left to mend (notes do not count)
};

}  // namespace panel
