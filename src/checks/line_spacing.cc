/*
 * Keeps the first nine and the last nine frequencies across take calls, then compares the median
 * spacings of the two windows.
 */
#include "checks/line_spacing.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kelmor {
namespace {

// +1 when `window` is finite and strictly increasing, -1 when strictly decreasing, else 0.
int direction(const std::array<double, kSpacings + 1>& window) {
  if (!std::all_of(window.begin(), window.end(), [](double f) { return std::isfinite(f); })) {
    return 0;
  }
  // No adjacent pair with a[i] >= a[i+1] means strictly increasing.
  if (std::adjacent_find(window.begin(), window.end(), std::greater_equal<>()) == window.end()) {
    return 1;
  }
  if (std::adjacent_find(window.begin(), window.end(), std::less_equal<>()) == window.end()) {
    return -1;
  }
  return 0;
}

// The 4th smallest of the window's spacings.
double medianSpacing(const std::array<double, kSpacings + 1>& window) {
  std::array<double, kSpacings> spacings{};
  for (std::size_t i = 0; i < kSpacings; ++i)
    spacings[i] = std::fabs(window[i + 1] - window[i]);
  // Index 3 of eight is the lower middle: spacings 1,1,1,2,5,5,5,9 give 2.
  std::nth_element(spacings.begin(), spacings.begin() + 3, spacings.end());
  return spacings[3];
}

}  // namespace

void LineSpacing::take(std::span<const SpectrumPoint> points) {
  // Only the first and the last kWindow frequencies of all are kept.
  for (std::size_t i = 0; i < points.size() && points_ + i < kWindow; ++i)
    first_[points_ + i] = points[i].frequency;
  // Only this chunk's final kWindow points can stay in the ring; each lands at its overall index
  // mod kWindow.
  const std::size_t tail = std::min(points.size(), kWindow);
  for (std::size_t i = points.size() - tail; i < points.size(); ++i)
    last_[(points_ + i) % kWindow] = points[i].frequency;
  points_ += points.size();
}

std::optional<UnevenSpacing> LineSpacing::unevenSpacing() const {
  // From 17 points on, first_ is full and the two windows' eight spacings each are disjoint.
  if (points_ < kSpacingMinPoints) return std::nullopt;
  // Slot points_ % kWindow holds the oldest of the last nine, next to be overwritten.
  std::array<double, kWindow> last{};
  for (std::size_t i = 0; i < kWindow; ++i)
    last[i] = last_[(points_ + i) % kWindow];  // oldest first
  const int way = direction(first_);
  if (way == 0 || direction(last) != way) return std::nullopt;
  const double start = medianSpacing(first_);
  const double end = medianSpacing(last);
  // Median 1 at the start and 4.5 at the end is uneven; exactly 4 is not.
  if (start > kSpacingRatio * end || end > kSpacingRatio * start) return UnevenSpacing{start, end};
  return std::nullopt;
}

}  // namespace kelmor
