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

constexpr std::array kStopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
// Blocked outside the waits for input: the stop signals and SIGCONT (a stop by SIGSTOP has no
// handler, so only the continue tells of it).
constexpr std::array kWaitSignals = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

// All the state the signal handlers see. Written before they are installed and read-only
// after, except `continued`, which the SIGCONT handler sets and the wait clears.
struct HandlerState {
  int terminal = -1;
  struct termios saved {};
  volatile sig_atomic_t continued = 0;
};
HandlerState gWait;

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

// Sets the settings with TCSAFLUSH (dropping what was typed), again when a signal interrupts
// its wait for the output to drain; false on failure. Async-signal-safe.
bool setSettings(int fd, const struct termios& settings) {
  for (;;) {
    if (::tcsetattr(fd, TCSAFLUSH, &settings) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool inForeground(int fd) {
  return ::tcgetpgrp(fd) == ::getpgrp();
}

// Only async-signal-safe calls in the handlers; errors are ignored, as nothing else can be
// done.
void restoreSettings() {
  const int savedErrno = errno;
  setSettings(gWait.terminal, gWait.saved);
  errno = savedErrno;
}

void unblock(int signal) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

extern "C" void restoreAndEnd(int signal) {
  restoreSettings();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(signal, &byDefault, nullptr);
  unblock(signal);
  (void)::raise(signal);  // ends the process as the signal would have
}

extern "C" void restoreAndStop(int signal) {
  const int savedErrno = errno;
  restoreSettings();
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
  gWait.continued = 1;
}

// Installs the handlers for as long as it lives, and puts back what was there before.
class Handlers {
 public:
  Handlers() {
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
  ~Handlers() {
    for (const auto& [signal, previous] : replaced_)
      ::sigaction(signal, &previous, nullptr);
  }
  Handlers(const Handlers&) = delete;
  Handlers& operator=(const Handlers&) = delete;

 private:
  struct Replaced {
    int signal;
    struct sigaction previous;
  };
  std::vector<Replaced> replaced_;
};

ssize_t readRetrying(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

long long nowMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool waitSignalPending() {
  sigset_t pending;
  if (::sigpending(&pending) != 0) return false;
  return std::any_of(kWaitSignals.begin(), kWaitSignals.end(),
                     [&](int signal) { return sigismember(&pending, signal) == 1; });
}

// The wait on the controlling terminal `fd`, in the foreground, its settings saved in gWait.
class KeyWait {
 public:
  explicit KeyWait(int fd) : fd_(fd), rawSettings_(gWait.saved) {
    // Keys arrive one byte at a time without echo; Ctrl-C, Ctrl-Z and Ctrl-V are plain bytes.
    rawSettings_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    // No flow control (Ctrl-S, Ctrl-Q are keys too) and no CR to LF translation or stripping.
    rawSettings_.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | BRKINT | INPCK | ISTRIP);
    rawSettings_.c_cc[VMIN] = 1;
    rawSettings_.c_cc[VTIME] = 0;
    // Outside the waits for input the stop signals and SIGCONT are blocked; `openMask_` lets
    // them in.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : kWaitSignals)
      sigaddset(&blocked, signal);
    ::sigprocmask(SIG_BLOCK, &blocked, &originalMask_);
    openMask_ = originalMask_;
    for (const int signal : kWaitSignals)
      sigdelset(&openMask_, signal);
  }

  ~KeyWait() {
    // TCSAFLUSH also drops whatever is still queued. A stop that was not followed by raw mode
    // again has restored the settings already.
    if (isRaw_) setSettings(fd_, gWait.saved);
    ::sigprocmask(SIG_SETMASK, &originalMask_, nullptr);
  }
  KeyWait(const KeyWait&) = delete;
  KeyWait& operator=(const KeyWait&) = delete;

  // Waits for the key and consumes the rest of its burst.
  void run() {
    if (!enterRaw()) return;
    std::array<char, 256> scratch{};
    if (awaitByte(-1) != Ready::kByte || readRetrying(fd_, scratch.data(), scratch.size()) <= 0) {
      return;
    }
    const long long key = nowMs();
    long long last = key;
    for (;;) {
      const long long until = std::min(last + kBurstGapMs, key + kBurstLimitMs);
      const long long left = until - nowMs();
      if (left <= 0 || awaitByte(static_cast<int>(left)) != Ready::kByte) return;
      if (readRetrying(fd_, scratch.data(), scratch.size()) <= 0) return;
      last = nowMs();
    }
  }

 private:
  enum class Ready { kByte, kTimeout, kEnd };

  bool enterRaw() {
    isRaw_ = setSettings(fd_, rawSettings_);
    return isRaw_;
  }

  // Waits up to `timeoutMs` (-1: no limit) for input, the stop signals let in meanwhile.
  Ready awaitByte(int timeoutMs) {
    const long long until = nowMs() + timeoutMs;
    for (;;) {
      // After any stop (ours, which restored the settings, or SIGSTOP, after which the shell
      // may have set its own): raw again in the foreground, typed-ahead keys dropped; in the
      // background the settings are the shell's, and the wait ends without touching them.
      if (gWait.continued != 0) {
        gWait.continued = 0;
        isRaw_ = false;
        if (!inForeground(fd_) || !enterRaw()) return Ready::kEnd;
      }
      struct timespec left {};
      if (timeoutMs >= 0) {
        const long long ms = std::max(until - nowMs(), 0LL);
        left.tv_sec = static_cast<time_t>(ms / 1000);
        left.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
      }
      struct pollfd waiting {
        fd_, POLLIN, 0
      };
      const int ready = ::ppoll(&waiting, 1, timeoutMs >= 0 ? &left : nullptr, &openMask_);
      // A stop or continue that came with the input is taken first (the next ppoll delivers
      // it): what is ready was typed while stopped, and raw mode again will drop it.
      if (ready > 0 && waitSignalPending()) continue;
      if (ready > 0) return (waiting.revents & POLLIN) != 0 ? Ready::kByte : Ready::kEnd;
      if (ready == 0) return Ready::kTimeout;
      if (errno != EINTR) return Ready::kEnd;
    }
  }

  int fd_;
  struct termios rawSettings_;
  sigset_t originalMask_{};
  sigset_t openMask_{};
  bool isRaw_ = false;  // the terminal holds rawSettings_ now, and needs the saved ones back
};

}  // namespace

void awaitConsoleKey() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  // Outside the foreground group, changing the settings would stop the process.
  if (inForeground(fd) && ::tcgetattr(fd, &gWait.saved) == 0) {
    gWait.terminal = fd;
    gWait.continued = 0;
    {
      const Handlers handlers;
      KeyWait wait(fd);
      wait.run();
    }
    gWait.terminal = -1;
  }
  ::close(fd);
}

}  // namespace kelmor
