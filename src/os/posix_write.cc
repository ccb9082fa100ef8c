/*
 * writeAll calls write() until the view is empty, dropping each written prefix; EAGAIN waits in
 * poll for POLLOUT, and EINTR retries.
 */
#include "os/posix_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kelmor {

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put > 0) {
      text.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd waiting {
        fd, POLLOUT, 0
      };
      if (::poll(&waiting, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    // A zero-byte write also ends here with false, since only EINTR loops on.
    if (!(put < 0 && errno == EINTR)) return false;
  }
  return true;
}

}  // namespace kelmor
