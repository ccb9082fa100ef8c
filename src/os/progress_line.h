// The progress line shown on standard error while a long read goes on, when standard error is a
// terminal: how many bytes were read, and of how many when the size is known. Pure logic; the
// console writes what it returns.
//
// - Nothing for the first second: a read that ends sooner shows nothing.
// - Then redrawn at most four times a second, on one line: "\r" and the text, padded with spaces
//   over a longer line drawn before.
// - erase() returns what blanks it and puts the cursor back at the start of the line, so that the
//   screen then holds exactly what it held before the first draw.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kelmor {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDelay{1000};
  static constexpr std::chrono::milliseconds kInterval{250};

  explicit ProgressLine(Clock::time_point start) : start_(start) {}

  // The text to write for `bytesRead` (of `total`) at `now`; empty when nothing is to be drawn.
  std::string update(std::uint64_t bytesRead, std::optional<std::uint64_t> total,
                     Clock::time_point now);
  // The text that erases what was drawn; empty when nothing was.
  std::string erase();

 private:
  Clock::time_point start_;
  std::optional<Clock::time_point> drawn_;  // when the line was last drawn
  std::size_t width_ = 0;                   // the longest line drawn
};

}  // namespace kelmor
