// The progress line of a long read, with the real binary on a pseudo-terminal: it appears while
// a slow named pipe is read, the screen ends exactly as without it, and with standard error
// going to a file nothing is written there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "os/progress_line.h"
#include "test_support.h"

namespace kelmor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What a terminal shows after `bytes`: carriage return, line feed and printable ASCII; the lines
// without trailing spaces.
std::string screenOf(std::string_view bytes) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (const char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else if (c >= 0x20 && c <= 0x7E) {
      std::string& line = lines.back();
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  std::string screen;
  for (std::string& line : lines) {
    line.erase(line.find_last_not_of(' ') + 1);
    screen += line + "\n";
  }
  return screen;
}

enum class Pace {
  kFast,        // all at once
  kUntilShown,  // a line every 20 ms until the progress line shows
  kLong,        // a line every 20 ms for 1.5 s: a read of more than a second
};

struct TerminalRun {
  std::string output;  // everything the terminal received
  int status = -1;
};

// kelmor on a new pseudo-terminal, its spectrum from a named pipe written at `pace`; with
// `errorsToFile`, standard error goes to errors.txt.
TerminalRun runOnTerminal(const test::TempDir& dir, Pace pace, bool errorsToFile) {
  TerminalRun run;
  ::unlink((dir / "in.fifo").c_str());
  if (::mkfifo((dir / "in.fifo").c_str(), 0600) != 0) return run;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return run;
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    if (errorsToFile) {
      const int errors = ::open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (errors < 0 || ::dup2(errors, 2) < 0) ::_exit(127);
    }
    ::execl(test::kelmorBinary(), "kelmor", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  auto collect = [&run, master](std::chrono::milliseconds wait) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) != 1) return;
    char buffer[4096];
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
      run.output.append(buffer, static_cast<std::size_t>(got));
  };
  auto awaitShown = [&run, &collect](std::string_view text, Clock::time_point deadline) {
    while (run.output.find(text) == std::string::npos && Clock::now() < deadline)
      collect(20ms);
    return run.output.find(text) != std::string::npos;
  };
  const std::string replies = "in.fifo 0 2 1 out.txt\n";
  bool ok = ::write(master, replies.data(), replies.size()) == static_cast<ssize_t>(replies.size());
  const int writer = ok ? test::openFifoWriter(dir / "in.fifo", 10s) : -1;
  const auto started = Clock::now();
  ok = ok && writer >= 0 && awaitShown("File: out.txt opened.", started + 10s);
  if (ok && pace == Pace::kFast) ok = test::writeAll(writer, "100 1\n150 1\n");
  while (ok && pace != Pace::kFast) {
    ok = test::writeAll(writer, "100 1\n");
    collect(20ms);
    const bool done = pace == Pace::kLong
                          ? Clock::now() - started > 1500ms
                          : run.output.find("Reading the input file") != std::string::npos;
    if (done || Clock::now() - started > 10s) break;
  }
  if (writer >= 0) ::close(writer);
  // The run ends with the key wait on its terminal: a key typed once the terminal is raw (one
  // typed before is dropped) ends it.
  auto awaitRaw = [master](Clock::time_point deadline) {
    for (termios now{}; Clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
      if (::tcgetattr(master, &now) == 0 && (now.c_lflag & (ECHO | ICANON)) == 0) return true;
    }
    return false;
  };
  if (ok && awaitShown("Press any key to exit.", Clock::now() + 10s) &&
      awaitRaw(Clock::now() + 10s)) {
    (void)!::write(master, "x", 1);
  }
  const auto deadline = Clock::now() + 10s;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    collect(20ms);
  }
  collect(0ms);
  ::close(master);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

TEST(Progress, ShownWhileASlowReadGoesOnAndErasedWithoutATrace) {
  test::TempDir dir;
  const TerminalRun slow = runOnTerminal(dir, Pace::kUntilShown, false);
  const TerminalRun fast = runOnTerminal(dir, Pace::kFast, false);
  EXPECT_NE(slow.output.find("\r Reading the input file: "), std::string::npos) << slow.output;
  EXPECT_EQ(fast.output.find("Reading the input file"), std::string::npos) << fast.output;
  EXPECT_EQ(slow.status, 0);
  EXPECT_EQ(fast.status, 0);
  EXPECT_EQ(screenOf(slow.output), screenOf(fast.output));
}

TEST(Progress, NothingWhenStandardErrorIsNotATerminal) {
  test::TempDir dir;
  const TerminalRun run = runOnTerminal(dir, Pace::kLong, true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("Reading the input file"), std::string::npos) << run.output;
  EXPECT_EQ(test::readFile(dir / "errors.txt"), "");
}

// The line's own rules, on a clock of the test's.
TEST(ProgressLine, WaitsASecondRedrawsFourTimesASecondAndErasesWhatItDrew) {
  const Clock::time_point start{};
  ProgressLine line(start);
  EXPECT_EQ(line.update(10, 100, start + 999ms), "");
  EXPECT_EQ(line.erase(), "") << "nothing drawn, nothing to erase";
  EXPECT_EQ(line.update(50, 100, start + 1000ms),
            "\r Reading the input file: 50 of 100 bytes (50 %)");
  EXPECT_EQ(line.update(60, 100, start + 1249ms), "");
  EXPECT_EQ(line.update(100, std::nullopt, start + 1250ms),
            "\r Reading the input file: 100 bytes" + std::string(13, ' '));
  EXPECT_EQ(line.erase(), "\r" + std::string(47, ' ') + "\r");
}

}  // namespace
}  // namespace kelmor
