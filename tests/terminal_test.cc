// The final key wait on a real (pseudo) terminal. A helper process is the session leader with
// the pty as its controlling terminal, as a shell would be; kelmor runs as its child. At each
// stop of kelmor the helper first notes the settings kelmor left, and only then, as a shell
// does, puts back its own and takes the foreground. After kelmor ends, the helper reports what
// the next reader of the terminal would find: the settings and any bytes left in the input
// queue.
//
// No step relies on time passing: each waits for what can be seen (what the terminal shows,
// its mode, the helper's note of a stop or of the end) with a deadline. Where the point is that
// something does not happen, a bounded look says so.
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
#include <cstdlib>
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
constexpr const char* kFirstPrompt = "Please enter the input filename. \r\n";

// What the helper tells of kelmor: each stop, then its end.
struct Event {
  bool stopped = false;       // false: kelmor has ended
  int status = -1;            // its wait status
  bool settingsKept = false;  // the terminal's settings equal those before kelmor started
};

// How kelmor ended, and what it left to the next reader of the terminal.
struct HelperReport {
  int status = -1;
  bool settingsKept = false;
  int leftover = -1;  // bytes left in the terminal's input queue
};

// How the helper starts kelmor.
struct Start {
  bool background = false;   // in a group of its own, replies from a file (as `&` or `timeout`)
  bool ignoreHup = false;    // SIGHUP inherited as ignored (as under `nohup`)
  bool nonBlocking = false;  // the terminal's descriptors left non-blocking by the parent
  bool ignoreTstp = false;   // SIGTSTP inherited as ignored (a parent without job control)
  bool blockStops = false;   // SIGTSTP and SIGCONT inherited as blocked
  // Stopped by SIGSTOP at its first change of the terminal to raw mode, just before the change
  // (a hook preloaded into it): after its check that it is in the foreground.
  bool stopBeforeRaw = false;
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

// Sets up and runs kelmor in the forked child; never returns.
[[noreturn]] void execKelmor(int terminal, int unread, const fs::path& dir, Start start) {
  ::setpgid(0, 0);
  if (!start.background) ::tcsetpgrp(terminal, ::getpid());
  ::signal(SIGTTOU, SIG_DFL);
  if (start.ignoreHup) ::signal(SIGHUP, SIG_IGN);
  if (start.ignoreTstp) ::signal(SIGTSTP, SIG_IGN);
  if (start.blockStops) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTSTP);
    sigaddset(&blocked, SIGCONT);
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
  }
  if (start.stopBeforeRaw) {
    ::setenv("LD_PRELOAD", KELMOR_STOP_BEFORE_RAW, 1);
    // A sanitized build wants its runtime first among the loaded libraries.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan != nullptr ? asan : "") +
                                (asan != nullptr ? ":" : "") + "verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
  }
  ::dup2(terminal, STDIN_FILENO);
  ::dup2(terminal, STDOUT_FILENO);
  ::dup2(terminal, STDERR_FILENO);
  if (start.output == Start::Output::kFile) {
    ::dup2(::open((dir / "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
  } else if (start.output == Start::Output::kPipe) {
    ::dup2(unread, STDOUT_FILENO);  // a pipe nobody reads, as `| less` before it starts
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

// Runs in the forked helper; never returns. Tells the test on `events` kelmor's process id,
// then each stop and the end; then waits on `go` for the test to have typed everything, and
// writes how many bytes were left.
[[noreturn]] void helper(int terminal, int events, int go, const fs::path& dir, Start start) {
  ::setsid();
  ::ioctl(terminal, TIOCSCTTY, 0);
  ::signal(SIGTTOU, SIG_IGN);  // the helper looks at the terminal from the background
  termios before{};
  ::tcgetattr(terminal, &before);
  int unread[2];
  if (::pipe(unread) != 0) ::_exit(125);
  const pid_t kelmor = ::fork();
  if (kelmor == 0) execKelmor(terminal, unread[1], dir, start);
  gHelperTerminal = terminal;
  gHelperKelmor = kelmor;
  struct sigaction onUsr {};
  onUsr.sa_flags = SA_RESTART;
  onUsr.sa_handler = continueInTheBackground;
  ::sigaction(SIGUSR1, &onUsr, nullptr);
  onUsr.sa_handler = continueInTheForeground;
  ::sigaction(SIGUSR2, &onUsr, nullptr);
  (void)!::write(events, &kelmor, sizeof kelmor);
  Event event;
  for (;;) {
    if (::waitpid(kelmor, &event.status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    event.stopped = WIFSTOPPED(event.status);
    // First what kelmor left, then, like a shell at a stop, the shell's own settings back and
    // the foreground taken (also after the end, where the settings are kept as they are).
    termios now{};
    ::tcgetattr(terminal, &now);
    event.settingsKept = sameSettings(before, now);
    if (event.stopped) ::tcsetattr(terminal, TCSADRAIN, &before);
    ::tcsetpgrp(terminal, ::getpgrp());
    (void)!::write(events, &event, sizeof event);
    if (!event.stopped) break;
  }
  // Once the test has typed all it will, look at the input queue without waiting and without
  // discarding it. On Linux a read that finds nothing first waits for the bytes still on their
  // way through the pty, so the late tail of a key is seen too.
  pollfd waitGo{go, POLLIN, 0};
  char ignored = 0;
  if (::poll(&waitGo, 1, 10000) == 1) (void)!::read(go, &ignored, 1);
  termios peek = before;
  peek.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  peek.c_cc[VMIN] = 0;
  peek.c_cc[VTIME] = 0;
  ::tcsetattr(terminal, TCSANOW, &peek);
  char scratch[64];
  const int leftover = static_cast<int>(::read(terminal, scratch, sizeof scratch));
  ::tcsetattr(terminal, TCSANOW, &before);
  (void)!::write(events, &leftover, sizeof leftover);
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
    // A read that finds nothing returns at once, after the bytes on their way (see helper).
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    int events[2];
    int go[2];
    if (::pipe(events) != 0 || ::pipe(go) != 0) return;
    helper_ = ::fork();
    if (helper_ == 0) {
      ::close(master_);
      ::close(events[0]);
      ::close(go[1]);
      helper(terminal, events[1], go[0], dir_.path(), start);
    }
    ::close(terminal);
    ::close(events[1]);
    ::close(go[0]);
    events_ = events[0];
    go_ = go[1];
    if (!readFor(events_, &kelmor_, sizeof kelmor_, 10s)) kelmor_ = -1;
  }
  ~TerminalSession() {
    if (kelmor_ > 0) ::kill(kelmor_, SIGKILL);
    if (helper_ > 0) {
      ::kill(helper_, SIGKILL);
      ::waitpid(helper_, nullptr, 0);
    }
    for (const int fd : {events_, go_, master_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool started() const { return kelmor_ > 0; }
  pid_t kelmor() const { return kelmor_; }
  const fs::path& dir() const { return dir_.path(); }

  // As a shell's `bg` and `fg`, once a stop has been seen (awaitStop).
  void continueInTheBackground() const { ::kill(helper_, SIGUSR1); }
  void continueInTheForeground() const { ::kill(helper_, SIGUSR2); }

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

  // Takes what the terminal has shown beyond what was taken, the bytes on their way included.
  std::string screenNow() {
    collect(0ms);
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

  // Stops (TCOOFF) or restarts (TCOON) the terminal's output, as Ctrl-S and Ctrl-Q do.
  bool stopOutput(bool stop) const {
    const int terminal = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const bool done = terminal >= 0 && ::tcflow(terminal, stop ? TCOOFF : TCOON) == 0;
    if (terminal >= 0) ::close(terminal);
    return done;
  }

  // Types the replies and waits for the final prompt and raw mode.
  bool reachTheWait(std::string_view typedAhead = {}) {
    return type(std::string(kReplies) + std::string(typedAhead)) && awaitScreen(kPrompt) &&
           awaitMode(true);
  }

  // True when kelmor has neither stopped nor ended within `timeout`: a bounded look for
  // something that must not happen.
  bool stillWaiting(std::chrono::milliseconds timeout) const {
    pollfd p{events_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) == 0;
  }

  // The helper's note of kelmor's next stop, once the helper, as a shell, has the terminal
  // back; nullopt past the deadline or when kelmor ended instead.
  std::optional<Event> awaitStop(std::chrono::milliseconds timeout = 5s) {
    Event event;
    if (!readFor(events_, &event, sizeof event, timeout)) return std::nullopt;
    if (!event.stopped) {
      ADD_FAILURE() << "kelmor ended instead of stopping, status " << event.status;
      return std::nullopt;
    }
    return event;
  }

  // The helper's report once kelmor has ended; nullopt past the deadline or when kelmor stopped
  // instead. Called once the test has typed all it will.
  std::optional<HelperReport> awaitEnd(std::chrono::milliseconds timeout = 5s) {
    Event event;
    if (!readFor(events_, &event, sizeof event, timeout)) return std::nullopt;
    if (event.stopped) {
      ADD_FAILURE() << "kelmor stopped instead of ending";
      return std::nullopt;
    }
    HelperReport report{event.status, event.settingsKept, -1};
    (void)!::write(go_, "g", 1);
    if (!readFor(events_, &report.leftover, sizeof report.leftover, 10s)) return std::nullopt;
    return report;
  }

 private:
  // Reads what the terminal shows within `timeout`.
  void collect(std::chrono::milliseconds timeout) {
    pollfd p{master_, POLLIN, 0};
    (void)::poll(&p, 1, static_cast<int>(timeout.count()));
    char chunk[512];
    ssize_t got = 0;
    while ((got = ::read(master_, chunk, sizeof chunk)) > 0)
      screen_.append(chunk, static_cast<std::size_t>(got));
  }

  test::TempDir dir_;
  int master_ = -1;
  int events_ = -1;
  int go_ = -1;
  pid_t helper_ = -1;
  pid_t kelmor_ = -1;
  std::string screen_;
  std::optional<std::chrono::steady_clock::time_point> lastWrite_;
  std::chrono::steady_clock::duration longestGap_{};
};

// How long to look for the wait ending on bytes it must drop (typed ahead, or while stopped).
// Taken as the key, they would end it within the burst gap (50 ms) of being read; a key typed
// sooner could join their burst and hide the fault.
constexpr auto kNoEndLook = 200ms;

// What every ending by a key must show: exit 0, settings as before, nothing left to read.
void expectEndedByKey(const std::optional<HelperReport>& result) {
  ASSERT_TRUE(result) << "the wait did not end";
  EXPECT_TRUE(WIFEXITED(result->status) && WEXITSTATUS(result->status) == 0) << result->status;
  EXPECT_TRUE(result->settingsKept);
  EXPECT_EQ(result->leftover, 0) << "bytes were left for the next reader";
}

// Keys: each ends the wait, the whole burst consumed. A wait that ended before the key leaves
// the key to the next reader.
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
    if (!row.ahead.empty()) {
      EXPECT_TRUE(session.stillWaiting(kNoEndLook)) << "the wait ended on keys typed ahead";
    }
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

// A signal sent before the key is typed is taken before the key is read: had the wait handled
// it, the process would have ended by it, or stopped, instead of by the key.
TEST(KeyWait, SighupInheritedAsIgnoredLeavesTheWaitGoing) {
  TerminalSession session({.ignoreHup = true});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.reachTheWait());
  ::kill(session.kelmor(), SIGHUP);
  ASSERT_TRUE(session.type("k"));
  expectEndedByKey(session.awaitEnd());
}

TEST(KeyWait, SigtstpInheritedAsIgnoredDoesNotStop) {
  TerminalSession session({.ignoreTstp = true});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.reachTheWait());
  ::kill(session.kelmor(), SIGTSTP);
  ASSERT_TRUE(session.type("k"));
  expectEndedByKey(session.awaitEnd());
}

TEST(KeyWait, NotInTheForegroundEndsAtOnce) {
  TerminalSession session({.background = true});
  ASSERT_TRUE(session.started());
  expectEndedByKey(session.awaitEnd(10s));
}

// Stops: the settings are restored before each stop (seen before the shell puts back its own);
// continued in the foreground the wait goes on raw, and a line typed while stopped does not
// count (nor is the key echoed after).
struct StopRow {
  const char* name;
  int signal;
  int stops = 1;
  bool restored = true;  // false: no handler can restore before this stop
  Start start = {};
};

void PrintTo(const StopRow& row, std::ostream* os) {
  *os << row.name;
}

class KeyWaitStopTest : public testing::TestWithParam<StopRow> {};

TEST_P(KeyWaitStopTest, RestoresAtTheStopAndWaitsAgainAfterTheContinue) {
  const StopRow& row = GetParam();
  TerminalSession session(row.start);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.reachTheWait());
  for (int stop = 1; stop <= row.stops; ++stop) {
    ::kill(session.kelmor(), row.signal);
    const std::optional<Event> stopped = session.awaitStop();
    ASSERT_TRUE(stopped) << "not stopped, stop " << stop;
    EXPECT_EQ(stopped->settingsKept, row.restored)
        << (row.restored ? "the terminal was left raw" : "the terminal was not raw") << " at stop "
        << stop;
    // A whole line, echoed while stopped: ready to be read at once when the wait goes on.
    ASSERT_TRUE(session.type("x\r"));
    ASSERT_TRUE(session.awaitScreen("x\r\n")) << "the line typed while stopped was not echoed";
    session.continueInTheForeground();
    ASSERT_TRUE(session.awaitMode(true)) << "not raw again after the continue, stop " << stop;
    EXPECT_TRUE(session.stillWaiting(kNoEndLook))
        << "the wait ended on the line typed while stopped";
  }
  ASSERT_TRUE(session.type("c"));
  expectEndedByKey(session.awaitEnd());
  EXPECT_EQ(session.screenNow(), "") << "the key was echoed";
}

INSTANTIATE_TEST_SUITE_P(
    Stops, KeyWaitStopTest,
    testing::Values(StopRow{.name = "Sigtstp", .signal = SIGTSTP},
                    StopRow{.name = "Sigttin", .signal = SIGTTIN},
                    // The handler is there again after the first continue.
                    StopRow{.name = "SigtstpTwice", .signal = SIGTSTP, .stops = 2},
                    StopRow{.name = "SigtstpBlockedByTheParent",
                            .signal = SIGTSTP,
                            .start = {.blockStops = true}},
                    // No handler sees it: only the continue tells.
                    StopRow{.name = "Sigstop", .signal = SIGSTOP, .restored = false}),
    [](const auto& row) { return std::string(row.param.name); });

// Continued in the background (`bg`) after a stop, by SIGTSTP or by SIGSTOP: the wait ends at
// once, the settings the shell's.
class KeyWaitBackgroundTest : public testing::TestWithParam<int> {};

TEST_P(KeyWaitBackgroundTest, EndsAtOnce) {
  TerminalSession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.reachTheWait());
  ::kill(session.kelmor(), GetParam());
  ASSERT_TRUE(session.awaitStop());
  session.continueInTheBackground();
  expectEndedByKey(session.awaitEnd());
}

INSTANTIATE_TEST_SUITE_P(Stops, KeyWaitBackgroundTest, testing::Values(SIGTSTP, SIGSTOP),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

// Stopped after its check of the foreground, before raw mode, then continued in the background:
// raw mode is then set from the background over the shell's settings, and must be undone.
TEST(KeyWait, StoppedJustBeforeRawModeThenContinuedInTheBackground) {
  TerminalSession session({.stopBeforeRaw = true});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.type(kReplies));
  ASSERT_TRUE(session.awaitScreen(kPrompt));
  ASSERT_TRUE(session.awaitStop());
  session.continueInTheBackground();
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

// What the run shows after its first prompt, with the terminal's CR LF line ends.
std::string shownAfterTheFirstPrompt() {
  const test::TempDir dir;
  test::writeFile(dir / "in.txt", "100 1\n150 1\n");
  const std::string output = test::runKelmor(kReplies, dir.path()).output;
  std::string shown;
  for (const char c : output.substr(output.find("\n\n File:")))
    shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return shown;
}

// Output stopped (TCOOFF, as Ctrl-S does) for a second while the run has everything to write:
// it waits, and once the output goes on writes all of it, also with descriptors left
// non-blocking (a write then fails with EAGAIN while stopped). Whether the run went on without
// its output can only be looked for, during that second.
TEST(KeyWait, PausedOutputIsWaitedFor) {
  TerminalSession session({.nonBlocking = true});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.awaitScreen(kFirstPrompt));
  ASSERT_TRUE(session.stopOutput(true));
  ASSERT_TRUE(session.type(kReplies));
  ASSERT_FALSE(session.awaitMode(true, 1s)) << "the run reached the key wait without its output";
  EXPECT_EQ(session.screenNow(), "") << "output went on while stopped";
  ASSERT_TRUE(session.stopOutput(false));
  ASSERT_TRUE(session.awaitScreen(shownAfterTheFirstPrompt()));
  ASSERT_TRUE(session.awaitMode(true));
  ASSERT_TRUE(session.type("k"));
  expectEndedByKey(session.awaitEnd());
  EXPECT_EQ(test::readFile(session.dir() / "out.txt").size(), 7 * test::kRecordBytes);
}

}  // namespace
}  // namespace kelmor
