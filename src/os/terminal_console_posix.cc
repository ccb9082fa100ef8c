#include <unistd.h>

#include "os/key_wait.h"
#include "os/posix_write.h"
#include "os/terminal_console.h"

namespace kelmor {

void TerminalConsole::print(std::string_view text) {
  // A console that is gone is not a failure of the run: its exit status tells the result.
  (void)writeAll(STDOUT_FILENO, text);
}

void TerminalConsole::waitForKey() {
  // The prompt went to a file or a pipe: nobody sees it, so nobody is waited for.
  if (::isatty(STDOUT_FILENO) == 1) awaitConsoleKey();
}

}  // namespace kelmor

namespace kelmor {

bool TerminalConsole::errorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void TerminalConsole::writeError(std::string_view text) {
  if (!text.empty()) (void)writeAll(STDERR_FILENO, text);
}

}  // namespace kelmor
