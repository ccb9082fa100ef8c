/*
 * Builds the progress text and the text that erases it; update throttles with start_ and drawn_,
 * while width_ keeps the longest line so that shorter redraws and the erase cover it.
 */
#include "os/progress_line.h"

#include <algorithm>
#include <utility>

namespace kelmor {

std::string ProgressLine::update(std::uint64_t bytesRead, std::optional<std::uint64_t> total,
                                 Clock::time_point now) {
  if (now - start_ < kDelay) return {};
  if (drawn_ && now - *drawn_ < kInterval) return {};
  drawn_ = now;
  std::string text(" Reading the input file: ");
  text.append(std::to_string(bytesRead));
  if (total && *total > 0) {
    // Capped at 100: 300 bytes of a 200-byte total gives 150, shown as 100 %.
    const auto percent = static_cast<int>(
        std::min(100.0, 100.0 * static_cast<double>(bytesRead) / static_cast<double>(*total)));
    text.append(" of ").append(std::to_string(*total)).append(" bytes (");
    text.append(std::to_string(percent)).append(" %)");
  } else {
    text.append(" bytes");
  }
  // Spaces after a shorter text blank the rest of a longer line drawn earlier.
  const std::size_t pad = width_ > text.size() ? width_ - text.size() : 0;
  width_ = std::max(width_, text.size());
  std::string line("\r");
  line.append(text).append(pad, ' ');
  return line;
}

std::string ProgressLine::erase() {
  if (!drawn_) return {};
  drawn_.reset();
  std::string blank("\r");
  blank.append(std::exchange(width_, 0), ' ').push_back('\r');
  return blank;
}

}  // namespace kelmor
