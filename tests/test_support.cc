/*
 * Helpers for tests that create and remove temporary directories, read and write files, and run a
 * program as a child process with its standard input and output connected by pipes. ChildProgram
 * forks a child that gets its own session, an environment built before the fork and optional
 * resource limits. Callers send input, then collect or await output, and end with finish. finish
 * closes the input, drains the output until end or deadline, reaps the child and returns its exit
 * status, peak memory and output. Other helpers build preload environments, format report records
 * and read a whole spectrum through a collector and a census observer.
 */
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelmor {

// Points go to the accumulator in slices of at most kPointBatch, and min clips the last slice so
// subspan never runs past the end. If kPointBatch were 1000, then 2500 points would go in as 1000,
// 1000 and 500. An empty spectrum makes no take calls.
BandLevels accumulateBandLevels(const BandPlan& plan, const InputSpectrum& spectrum) {
  BandAccumulator accumulator(plan);
  const std::span<const SpectrumPoint> points(spectrum.points);
  for (std::size_t at = 0; at < points.size(); at += kPointBatch)
    accumulator.take(points.subspan(at, std::min(kPointBatch, points.size() - at)));
  return accumulator.levels();
}

}  // namespace kelmor

namespace kelmor::test {

TempDir::TempDir(const std::filesystem::path& parent) {
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must sit in a writable buffer,
  // which std::string::data gives since C++17.
  std::string pattern = (parent / "kelmor-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Adding owner access to the directory first lets remove_all clear it even if a test took those
  // permissions away. Errors are swallowed because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened yields an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A non-blocking open for writing fails on a FIFO until some reader has it open, so the open is
// retried every 20 ms until the deadline, which returns -1. The descriptor stays non-blocking,
// which is why writeAll handles EAGAIN.
int openFifoWriter(const std::filesystem::path& fifo, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || std::chrono::steady_clock::now() >= deadline) return fd;
    ::usleep(20000);
  }
}

ChildProgram::ChildProgram(const std::string& program, const std::filesystem::path& workDir,
                           const Options& options) {
  int toChild[2];
  int fromChild[2];
  // Both pipes are close-on-exec, and dup2 clears that flag only on the copies placed at standard
  // input and output, so only those reach the exec'd program.
  if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  ::signal(SIGPIPE, SIG_IGN);  // the child may exit before taking all its input
  // The child's environment, made before the fork: this one and the options' entries.
  std::vector<std::string> environment = options.environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    environment.emplace_back(*entry);
  // The pointer array is built before the fork so the child need not allocate between fork and
  // exec. The pointers aim into environment, which must not grow afterwards.
  std::vector<char*> environmentPointers;
  environmentPointers.reserve(environment.size() + 1);
  for (std::string& entry : environment)
    environmentPointers.push_back(entry.data());
  environmentPointers.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it, not as this process runs
    ::setsid();                  // no controlling terminal: the key wait must end at once
    // With kClosed, standard input is left with no descriptor at all, so the child's reads from it
    // fail instead of waiting.
    if (options.input == Input::kClosed) {
      ::close(STDIN_FILENO);
    } else {
      ::dup2(toChild[0], STDIN_FILENO);
    }
    if (options.input == Input::kNonBlockingPipe) {
      ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    }
    ::dup2(fromChild[1], STDOUT_FILENO);
    // Exit codes 126 and 127 follow the shell's conventions for a program that cannot run or
    // cannot be executed. finish reports them as an ordinary exitStatus.
    if (::chdir(workDir.c_str()) != 0) ::_exit(126);
    for (const auto& [resource, value] :
         {std::pair{RLIMIT_AS, options.addressSpace}, std::pair{RLIMIT_FSIZE, options.fileSize}}) {
      // The soft and hard limits both take the value, and a value of zero or less leaves that
      // limit untouched.
      const rlimit limit{value, value};
      if (value > 0) ::setrlimit(resource, &limit);
    }
    const std::array<char*, 2> arguments = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), arguments.data(), environmentPointers.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  // The parent keeps only the write end of the input pipe and the read end of the output pipe.
  // Closing the other ends is what lets each side see end-of-file.
  toChild_ = toChild[1];
  fromChild_ = fromChild[0];
}

ChildProgram::~ChildProgram() {
  closeInput();
  closeOutput();
  // finish sets pid_ to -1, so only a child that was never finished gets killed and reaped here.
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);  // the whole session the child leads
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Partial writes are resumed. Any other failure, such as EPIPE once the child has exited, ends the
// send silently because SIGPIPE is ignored.
void ChildProgram::send(std::string_view text) {
  while (toChild_ >= 0 && !text.empty()) {
    const ssize_t put = ::write(toChild_, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

void ChildProgram::closeInput() {
  if (toChild_ >= 0) ::close(toChild_);
  toChild_ = -1;
}

void ChildProgram::closeOutput() {
  if (fromChild_ >= 0) ::close(fromChild_);
  fromChild_ = -1;
}

// Each call does at most one read of up to 4096 bytes. It returns true after data arrives, on a
// poll timeout or on EINTR, and false at end-of-file, on a read error or once the pipe is closed.
bool ChildProgram::collect(std::chrono::milliseconds timeout) {
  if (fromChild_ < 0) return false;
  pollfd fd{fromChild_, POLLIN, 0};
  // A negative timeout is clamped to 0 because poll would treat it as waiting forever.
  const int ready = ::poll(&fd, 1, static_cast<int>(std::max<long>(timeout.count(), 0)));
  if (ready <= 0) return ready == 0 || errno == EINTR;
  std::array<char, 4096> chunk{};
  const ssize_t got = ::read(fromChild_, chunk.data(), chunk.size());
  if (got <= 0) return false;
  output_.append(chunk.data(), static_cast<std::size_t>(got));
  return true;
}

namespace {
// The cast truncates, so less than 1 ms left counts as 0, which callers treat as expired.
std::chrono::milliseconds leftUntil(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                               std::chrono::steady_clock::now());
}
}  // namespace

bool ChildProgram::awaitOutputEnding(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!std::string_view(output_).ends_with(text)) {
    // collect returns true on timeout as well, so the deadline is checked again on each pass.
    if (leftUntil(deadline).count() <= 0 || !collect(leftUntil(deadline))) return false;
  }
  return true;
}

void ChildProgram::signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

ProgramRun ChildProgram::finish(std::chrono::milliseconds timeout) {
  // Closing the input first gives the child end-of-file, so a program reading until end can
  // finish.
  closeInput();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  ProgramRun run;
  while (leftUntil(deadline).count() > 0 && collect(leftUntil(deadline))) {
  }
  int status = 0;
  struct rusage usage {};
  // The child may close its output and still run: the deadline holds here too.
  while (::wait4(pid_, &status, WNOHANG, &usage) != pid_) {
    if (leftUntil(deadline).count() <= 0) {
      run.timedOut = true;
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    ::usleep(2000);
  }
  pid_ = -1;
  // exitStatus is set only for a normal exit before the deadline. A signal or a timeout leaves
  // ProgramRun's default value.
  if (WIFEXITED(status) && !run.timedOut) run.exitStatus = WEXITSTATUS(status);
  run.peakMemoryKiB = usage.ru_maxrss;
  run.output = output_;
  return run;
}

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  // The second statm field is resident pages. For example, 300 pages of 4096 bytes give 300 * 4 =
  // 1200 KiB. A file that cannot be read gives 0.
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) {  // a non-blocking descriptor (openFifoWriter's): wait
      struct pollfd ready {
        fd, POLLOUT, 0
      };
      // Writability is awaited for up to 10 s. If poll times out instead, put is still negative
      // and the function returns false.
      if (::poll(&ready, 1, 10000) == 1) continue;
    }
    if (put <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

ProgramRun runProgram(const std::string& program, std::string_view input,
                      const std::filesystem::path& workDir, std::chrono::milliseconds timeout) {
  ChildProgram child(program, workDir);
  child.send(input);
  return child.finish(timeout);
}

const char* kelmorBinary() {
  return KELMOR_BINARY;
}

std::vector<std::string> swapAtOpen(const std::string& path, const std::string& swap) {
  // A sanitized build wants its runtime first among the loaded libraries.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Any existing ASAN_OPTIONS value is kept, with the new option appended after a colon. For
  // example, detect_leaks=0 becomes detect_leaks=0:verify_asan_link_order=0.
  return {std::string("LD_PRELOAD=") + KELMOR_SWAP_PRELOAD,
          "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
              (asan != nullptr ? ":" : "") + "verify_asan_link_order=0",
          "KELMOR_SWAP_PATH=" + path, "KELMOR_SWAP=" + swap};
}

ProgramRun runKelmor(std::string_view replies, const std::filesystem::path& workDir) {
  return runProgram(kelmorBinary(), replies, workDir);
}

std::filesystem::path testData(std::string_view name) {
  return std::filesystem::path(KELMOR_TEST_DATA) / name;
}

std::string reportRecord(std::string_view centre, std::string_view level) {
  auto padded = [](std::string_view text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
  };
  // Centre is right-aligned to 10 columns and level to 12, and longer text is not cut. For
  // example, centre "1000" becomes six spaces followed by 1000.
  return "\n \t " + padded(centre, 10) + " \t " + padded(level, 12);
}

WholeRead readWhole(ByteSource& source, std::int32_t headerLines, AmplitudeFormat format,
                    std::size_t blockSize) {
  SpectrumCollector collector;
  CensusObserver observer;
  WholeRead read{readSpectrum(source, headerLines, format, collector, observer, blockSize), {}, 0};
  read.spectrum = std::move(collector.spectrum);
  // numbersPerLine is whatever the census reports through uniformCount after the whole read.
  read.numbersPerLine = observer.census.uniformCount();
  return read;
}

}  // namespace kelmor::test
