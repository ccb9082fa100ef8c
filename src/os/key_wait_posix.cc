// The key wait on POSIX systems reads the controlling terminal (/dev/tty).
//
// - Where it waits: only when the process has a controlling terminal and is in its foreground
//   process group, checked at the start and again each time raw mode is entered. Without one,
//   or outside the foreground (a background job, a run under `timeout`), the wait ends at once
//   and the terminal settings are not touched.
// - Raw mode: no echo, no line editing, no signal keys, no flow control, no CR to LF. Applied
//   with TCSAFLUSH, so keys typed before the wait began are dropped. Ctrl-C is a key.
// - The burst: the first key ends the wait; the rest of its burst (a paste, or the tail of an
//   escape sequence: bytes that follow with gaps under kBurstGapMs, for at most kBurstLimitMs)
//   is consumed and whatever is still queued is dropped with the settings' restoration, so that
//   nothing reaches the next reader of the terminal.
// - The way back: restoreTerminal() is the one place that puts the saved settings back, for
//   every way out (the key, a signal that ends the process, a stop, a continue in the
//   background, the end of the wait). It does so only while the terminal holds the wait's own
//   settings: after a stop, what the terminal holds is the shell's.
// - Ending signals: every signal whose action is still the default ending of the process when
//   the wait starts (real-time signals included) restores the settings first, then ends the
//   process by the same signal. One inherited as ignored, or handled by the program, is left
//   so. SIGPIPE and SIGXFSZ are ignored for the whole run (process.h) and so are not among them.
// - Stop signals (SIGTSTP, SIGTTIN, SIGTTOU) restore the settings, then stop the process; one
//   inherited as ignored stays ignored, one inherited as blocked is let in like the others.
//   After any continue (SIGCONT, also after SIGSTOP, which no handler sees): in the foreground
//   the wait goes on raw again, keys typed meanwhile dropped; in the background it ends at once.
//   A stop or continue that arrives with a key is taken first: the key is then one typed while
//   stopped, and does not count.
// - SIGTTOU never stops the wait itself: the stop signals and SIGCONT are blocked except while
//   it waits for input, and the handlers run with every signal blocked.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "os/key_wait.h"

namespace kelmor {
namespace {

// A burst ends when no byte has come for this long...
constexpr int kBurstGapMs = 50;
// ...and is cut this long after the key at the latest.
constexpr int kBurstLimitMs = 2000;

constexpr std::array kStopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
// Blocked outside the waits for input: the stop signals and SIGCONT (a stop by SIGSTOP has no
// handler, so only the continue tells of it).
constexpr std::array kWaitSignals = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

// The terminal of the wait, shared with the signal handlers: `fd`, `saved` and `raw` are
// written before they are installed and read-only after; `held` is written by enterRaw() only,
// as gRaw tells.
struct Terminal {
  int fd = -1;
  struct termios saved {};  // as the wait found them
  struct termios raw {};    // the wait's own, as asked for
  struct termios held {};   // the wait's own, as the terminal holds them
};
Terminal gTerminal;
// Where the wait's own settings are.
enum RawState : sig_atomic_t {
  kNotSet,    // not set yet: nothing to undo
  kChanging,  // being set, `held` not known yet (or not to be had): to be undone in any case
  kHeld,      // set, and the terminal held `held` then: to be undone while it still does
};
volatile sig_atomic_t gRaw = kNotSet;
// Set by the SIGCONT handler, cleared by the wait.
volatile sig_atomic_t gContinued = 0;

struct termios rawFrom(const struct termios& saved) {
  struct termios raw = saved;
  // Keys arrive one byte at a time without echo; Ctrl-C, Ctrl-Z and Ctrl-V are plain bytes.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  // No flow control (Ctrl-S, Ctrl-Q are keys too) and no CR to LF translation or stripping.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | BRKINT | INPCK | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Sets the settings with TCSAFLUSH (dropping what was typed), again when a signal interrupts
// its wait for the output to drain; false on failure. Async-signal-safe.
bool setSettings(const struct termios& settings) {
  for (;;) {
    if (::tcsetattr(gTerminal.fd, TCSAFLUSH, &settings) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool inForeground(int fd) {
  return ::tcgetpgrp(fd) == ::getpgrp();
}

// Whether the terminal still holds the wait's own settings, as it held them once set (a
// terminal may keep some of the flags asked for as they were). Async-signal-safe.
bool holdsOwnSettings() {
  struct termios now {};
  const struct termios& held = gTerminal.held;
  return ::tcgetattr(gTerminal.fd, &now) == 0 && now.c_iflag == held.c_iflag &&
         now.c_oflag == held.c_oflag && now.c_cflag == held.c_cflag &&
         now.c_lflag == held.c_lflag && std::equal(now.c_cc, now.c_cc + NCCS, held.c_cc);
}

// The one way back, for every way out: the key, a signal that ends the process, a stop, a
// continue in the background, the end of the wait. Only while the terminal holds the wait's own
// settings: after a stop, the shell has put back its own, which are not the wait's to change.
// TCSAFLUSH drops what is still queued. Async-signal-safe; errors are ignored, as nothing else
// can be done.
void restoreTerminal() {
  const int savedErrno = errno;
  if (gRaw == kChanging || (gRaw == kHeld && holdsOwnSettings())) setSettings(gTerminal.saved);
  errno = savedErrno;
}

// The one way in: raw mode, keys typed before dropped. False, the settings untouched, outside
// the foreground; false also on failure.
//
// Called with the stop signals and SIGCONT blocked, so only SIGSTOP, which nothing blocks, can
// come between the check and the change. Followed by `fg`, nothing is amiss. Followed by `bg`,
// the change is made from the background (allowed, as SIGTTOU is blocked), over the settings
// the shell put back at the stop. The SIGCONT of the `bg` waits meanwhile; the wait takes it at
// its first wait for input, finds itself in the background and ends, and restoreTerminal()
// finds the wait's settings on the terminal and puts the saved ones back.
bool enterRaw() {
  if (!inForeground(gTerminal.fd)) return false;
  gRaw = kChanging;
  if (!setSettings(gTerminal.raw)) {
    gRaw = kNotSet;
    return false;
  }
  if (::tcgetattr(gTerminal.fd, &gTerminal.held) == 0) gRaw = kHeld;
  return true;
}

// The signals whose default action ends the process (with or without a core dump). SIGPIPE and
// SIGXFSZ are ignored for the whole run, so they are not listed.
std::vector<int> terminatingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                              SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM,
                              SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGIO
  signals.push_back(SIGIO);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
    signals.push_back(s);
#endif
  return signals;
}

void unblock(int signal) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// The handlers: only async-signal-safe calls.
extern "C" void restoreAndEnd(int signal) {
  restoreTerminal();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(signal, &byDefault, nullptr);
  unblock(signal);
  (void)::raise(signal);  // ends the process as the signal would have
}

extern "C" void restoreAndStop(int signal) {
  const int savedErrno = errno;
  restoreTerminal();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  struct sigaction ours {};
  ::sigaction(signal, &byDefault, &ours);
  unblock(signal);
  (void)::raise(signal);  // stops here until SIGCONT
  ::sigaction(signal, &ours, nullptr);
  errno = savedErrno;
}

extern "C" void noteContinue(int) {
  gContinued = 1;
}

// The wait's whole state for as long as it lives: the terminal shared with the handlers, the
// signal mask and the handlers. The destructor puts the settings back first (while the
// handlers still cover that moment), then the mask, then the handlers that were there before.
class WaitGuard {
 public:
  WaitGuard(int fd, const struct termios& saved) {
    gTerminal = {fd, saved, rawFrom(saved), {}};
    gRaw = kNotSet;
    gContinued = 0;
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : kWaitSignals)
      sigaddset(&blocked, signal);
    ::sigprocmask(SIG_BLOCK, &blocked, &originalMask_);
    // Let in during the waits for input, also when the parent left them blocked.
    openMask_ = originalMask_;
    for (const int signal : kWaitSignals)
      sigdelset(&openMask_, signal);
    installHandlers();
  }
  ~WaitGuard() {
    restoreTerminal();
    ::sigprocmask(SIG_SETMASK, &originalMask_, nullptr);
    for (const auto& [signal, previous] : replaced_)
      ::sigaction(signal, &previous, nullptr);
    gTerminal.fd = -1;
  }
  WaitGuard(const WaitGuard&) = delete;
  WaitGuard& operator=(const WaitGuard&) = delete;

  // The signal mask for the waits for input.
  const sigset_t& openMask() const { return openMask_; }

 private:
  void installHandlers() {
    struct sigaction handler {};
    sigfillset(&handler.sa_mask);
    for (const int signal : terminatingSignals()) {
      struct sigaction previous {};
      // Only signals still at their default action: one inherited as ignored stays ignored,
      // and one the program handles itself keeps its handler.
      if (::sigaction(signal, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0 ||
          previous.sa_handler != SIG_DFL) {
        continue;
      }
      handler.sa_handler = restoreAndEnd;
      if (::sigaction(signal, &handler, nullptr) == 0) replaced_.push_back({signal, previous});
    }
    for (const int signal : kStopSignals) {
      struct sigaction previous {};
      // A stop signal inherited as ignored (a parent without job control) stays ignored: nobody
      // would continue the process.
      if (::sigaction(signal, nullptr, &previous) != 0 ||
          ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN)) {
        continue;
      }
      handler.sa_handler = restoreAndStop;
      if (::sigaction(signal, &handler, nullptr) == 0) replaced_.push_back({signal, previous});
    }
    struct sigaction previous {};
    handler.sa_handler = noteContinue;
    if (::sigaction(SIGCONT, &handler, &previous) == 0) replaced_.push_back({SIGCONT, previous});
  }

  struct Replaced {
    int signal;
    struct sigaction previous;
  };
  std::vector<Replaced> replaced_;
  sigset_t originalMask_{};
  sigset_t openMask_{};
};

ssize_t readRetrying(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(gTerminal.fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

long long nowMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Delivers the stop signals and SIGCONT that are pending, if any.
void letInPendingSignals(const sigset_t& openMask) {
  sigset_t mask;
  ::sigprocmask(SIG_SETMASK, &openMask, &mask);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
}

enum class Ready { kByte, kTimeout, kEnd };

// Waits up to `timeoutMs` (-1: no limit) for input, the stop signals and SIGCONT let in
// meanwhile.
Ready awaitByte(const sigset_t& openMask, int timeoutMs) {
  const long long until = nowMs() + timeoutMs;
  for (;;) {
    // After any stop (ours, which restored the settings, or SIGSTOP, after which the shell may
    // have set its own): raw again in the foreground, typed-ahead keys dropped; in the
    // background the wait ends, the settings the shell's (unless still the wait's: enterRaw).
    if (gContinued != 0) {
      gContinued = 0;
      if (!enterRaw()) return Ready::kEnd;
    }
    struct timespec left {};
    if (timeoutMs >= 0) {
      const long long ms = std::max(until - nowMs(), 0LL);
      left.tv_sec = static_cast<time_t>(ms / 1000);
      left.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    }
    struct pollfd waiting {
      gTerminal.fd, POLLIN, 0
    };
    const int ready = ::ppoll(&waiting, 1, timeoutMs >= 0 ? &left : nullptr, &openMask);
    if (ready > 0) {
      // ppoll reports ready input without delivering the signals its mask lets in. A stop or
      // continue that came with the input is taken first: what is ready was typed while
      // stopped, and raw mode again drops it.
      letInPendingSignals(openMask);
      if (gContinued != 0) continue;
      return (waiting.revents & POLLIN) != 0 ? Ready::kByte : Ready::kEnd;
    }
    if (ready == 0) return Ready::kTimeout;
    if (errno != EINTR) return Ready::kEnd;
  }
}

// Waits for the key and consumes the rest of its burst.
void awaitKeyAndBurst(const sigset_t& openMask) {
  if (!enterRaw()) return;
  std::array<char, 256> scratch{};
  if (awaitByte(openMask, -1) != Ready::kByte || readRetrying(scratch.data(), scratch.size()) <= 0)
    return;
  const long long key = nowMs();
  long long last = key;
  for (;;) {
    const long long until = std::min(last + kBurstGapMs, key + kBurstLimitMs);
    const long long left = until - nowMs();
    if (left <= 0 || awaitByte(openMask, static_cast<int>(left)) != Ready::kByte) return;
    if (readRetrying(scratch.data(), scratch.size()) <= 0) return;
    last = nowMs();
  }
}

}  // namespace

void awaitConsoleKey() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct termios saved {};
  // Outside the foreground group nothing is installed and the settings are not looked at.
  if (inForeground(fd) && ::tcgetattr(fd, &saved) == 0) {
    const WaitGuard guard(fd, saved);
    awaitKeyAndBurst(guard.openMask());
  }
  ::close(fd);
}

}  // namespace kelmor
