// The final key wait on a real (pseudo) terminal. A helper process is the session leader with
// the pty as its controlling terminal, as a shell would be; kelmor runs as its child. After
// kelmor ends, the helper reports what the next reader of the terminal would find: the settings
// and any bytes left in the input queue.
//
// No step relies on time passing: each waits for what the terminal shows (the prompt, an
// echo), the terminal's mode or the process state, with a deadline. Fixed pauses only look for
// something that must not happen (the wait ending early).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "test_support.h"

namespace kelmor {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kReplies = "in.txt 0 2 1 out.txt\n";
constexpr const char* kPrompt = "Press any key to exit.";

struct HelperReport {
  int status = -1;            // kelmor's wait status
  bool settingsKept = false;  // the terminal settings after equal those before
  int leftover = -1;          // bytes left in the terminal's input queue
};

// How the helper starts kelmor.
struct Start {
  bool background = false;   // in a group of its own, replies from a file (as `&` or `timeout`)
  bool ignoreHup = false;    // SIGHUP inherited as ignored (as under `nohup`)
  bool nonBlocking = false;  // the terminal's descriptors left non-blocking by the parent
  bool ignoreTstp = false;   // SIGTSTP inherited as ignored (a parent without job control)
  enum class Output { kTerminal, kFile, kPipe } output = Output::kTerminal;  // standard output
};

void PrintTo(Start::Output output, std::ostream* os) {
  *os << (output == Start::Output::kFile   ? "file"
          : output == Start::Output::kPipe ? "pipe"
                                           : "tty");
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

int gHelperTerminal = -1;
pid_t gHelperKelmor = -1;

// As a shell's `bg` (SIGUSR1 to the helper) and `fg` (SIGUSR2) after a stop: the shell has the
// foreground; `bg` continues the job there, `fg` gives it the foreground first. Async-signal-safe
// calls only.
extern "C" void continueInTheBackground(int) {
  ::kill(gHelperKelmor, SIGCONT);
}
extern "C" void continueInTheForeground(int) {
  ::tcsetpgrp(gHelperTerminal, gHelperKelmor);
  ::kill(gHelperKelmor, SIGCONT);
}

// Runs in the forked helper; never returns.
[[noreturn]] void helper(int terminal, int report, const fs::path& dir, Start start) {
  ::setsid();
  ::ioctl(terminal, TIOCSCTTY, 0);
  ::signal(SIGTTOU, SIG_IGN);  // the helper looks at the terminal from the background
  termios before{};
  ::tcgetattr(terminal, &before);
  int unread[2];
  if (::pipe(unread) != 0) ::_exit(125);
  const pid_t kelmor = ::fork();
  if (kelmor == 0) {
    ::setpgid(0, 0);
    if (!start.background) ::tcsetpgrp(terminal, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    if (start.ignoreHup) ::signal(SIGHUP, SIG_IGN);
    ::dup2(terminal, STDIN_FILENO);
    ::dup2(terminal, STDOUT_FILENO);
    ::dup2(terminal, STDERR_FILENO);
    if (start.ignoreTstp) ::signal(SIGTSTP, SIG_IGN);
    if (start.output == Start::Output::kFile) {
      ::dup2(::open((dir / "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
    } else if (start.output == Start::Output::kPipe) {
      ::dup2(unread[1], STDOUT_FILENO);  // a pipe nobody reads, as `| less` before it starts
    }
    if (start.nonBlocking)
      ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT ends it without a core file
    if (start.background) {
      const int replies = ::open("replies.txt", O_RDONLY);
      ::dup2(replies, STDIN_FILENO);
    }
    ::execl(test::kelmorBinary(), test::kelmorBinary(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  gHelperTerminal = terminal;
  gHelperKelmor = kelmor;
  struct sigaction onUsr {};
  onUsr.sa_flags = SA_RESTART;
  onUsr.sa_handler = continueInTheBackground;
  ::sigaction(SIGUSR1, &onUsr, nullptr);
  onUsr.sa_handler = continueInTheForeground;
  ::sigaction(SIGUSR2, &onUsr, nullptr);
  (void)!::write(report, &kelmor, sizeof kelmor);
  HelperReport result;
  for (;;) {
    if (::waitpid(kelmor, &result.status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (!WIFSTOPPED(result.status)) break;
    // A stopped job: like a shell, put back the shell's own settings, then take the foreground
    // (the test waits for the second).
    ::tcsetattr(terminal, TCSADRAIN, &before);
    ::tcsetpgrp(terminal, ::getpgrp());
  }
  ::tcsetpgrp(terminal, ::getpgrp());  // back in the foreground, as a shell takes it back
  termios after{};
  ::tcgetattr(terminal, &after);
  result.settingsKept = sameSettings(before, after);
  // Bytes still on their way (the late tail of a key) must have arrived before the look.
  ::usleep(200000);
  // Look at the input queue without waiting and without discarding it.
  termios peek = after;
  peek.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  peek.c_cc[VMIN] = 0;
  peek.c_cc[VTIME] = 0;
  ::tcsetattr(terminal, TCSANOW, &peek);
  char scratch[64];
  result.leftover = static_cast<int>(::read(terminal, scratch, sizeof scratch));
  ::tcsetattr(terminal, TCSANOW, &after);
  (void)!::write(report, &result, sizeof result);
  ::_exit(0);
}

bool readFor(int fd, void* buffer, std::size_t size, std::chrono::milliseconds timeout) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1 &&
         ::read(fd, buffer, size) == static_cast<ssize_t>(size);
}

// One kelmor run on a fresh pseudo-terminal; everything is killed at the end.
class TerminalSession {
 public:
  explicit TerminalSession(Start start = {}) {
    test::writeFile(dir_ / "in.txt", "100 1\n150 1\n");
    test::writeFile(dir_ / "replies.txt", kReplies);
    int terminal = -1;
    if (::openpty(&master_, &terminal, nullptr, nullptr, nullptr) != 0) return;
    int report[2];
    if (::pipe(report) != 0) return;
    helper_ = ::fork();
    if (helper_ == 0) {
      ::close(master_);
      ::close(report[0]);
      helper(terminal, report[1], dir_.path(), start);
    }
    ::close(terminal);
    ::close(report[1]);
    report_ = report[0];
    if (!readFor(report_, &kelmor_, sizeof kelmor_, 10s)) kelmor_ = -1;
  }
  ~TerminalSession() {
    if (kelmor_ > 0) ::kill(kelmor_, SIGKILL);
    if (helper_ > 0) {
      ::kill(helper_, SIGKILL);
      ::waitpid(helper_, nullptr, 0);
    }
    if (report_ >= 0) ::close(report_);
    if (master_ >= 0) ::close(master_);
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool started() const { return kelmor_ > 0; }
  pid_t kelmor() const { return kelmor_; }
  pid_t helperPid() const { return helper_; }
  const fs::path& dir() const { return dir_.path(); }

  // Writes all of `bytes` within a bounded time: a wait that stopped reading must fail the
  // test, not hang it.
  bool type(std::string_view bytes) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!bytes.empty() && std::chrono::steady_clock::now() < deadline) {
      pollfd p{master_, POLLOUT, 0};
      if (::poll(&p, 1, 100) != 1) continue;
      const ssize_t put = ::write(master_, bytes.data(), std::min<std::size_t>(bytes.size(), 512));
      if (put > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(put));
        const auto now = std::chrono::steady_clock::now();
        if (lastWrite_) longestGap_ = std::max(longestGap_, now - *lastWrite_);
        lastWrite_ = now;
      }
    }
    return bytes.empty();
  }

  // The longest time between two writes of `type` since the last call: a burst whose bytes
  // came further apart than the wait's burst gap is no burst any more.
  std::chrono::steady_clock::duration takeLongestGap() {
    lastWrite_.reset();
    return std::exchange(longestGap_, {});
  }

  // Collects what the terminal shows until it holds `text` after what was taken before; takes
  // what was shown up to there. False when the deadline passes first.
  bool awaitScreen(std::string_view text, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const std::size_t at = screen_.find(text);
      if (at != std::string::npos) {
        screen_.erase(0, at + text.size());
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      collect(20ms);
    }
  }

  // What the terminal shows within `timeout` beyond what was taken.
  std::string screenFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline)
      collect(20ms);
    return std::exchange(screen_, {});
  }

  // Waits until the terminal is raw (no echo, no line editing) or, with `raw` false, cooked.
  bool awaitMode(bool raw, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      termios now{};
      ::tcgetattr(master_, &now);
      if (((now.c_lflag & (ECHO | ICANON)) == 0) == raw) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Waits until the helper, as a shell, holds the foreground again (after a stop).
  bool awaitShellForeground(std::chrono::milliseconds timeout = 5s) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (::tcgetpgrp(master_) == helper_) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Waits until kelmor is in `state` (the letter of /proc/PID/stat: 'T' stopped).
  bool awaitState(char state, std::chrono::milliseconds timeout = 5s) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string stat = test::readFile("/proc/" + std::to_string(kelmor_) + "/stat");
      const std::size_t close = stat.rfind(')');
      if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == state) {
        return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Types the replies and waits for the final prompt and raw mode.
  bool reachTheWait(std::string_view typedAhead = {}) {
    return type(std::string(kReplies) + std::string(typedAhead)) && awaitScreen(kPrompt) &&
           awaitMode(true);
  }

  // True when kelmor has not ended within `timeout`.
  bool stillWaiting(std::chrono::milliseconds timeout = 300ms) {
    pollfd p{report_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) == 0;
  }

  // The helper's report once kelmor has ended; nullopt (and kelmor killed) past the deadline.
  std::optional<HelperReport> awaitEnd(std::chrono::milliseconds timeout = 5s) {
    HelperReport result;
    if (readFor(report_, &result, sizeof result, timeout)) return result;
    return std::nullopt;
  }

 private:
  void collect(std::chrono::milliseconds timeout) {
    char chunk[512];
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) == 1) {
      const ssize_t got = ::read(master_, chunk, sizeof chunk);
      if (got > 0) screen_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  test::TempDir dir_;
  int master_ = -1;
  int report_ = -1;
  pid_t helper_ = -1;
  pid_t kelmor_ = -1;
  std::string screen_;
  std::optional<std::chrono::steady_clock::time_point> lastWrite_;
  std::chrono::steady_clock::duration longestGap_{};
};

// What every ending by a key must show: exit 0, settings as before, nothing left to read.
void expectEndedByKey(const std::optional<HelperReport>& result) {
  ASSERT_TRUE(result) << "the wait did not end";
  EXPECT_TRUE(WIFEXITED(result->status) && WEXITSTATUS(result->status) == 0) << result->status;
  EXPECT_TRUE(result->settingsKept);
  EXPECT_EQ(result->leftover, 0) << "bytes were left for the next reader";
}

// Keys: each ends the wait, the whole burst consumed.
struct KeyRow {
  const char* name;
  std::string key;         // typed at the final prompt
  std::string ahead = {};  // typed after the replies, before the prompt appears
  std::string tail = {};   // typed 20 ms after the key
};

void PrintTo(const KeyRow& row, std::ostream* os) {
  *os << row.name;
}

class KeyWaitKeyTest : public testing::TestWithParam<KeyRow> {};

// A key's bytes must reach the terminal less than the wait's burst gap (50 ms) apart to be one
// burst. On a busy machine this test may be held up longer between two writes: that run shows
// nothing about the program, and the row is run again (the gap is measured, not assumed).
TEST_P(KeyWaitKeyTest, EndsTheWaitAndLeavesTheTerminalAsItWas) {
  const KeyRow& row = GetParam();
  constexpr int kAttempts = 5;
  for (int attempt = 1;; ++attempt) {
    TerminalSession session;
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.reachTheWait(row.ahead));
    EXPECT_TRUE(session.stillWaiting()) << "the wait ended before the key";
    session.takeLongestGap();
    ASSERT_TRUE(session.type(row.key));
    if (!row.tail.empty()) {
      std::this_thread::sleep_for(20ms);  // a late tail, as a slow link delivers it
      ASSERT_TRUE(session.type(row.tail));
    }
    if (session.takeLongestGap() > 35ms && attempt < kAttempts) continue;
    expectEndedByKey(session.awaitEnd());
    return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyWaitKeyTest,
    testing::Values(KeyRow{.name = "Letter", .key = "a"}, KeyRow{.name = "Enter", .key = "\r"},
                    KeyRow{.name = "CursorUp", .key = "\x1b[A"},
                    KeyRow{.name = "F5", .key = "\x1b[15~"}, KeyRow{.name = "CtrlC", .key = "\x03"},
                    KeyRow{.name = "CtrlS", .key = "\x13"},
                    KeyRow{.name = "TypedAheadIsDropped", .key = "b", .ahead = "zz"},
                    KeyRow{.name = "TwoKeysAtOnce", .key = "ab"},
                    KeyRow{.name = "EscapeTailArrivesLate", .key = "\x1b", .tail = "[A"},
                    KeyRow{.name = "PasteOf8KiB",
                           .key = std::string(8192, 'p').replace(0, 16, "echo pasted; ls\n")}),
    [](const auto& row) { return std::string(row.param.name); });

// Signals that end the process: the settings are restored first, then the process ends by the
// same signal.
struct SignalRow {
  const char* name;
  int signal;
};

void PrintTo(const SignalRow& row, std::ostream* os) {
  *os << row.name;
}

class KeyWaitSignalTest : public testing::TestWithParam<SignalRow> {};

TEST_P(KeyWaitSignalTest, RestoresTheTerminalAndEndsBySignal) {
  const SignalRow& row = GetParam();
  TerminalSession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.reachTheWait());
  ::kill(session.kelmor(), row.signal);
  const std::optional<HelperReport> result = session.awaitEnd();
  ASSERT_TRUE(result) << "the signal did not end the wait";
  EXPECT_TRUE(WIFSIGNALED(result->status) && WTERMSIG(result->status) == row.signal)
      << result->status;
  EXPECT_TRUE(result->settingsKept);
  EXPECT_EQ(result->leftover, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, KeyWaitSignalTest,
                         testing::Values(SignalRow{"Sigterm", SIGTERM}, SignalRow{"Sighup", SIGHUP},
                                         SignalRow{"Sigint", SIGINT}, SignalRow{"Sigquit", SIGQUIT},
                                         SignalRow{"Sigalrm", SIGALRM},
                                         SignalRow{"Sigusr1", SIGUSR1},
                                         SignalRow{"LastRealTime", SIGRTMAX}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(KeyWait, SighupInheritedAsIgnoredLeavesTheWaitGoing) {
  TerminalSession session({.ignoreHup = true});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.reachTheWait());
  ::kill(session.kelmor(), SIGHUP);
  EXPECT_TRUE(session.stillWaiting()) << "an ignored SIGHUP ended the wait";
  ASSERT_TRUE(session.type("k"));
  expectEndedByKey(session.awaitEnd());
}

TEST(KeyWait, NotInTheForegroundEndsAtOnce) {
  TerminalSession session({.background = true});
  ASSERT_TRUE(session.started());
  expectEndedByKey(session.awaitEnd(10s));
}

// Stops: the settings are restored at each stop; continued in the foreground the wait goes on
// raw, and a line typed while stopped does not count (nor is the key echoed after).
struct StopRow {
  const char* name;
  int signal;
  int stops = 1;
};

void PrintTo(const StopRow& row, std::ostream* os) {
  *os << row.name;
}

class KeyWaitStopTest : public testing::TestWithParam<StopRow> {};

TEST_P(KeyWaitStopTest, RestoresAtTheStopAndWaitsAgainAfterTheContinue) {
  const StopRow& row = GetParam();
  TerminalSession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.reachTheWait());
  for (int stop = 0; stop < row.stops; ++stop) {
    ::kill(session.kelmor(), row.signal);
    ASSERT_TRUE(session.awaitState('T')) << "not stopped, stop " << stop + 1;
    ASSERT_TRUE(session.awaitShellForeground());
    EXPECT_TRUE(session.awaitMode(false)) << "the settings were not restored at the stop";
    // A whole line, ready to be read at once when the wait goes on. Echo is on while stopped:
    // once shown, the line is in the input queue, ahead of SIGCONT.
    ASSERT_TRUE(session.type("x\r"));
    ASSERT_TRUE(session.awaitScreen("x\r\n")) << "the line typed while stopped was not echoed";
    ::kill(session.helperPid(), SIGUSR2);  // `fg`
    ASSERT_TRUE(session.awaitMode(true)) << "not raw again after SIGCONT";
    EXPECT_TRUE(session.stillWaiting()) << "the wait ended on the line typed while stopped";
  }
  ASSERT_TRUE(session.type("c"));
  expectEndedByKey(session.awaitEnd());
  EXPECT_EQ(session.screenFor(100ms), "") << "the key was echoed";
}

INSTANTIATE_TEST_SUITE_P(Stops, KeyWaitStopTest,
                         testing::Values(StopRow{"Sigtstp", SIGTSTP}, StopRow{"Sigttin", SIGTTIN},
                                         StopRow{"SigtstpTwice", SIGTSTP, 2},
                                         // No handler sees it: only the continue tells.
                                         StopRow{"Sigstop", SIGSTOP}),
                         [](const auto& row) { return std::string(row.param.name); });

// Continued in the background (`bg`) after a stop, by SIGTSTP or by SIGSTOP: the wait ends at
// once, leaving the settings to the shell.
class KeyWaitBackgroundTest : public testing::TestWithParam<int> {};

TEST_P(KeyWaitBackgroundTest, EndsAtOnce) {
  TerminalSession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.reachTheWait());
  ::kill(session.kelmor(), GetParam());
  ASSERT_TRUE(session.awaitState('T'));
  ASSERT_TRUE(session.awaitShellForeground());
  ::kill(session.helperPid(), SIGUSR1);  // `bg`
  expectEndedByKey(session.awaitEnd());
}

INSTANTIATE_TEST_SUITE_P(Stops, KeyWaitBackgroundTest, testing::Values(SIGTSTP, SIGSTOP),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

TEST(KeyWait, SigtstpInheritedAsIgnoredDoesNotStop) {
  TerminalSession session({.ignoreTstp = true});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.reachTheWait());
  ::kill(session.kelmor(), SIGTSTP);
  EXPECT_TRUE(session.stillWaiting()) << "an ignored SIGTSTP ended the wait";
  EXPECT_FALSE(session.awaitState('T', 100ms)) << "an ignored SIGTSTP stopped the process";
  ASSERT_TRUE(session.type("k"));
  expectEndedByKey(session.awaitEnd());
}

// Standard output to a file or a pipe at a terminal: nobody sees the prompt, so the run ends
// without waiting for a key and without touching the terminal.
class KeyWaitOutputTest : public testing::TestWithParam<Start::Output> {};

TEST_P(KeyWaitOutputTest, EndsWithoutAKey) {
  TerminalSession session({.output = GetParam()});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.type(kReplies));
  expectEndedByKey(session.awaitEnd(10s));
  if (GetParam() == Start::Output::kFile) {
    EXPECT_TRUE(test::readFile(session.dir() / "log.txt").ends_with(kPrompt));
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, KeyWaitOutputTest,
                         testing::Values(Start::Output::kFile, Start::Output::kPipe),
                         [](const auto& row) {
                           return row.param == Start::Output::kFile ? "File" : "Pipe";
                         });

// Output paused with Ctrl-S: the program waits for it to go on, then writes everything, also
// when its descriptors were left non-blocking (a write then fails with EAGAIN while paused).
TEST(KeyWait, PausedOutputIsWaitedFor) {
  TerminalSession session({.nonBlocking = true});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.awaitScreen("Please enter the input filename. \r\n"));
  ASSERT_TRUE(session.type("\x13"));
  ASSERT_TRUE(session.type(kReplies));
  EXPECT_EQ(session.screenFor(1s), "") << "output went on while paused";
  ASSERT_TRUE(session.type("\x11"));
  ASSERT_TRUE(session.awaitScreen(kPrompt));
  ASSERT_TRUE(session.awaitMode(true));
  ASSERT_TRUE(session.type("k"));
  expectEndedByKey(session.awaitEnd());
  EXPECT_EQ(test::readFile(session.dir() / "out.txt").size(), 7 * test::kRecordBytes);
}

}  // namespace
}  // namespace kelmor
