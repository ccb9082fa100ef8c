// The write loop of the POSIX edges (console and report): writes all of `text` to `fd`. A
// write interrupted by a signal is retried; a descriptor left non-blocking by whoever opened
// it (or an output paused with Ctrl-S behind it) is waited on, not taken as failed. False on
// any other error, with the text written so far.
#pragma once

#include <string_view>

namespace kelmor {

bool writeAll(int fd, std::string_view text);

}  // namespace kelmor
