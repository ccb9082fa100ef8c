// The console of this platform: messages go to standard output unbuffered, so that each is on
// the console before the next reply is awaited; the key wait is that of key_wait.h, and only
// when standard output is a terminal (otherwise nobody sees the prompt, and it ends at once).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "kelmor/io.h"
#include "os/progress_line.h"

namespace kelmor {

// While the spectrum is read for more than a second and standard error is a terminal, a progress
// line on standard error (progress_line.h), erased before the next message.
class TerminalConsole final : public Console {
 public:
  void print(std::string_view text) override;
  void waitForKey() override;
  void showProgress(std::uint64_t bytesRead, std::optional<std::uint64_t> total) override;
  void endProgress() override;

 private:
  // Writes to standard error when it is a terminal (platform).
  static bool errorIsTerminal();
  static void writeError(std::string_view text);

  std::optional<ProgressLine> progress_;
  bool noProgress_ = false;  // standard error is not a terminal
};

}  // namespace kelmor
