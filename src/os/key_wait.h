// The final key wait: one key press read from the console keyboard, not from standard input.
//
// POSIX (key_wait_posix.cc) reads the controlling terminal (/dev/tty):
// - Where it waits: only when the process has a controlling terminal and is in its foreground
//   process group. Without one, or outside the foreground (a background job, a run under
//   `timeout`), the wait ends at once and the terminal settings are not touched.
// - Raw mode: no echo, no line editing, no signal keys, no flow control, no CR to LF. Applied
//   with TCSAFLUSH, so keys typed before the wait began are dropped. Ctrl-C is a key.
// - The burst: the first key ends the wait; the rest of its burst (a paste, or the tail of an
//   escape sequence: bytes that follow with gaps under kBurstGapMs, for at most kBurstLimitMs)
//   is consumed and whatever is still queued is dropped with the settings' restoration, so that
//   nothing reaches the next reader of the terminal.
// - Ending signals: every signal whose action is still the default ending of the process when
//   the wait starts (real-time signals included) restores the settings first, then ends the
//   process by the same signal. One inherited as ignored, or handled by the program, is left
//   so. SIGPIPE and SIGXFSZ are ignored for the whole run (process.h) and so are not among them.
// - Stop signals (SIGTSTP, SIGTTIN, SIGTTOU) restore the settings, then stop the process; one
//   inherited as ignored stays ignored. After any continue (SIGCONT, also after SIGSTOP, which
//   no handler sees): in the foreground the wait goes on raw again, keys typed meanwhile
//   dropped; in the background it ends at once without touching the settings (they are the
//   shell's by then). A stop or continue that arrives with a key is taken first: the key is
//   then one typed while stopped, and does not count.
// - SIGTTOU never stops the wait itself: the stop signals and SIGCONT are blocked except while
//   it waits for input, and the handlers run with every signal blocked.
// The handlers share process-wide state: one wait at a time.
//
// Windows (key_wait_windows.cc) reads the console keyboard with _getch, after dropping what
// was typed before; without a console the wait ends at once.
#pragma once

namespace kelmor {

// A burst ends when no byte has come for this long...
inline constexpr int kBurstGapMs = 50;
// ...and is cut this long after the key at the latest.
inline constexpr int kBurstLimitMs = 2000;

void awaitConsoleKey();

}  // namespace kelmor
