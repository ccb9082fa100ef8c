// The signals that end a run by default, caught only to clean up a file first (POSIX): SIGINT,
// SIGTERM, SIGHUP and SIGQUIT. Shared by the report's and kelmor-prep's file edges.
#pragma once

#include <signal.h>

#include <array>

namespace kelmor {

inline constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The actions the ending signals had before catchEndingSignals.
using EndingActions = std::array<struct sigaction, kEndingSignals.size()>;

// Installs `handler` for every ending signal that is not inherited as ignored (nohup: it stays
// ignored), with all signals blocked while it runs; the old actions go to `previous`.
void catchEndingSignals(void (*handler)(int), EndingActions& previous);
// Puts back what catchEndingSignals found.
void restoreEndingSignals(const EndingActions& previous);
// From a handler, after its clean-up: ends the process by `signal`, as if it had not been
// caught (the signal is blocked while the handler runs, so it takes effect on return).
void endBySignal(int signal);

}  // namespace kelmor
