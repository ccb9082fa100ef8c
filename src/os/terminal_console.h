// The console of this platform: messages go to standard output unbuffered, so that each is on
// the console before the next reply is awaited; the key wait is that of key_wait.h, and only
// when standard output is a terminal (otherwise nobody sees the prompt, and it ends at once).
#pragma once

#include "kelmor/io.h"

namespace kelmor {

class TerminalConsole final : public Console {
 public:
  void print(std::string_view text) override;
  void waitForKey() override;
};

}  // namespace kelmor
