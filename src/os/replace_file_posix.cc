#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "os/ending_signals.h"
#include "os/posix_identity.h"
#include "os/posix_write.h"
#include "os/replace_file.h"

namespace kelmor {
namespace {

// The temporary file a terminating signal removes: set and cleared with the signals blocked,
// read by the handler. One output at a time.
std::array<char, PATH_MAX> gTemporary{};
volatile sig_atomic_t gHaveTemporary = 0;

extern "C" void removeTemporaryAndDie(int number) {
  if (gHaveTemporary != 0) (void)::unlink(gTemporary.data());
  endBySignal(number);
}

// Handlers for the ending signals, once for the run (kelmor-prep ends after its one output).
void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  EndingActions previous{};
  catchEndingSignals(removeTemporaryAndDie, previous);
}

// Blocks the terminating signals for its lifetime, so that the temporary file's registration
// and its existence change together.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int number : kEndingSignals)
      ::sigaddset(&set, number);
    (void)::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsBlocked() { (void)::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_{};
};

bool isInput(const struct stat& info, const std::optional<FileIdentity>& input) {
  return input && sameFile(identityOf(info), *input);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

OutputOpen failed(int error) {
  return {std::nullopt, OpenError::kFailed, std::strerror(error)};
}

}  // namespace

void binaryStandardStreams() {}

bool writeStandardError(std::string_view text) {
  return writeAll(STDERR_FILENO, text);
}

OutputOpen OutputTarget::openStandardOutput(const std::optional<FileIdentity>& input) {
  struct stat info {};
  if (::fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode) && isInput(info, input)) {
    return {std::nullopt, OpenError::kIsInputFile, {}};
  }
  OutputTarget target;
  target.fd_ = UniqueFd(::dup(STDOUT_FILENO));
  if (target.fd_.get() < 0) return failed(errno);
  return {std::move(target), OpenError::kNone, {}};
}

OutputOpen OutputTarget::open(const std::string& name, const std::optional<FileIdentity>& input) {
  if (!usableFileName(name)) return failed(ENOENT);
  struct stat info {};
  const bool exists = ::stat(name.c_str(), &info) == 0;
  if (exists && isInput(info, input)) return {std::nullopt, OpenError::kIsInputFile, {}};
  OutputTarget target;
  target.input_ = input;
  if (exists && S_ISDIR(info.st_mode)) return failed(EISDIR);
  if (exists && !S_ISREG(info.st_mode)) {
    // A pipe or a device: written as it is. A pipe's open waits for a reader.
    target.fd_ = UniqueFd(::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (target.fd_.get() < 0) return failed(errno);
    if (::fstat(target.fd_.get(), &info) == 0 && isInput(info, input)) {
      return {std::nullopt, OpenError::kIsInputFile, {}};
    }
    return {std::move(target), OpenError::kNone, {}};
  }
  // The file a link names is replaced, not the link.
  target.target_ = name;
  if (exists) {
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (resolved != nullptr) {
      target.target_ = resolved;
      std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own memory
    }
  }
  std::string pattern = folderOf(target.target_) + "/.kelmor-prep-XXXXXX";
  if (pattern.size() >= gTemporary.size()) return failed(ENAMETOOLONG);
  mode_t mode = 0;
  if (exists) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    (void)::umask(mask);
    mode = 0666 & ~mask;
  }
  installHandlers();
  {
    const SignalsBlocked blocked;
    target.fd_ = UniqueFd(::mkstemp(pattern.data()));
    if (target.fd_.get() < 0) return failed(errno);
    std::memcpy(gTemporary.data(), pattern.c_str(), pattern.size() + 1);
    gHaveTemporary = 1;
  }
  target.temporary_ = pattern;
  if (::fchmod(target.fd_.get(), mode) != 0) {
    const int error = errno;
    target.discard();
    return failed(error);
  }
  return {std::move(target), OpenError::kNone, {}};
}

bool OutputTarget::write(std::string_view text) {
  if (failed_) return false;
  if (!writeAll(fd_.get(), text)) {
    reason_ = std::strerror(errno);
    failed_ = true;
  }
  return !failed_;
}

bool OutputTarget::commit() {
  if (!failed_ && !fd_.close()) {
    reason_ = std::strerror(errno);
    failed_ = true;
  }
  if (failed_ || temporary_.empty()) {
    discard();
    return !failed_;
  }
  {
    const SignalsBlocked blocked;
    // The name may have been made the input meanwhile (a link, a rename).
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0 && isInput(info, input_)) {
      reason_ = "it is the input file";
      failed_ = true;
    } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      reason_ = std::strerror(errno);
      failed_ = true;
    } else {
      temporary_.clear();
      gHaveTemporary = 0;
    }
  }
  if (failed_) discard();
  return !failed_;
}

void OutputTarget::discard() {
  (void)fd_.close();
  if (temporary_.empty()) return;
  const SignalsBlocked blocked;
  (void)::unlink(temporary_.c_str());
  temporary_.clear();
  gHaveTemporary = 0;
}

}  // namespace kelmor
