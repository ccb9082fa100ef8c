/*
 * Makes the process settings on POSIX through fcntl, open and signal.
 */
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "os/process.h"

namespace kelmor {

void openStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    // open takes the lowest free descriptor, so it must equal fd; otherwise stop.
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd) return;
  }
}

void ignoreWriteSignals() {
  (void)std::signal(SIGPIPE, SIG_IGN);
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kelmor
