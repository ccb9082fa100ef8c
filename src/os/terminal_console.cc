// The parts of the console that do not depend on the platform: the progress line's timing.
#include "os/terminal_console.h"

namespace kelmor {

void TerminalConsole::showProgress(std::uint64_t bytesRead, std::optional<std::uint64_t> total) {
  if (noProgress_) return;
  const ProgressLine::Clock::time_point now = ProgressLine::Clock::now();
  if (!progress_) {
    // The first call starts the clock, as reading starts.
    noProgress_ = !errorIsTerminal();
    progress_.emplace(now);
    return;
  }
  writeError(progress_->update(bytesRead, total, now));
}

void TerminalConsole::endProgress() {
  if (progress_) writeError(progress_->erase());
  progress_.reset();
}

}  // namespace kelmor
