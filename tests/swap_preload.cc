// A fault-injection helper for tests of the real binary, loaded with LD_PRELOAD: it changes what
// a name refers to at the exact open that names it, as another program could between a look at
// a name and its open, or just after the open. Nothing of it is in the program.
//
//   KELMOR_SWAP_PATH  the path, exactly as the program passes it to open
//   KELMOR_SWAP       WHEN:WHAT[:ARGUMENT], done once:
//     before:link:TARGET   before the first open of the path, the name becomes a symbolic link
//                          to TARGET
//     before:fifo          before the first open, the name becomes a named pipe
//     after:link:TARGET    after the first open that succeeds, the same
//     after:dir            after it, the name becomes an empty directory
//     after:rename:FROM    after it, the file FROM is renamed over the name
//     after:fill:TEXT      after it, TEXT is written into the file at the name
//
// Every other open passes straight through to the C library's.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool swapped = false;

// Changes the name `path` when it is the one named and this is the moment (`after` the open or
// before it).
void swap(const char* path, bool after) {
  const char* named = std::getenv("KELMOR_SWAP_PATH");
  const char* request = std::getenv("KELMOR_SWAP");
  if (swapped || path == nullptr || named == nullptr || request == nullptr ||
      std::strcmp(path, named) != 0) {
    return;
  }
  const std::string_view text(request);
  const std::string_view when = text.substr(0, text.find(':'));
  if (when != (after ? "after" : "before")) return;
  const std::string_view rest = text.substr(std::min(text.size(), when.size() + 1));
  const std::string_view what = rest.substr(0, rest.find(':'));
  const std::string argument(rest.substr(std::min(rest.size(), what.size() + 1)));
  swapped = true;
  if (what == "link") {
    (void)::unlink(path);
    (void)::symlink(argument.c_str(), path);
  } else if (what == "fifo") {
    (void)::unlink(path);
    (void)::mkfifo(path, 0600);
  } else if (what == "dir") {
    (void)::unlink(path);
    (void)::mkdir(path, 0700);
  } else if (what == "rename") {
    (void)::rename(argument.c_str(), path);
  } else if (what == "fill") {
    const int fd = next<OpenFunction>("open")(path, O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      (void)!::write(fd, argument.data(), argument.size());
      (void)::close(fd);
    }
  }
}

// The mode argument, present when the flags create a file.
mode_t modeOf(int flags, std::va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

int swappingOpen(const char* function, const char* path, int flags, mode_t mode) {
  swap(path, false);
  const int fd = next<OpenFunction>(function)(path, flags, mode);
  if (fd >= 0) swap(path, true);
  return fd;
}

int swappingOpenAt(const char* function, int directory, const char* path, int flags, mode_t mode) {
  swap(path, false);
  const int fd = next<OpenAtFunction>(function)(directory, path, flags, mode);
  if (fd >= 0) swap(path, true);
  return fd;
}

}  // namespace

// The C library's declarations name the parameters differently.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

int open(const char* path, int flags, ...) {
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return swappingOpen("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return swappingOpen("open64", path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return swappingOpenAt("openat", directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return swappingOpenAt("openat64", directory, path, flags, mode);
}

}  // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
