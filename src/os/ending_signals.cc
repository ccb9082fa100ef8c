/*
 * Installs and puts back handlers for the four ending signals and re-raises a caught one:
 * catchEndingSignals saves the old actions that restoreEndingSignals needs, and endBySignal resets
 * to the default before raising.
 */
#include "os/ending_signals.h"

namespace kelmor {

void catchEndingSignals(void (*handler)(int), EndingActions& previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    (void)::sigaction(kEndingSignals[i], nullptr, &previous[i]);
    // Ignored signals stay ignored, but their saved action is still put back later.
    if (previous[i].sa_handler != SIG_IGN) (void)::sigaction(kEndingSignals[i], &action, nullptr);
  }
}

void restoreEndingSignals(const EndingActions& previous) {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
    (void)::sigaction(kEndingSignals[i], &previous[i], nullptr);
}

void endBySignal(int signal) {
  (void)::signal(signal, SIG_DFL);
  (void)::raise(signal);
}

}  // namespace kelmor
