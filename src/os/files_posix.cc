#include "os/ending_signals.h"
#include "os/files.h"
#include "os/platform_files.h"
#include "os/posix_identity.h"
#include "os/posix_write.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace kelmor {
namespace {

// Opens without blocking (a FIFO with no writer or reader must not hang the run), then
// switches the descriptor back to blocking I/O.
UniqueFd openNonBlocking(const std::string& name, int flags) {
  UniqueFd fd(::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (fd.get() < 0) return fd;
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) < 0) return UniqueFd();
  return fd;
}

}  // namespace

bool closeDescriptor(int fd) {
  // No retry on EINTR: on Linux the descriptor is released whatever close returns.
  return ::close(fd) == 0;
}

std::ptrdiff_t FdSource::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return got;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Left non-blocking by whoever opened it (a parent's standard input): wait for input.
      struct pollfd waiting {
        fd_, POLLIN, 0
      };
      if (::poll(&waiting, 1, -1) < 0 && errno != EINTR) return -1;
      continue;
    }
    if (errno != EINTR) return -1;
  }
}

std::optional<FileIdentity> standardInputIdentity() {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) return std::nullopt;
  return identityOf(info);
}

Opened<SpectrumFile> InputFile::open(const std::string& name) {
  if (!usableFileName(name)) return {nullptr, OpenError::kFailed};
  // The replies are read ahead of what each question takes, so the file or pipe they come from
  // cannot also be the spectrum: it would lose its start. Looked at before opening, which
  // could wait for a pipe's writer.
  struct stat named {};
  const bool exists = ::stat(name.c_str(), &named) == 0;
  const std::optional<FileIdentity> standardInput = standardInputIdentity();
  if (exists && standardInput && sameFile(identityOf(named), *standardInput)) {
    return {nullptr, OpenError::kIsStandardInput};
  }
  // A named pipe is opened as its readers do: the open waits until a writer opens it (Ctrl-C
  // ends the wait). Opening it without blocking first would let a writer that is already
  // waiting write and leave before the pipe is read. Anything else is opened without blocking.
  const bool pipe = exists && S_ISFIFO(named.st_mode);
  auto file = std::make_unique<InputFile>();
  file->fd_ = pipe ? UniqueFd(::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC))
                   : openNonBlocking(name, O_RDONLY);
  struct stat info {};
  if (file->fd_.get() < 0 || ::fstat(file->fd_.get(), &info) != 0) {
    return {nullptr, OpenError::kFailed};
  }
  // A pipe that appeared under the name after the look would have been opened without waiting
  // for its writer: refused like a device.
  if (!S_ISREG(info.st_mode) && !(pipe && S_ISFIFO(info.st_mode))) {
    return {nullptr, OpenError::kFailed};
  }
  file->regular_ = S_ISREG(info.st_mode);
  file->identity_ = identityOf(info);
  return {std::move(file), OpenError::kNone};
}

std::optional<FileIdentity> InputFile::now() const {
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) return std::nullopt;
  return identityOf(info);
}

namespace {

// The standard streams whose regular file the report may not be, in the order they are checked.
constexpr std::array<std::pair<int, OpenError>, 3> kStreams = {{
    {STDIN_FILENO, OpenError::kIsStandardInputFile},
    {STDOUT_FILENO, OpenError::kIsStandardOutputFile},
    {STDERR_FILENO, OpenError::kIsStandardErrorFile},
}};

// Why the file `info` may not be the report: it is the input, or a standard stream's file.
OpenError refusal(const struct stat& info, const FileIdentity& input) {
  if (sameFile(identityOf(info), input)) return OpenError::kIsInputFile;
  for (const auto& [fd, error] : kStreams) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && S_ISREG(stream.st_mode) &&
        sameFile(identityOf(info), identityOf(stream))) {
      return error;
    }
  }
  return OpenError::kNone;
}

// The path a chain of symbolic links ends at, when it ends at nothing (a dangling link): the
// file that creating through `name` would create. nullopt for anything else.
std::optional<std::string> danglingTarget(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      return errno == ENOENT && hops > 0 ? std::optional(path) : std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) return std::nullopt;
    std::array<char, 4096> target{};
    const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
    if (size <= 0 || static_cast<std::size_t>(size) == target.size()) return std::nullopt;
    std::string next(target.data(), static_cast<std::size_t>(size));
    const std::size_t slash = path.find_last_of('/');
    if (next.front() != '/' && slash != std::string::npos) next.insert(0, path, 0, slash + 1);
    path = std::move(next);
  }
  return std::nullopt;
}

// What an ending signal needs to remove the file this run created: plain data, read by the
// handler. One report file per run.
struct CleanUp {
  volatile std::sig_atomic_t armed = 0;
  volatile std::sig_atomic_t reserved = 0;
  int fd = -1;
  std::array<char, 4097> name{};
  std::array<char, 4097> path{};
  EndingActions previous{};
};
CleanUp cleanUp;

// Whether `name` refers to the open file `opened` describes. Safe in a signal handler.
bool nameRefersTo(const char* name, const struct stat& opened) {
  struct stat named {};
  return ::stat(name, &named) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

// Removes the created file when this run may: it holds the lock without waiting (another
// program's lock means the file is theirs now), the name still refers to it, and until room
// was made in it, it is still empty. Only calls that are safe in a signal handler.
void removeCreatedFile(int fd, const char* name, const char* path, bool reserved) {
  struct stat opened {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0) return;
  if (!nameRefersTo(name, opened)) return;
  if (!reserved && opened.st_size != 0) return;
  (void)::unlink(path);
}

void onEndingSignal(int signal) {
  if (cleanUp.armed != 0) {
    removeCreatedFile(cleanUp.fd, cleanUp.name.data(), cleanUp.path.data(), cleanUp.reserved != 0);
  }
  endBySignal(signal);
}

}  // namespace

Opened<OutputFile> OutputFile::open(const std::string& name, const FileIdentity& input,
                                    ReportOpen how) {
  if (!usableFileName(name)) return {nullptr, OpenError::kFailed};
  // A create-only name is looked at itself: a symbolic link exists, dangling or not.
  struct stat info {};
  if (how == ReportOpen::kCreateOnly && ::lstat(name.c_str(), &info) == 0) {
    return {nullptr, OpenError::kExists};
  }
  // Look before opening, so that a refused file is not even opened for writing.
  if (::stat(name.c_str(), &info) == 0) {
    if (const OpenError error = refusal(info, input); error != OpenError::kNone) {
      return {nullptr, error};
    }
  }
  auto file = std::make_unique<OutputFile>();
  file->name_ = name;
  file->input_ = input;
  file->how_ = how;
  // Created by this run only when the exclusive create succeeds, at the name or, for a dangling
  // link, at its target (the link is kept). A create-only name that exists, even as a dangling
  // link, is refused; any other existing name is opened as it is.
  file->fd_ = openNonBlocking(name, O_WRONLY | O_CREAT | O_EXCL);
  file->created_ = file->fd_.get() >= 0;
  file->createdPath_ = name;
  if (!file->created_ && errno == EEXIST) {
    if (how == ReportOpen::kCreateOnly) return {nullptr, OpenError::kExists};
    if (const std::optional<std::string> target = danglingTarget(name)) {
      file->fd_ = openNonBlocking(*target, O_WRONLY | O_CREAT | O_EXCL);
      file->created_ = file->fd_.get() >= 0;
      file->createdPath_ = *target;
    }
    if (!file->created_) file->fd_ = openNonBlocking(name, O_WRONLY | O_CREAT);
  }
  if (file->fd_.get() < 0 || ::fstat(file->fd_.get(), &info) != 0) {
    return {nullptr, OpenError::kFailed};
  }
  file->regular_ = S_ISREG(info.st_mode);
  // Look again at what was opened: the name may have been changed meanwhile.
  if (const OpenError error = refusal(info, input); error != OpenError::kNone) {
    if (file->created_ && file->regular_) file->removeCreated();
    return {nullptr, error};
  }
  if (file->created_ && file->regular_) file->armCleanUp();
  return {std::move(file), OpenError::kNone};
}

bool OutputFile::nameRefersHere() const {
  struct stat opened {};
  return ::fstat(fd_.get(), &opened) == 0 && nameRefersTo(name_.c_str(), opened);
}

bool OutputFile::tryLock() {
  for (;;) {
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool OutputFile::waitLock() {
  for (;;) {
    if (::flock(fd_.get(), LOCK_EX) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool OutputFile::reserve(std::string_view report) {
  if (report.empty()) return true;
  struct stat before {};
  if (::fstat(fd_.get(), &before) != 0) return false;
  const int error = ::posix_fallocate(fd_.get(), 0, static_cast<off_t>(report.size()));
  if (error == 0) {
    cleanUp.reserved = armed_ ? 1 : 0;
    return true;
  }
  // A failed reservation may have lengthened the file: as it was.
  struct stat after {};
  if (::fstat(fd_.get(), &after) == 0 && after.st_size > before.st_size) {
    (void)::ftruncate(fd_.get(), before.st_size);
  }
  return false;
}

bool OutputFile::writeFromStart(std::string_view report) {
  if (!regular_) return writeAll(fd_.get(), report);
  return ::lseek(fd_.get(), 0, SEEK_SET) == 0 && writeAll(fd_.get(), report) &&
         ::ftruncate(fd_.get(), static_cast<off_t>(report.size())) == 0;
}

void OutputFile::removeCreated() {
  removeCreatedFile(fd_.get(), name_.c_str(), createdPath_.c_str(), reserved_);
}

void OutputFile::armCleanUp() {
  // A name too long for the handler's copy is simply not cleaned up after a signal.
  if (armed_ || name_.size() >= cleanUp.name.size() || createdPath_.size() >= cleanUp.path.size()) {
    return;
  }
  std::copy(name_.begin(), name_.end(), cleanUp.name.begin());
  cleanUp.name[name_.size()] = '\0';
  std::copy(createdPath_.begin(), createdPath_.end(), cleanUp.path.begin());
  cleanUp.path[createdPath_.size()] = '\0';
  cleanUp.fd = fd_.get();
  cleanUp.reserved = reserved_ ? 1 : 0;
  cleanUp.armed = 1;
  armed_ = true;
  catchEndingSignals(onEndingSignal, cleanUp.previous);
}

void OutputFile::disarmCleanUp() {
  if (!armed_) return;
  restoreEndingSignals(cleanUp.previous);
  cleanUp.armed = 0;
  armed_ = false;
}

}  // namespace kelmor
