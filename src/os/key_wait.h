// The final key wait: one key press read from the console keyboard, not from standard input.
//
// - It waits only when there is a console to wait on, in the hands of this process (on POSIX
//   systems: a controlling terminal whose foreground this process group is). Otherwise it
//   returns at once and leaves the console untouched.
// - Keys typed before the wait began do not count.
// - The first key ends the wait. The rest of that key (the tail of an escape sequence, a paste
//   arriving as one burst) is consumed too, so that none of it reaches the next reader of the
//   console.
// - The console is left as the wait found it on every way out: the key, a signal that ends the
//   process, a stop of the job.
// - One wait at a time, from one thread: the wait may keep process-wide state.
//
// The details of each platform are in key_wait_posix.cc and key_wait_windows.cc.
#pragma once

namespace kelmor {

void awaitConsoleKey();

}  // namespace kelmor
