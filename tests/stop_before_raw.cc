// Preloaded into kelmor by a terminal test (LD_PRELOAD): the first change of the terminal to
// raw mode (line editing off) stops the process with SIGSTOP just before it is made, as a stop
// from elsewhere arriving at that moment would.
#include <dlfcn.h>
#include <signal.h>
#include <termios.h>

extern "C" int tcsetattr(int fd, int action, const struct termios* settings) {
  using TcSetAttr = int (*)(int, int, const struct termios*);
  static const auto next = reinterpret_cast<TcSetAttr>(::dlsym(RTLD_NEXT, "tcsetattr"));
  static bool stopped = false;
  if (!stopped && settings != nullptr && (settings->c_lflag & ICANON) == 0) {
    stopped = true;
    ::raise(SIGSTOP);
  }
  return next(fd, action, settings);
}
