// One whole run: the operator dialogue, reading the spectrum, the band conversion, the report,
// the closing messages and the final key wait.
#pragma once

#include "kelmor/io.h"

namespace kelmor {

// Exit statuses of a run.
inline constexpr int kExitDone = 0;    // the report was written, no warning about the data
inline constexpr int kExitFailed = 1;  // a file failed to open, read or write
inline constexpr int kExitWarned = 2;  // the report was written; a data warning was printed

// Performs one conversion: the replies from `replySource`, the files opened in `files`. Returns
// the exit status.
int runConversion(Console& console, ByteSource& replySource, FileSystem& files);

}  // namespace kelmor
