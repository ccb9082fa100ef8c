// The Windows console: messages through the CRT's text-mode standard output (a line feed becomes
// CR LF).
#include <io.h>

#include "os/key_wait.h"
#include "os/terminal_console.h"

namespace kelmor {

void TerminalConsole::print(std::string_view text) {
  while (!text.empty()) {
    const int put = _write(1, text.data(), static_cast<unsigned>(text.size()));
    if (put <= 0) return;  // the console is gone; the exit status tells the result
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

void TerminalConsole::waitForKey() {
  // The prompt went to a file or a pipe: nobody sees it, so nobody is waited for.
  if (_isatty(1) != 0) awaitConsoleKey();
}

}  // namespace kelmor

namespace kelmor {

bool TerminalConsole::errorIsTerminal() {
  return _isatty(2) != 0;
}

void TerminalConsole::writeError(std::string_view text) {
  while (!text.empty()) {
    const int put = _write(2, text.data(), static_cast<unsigned>(text.size()));
    if (put <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace kelmor
