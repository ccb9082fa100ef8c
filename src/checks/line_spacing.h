// Whether the lines are evenly spaced, as a spectrum of constant bandwidth has them (some may be
// missing). State of a fixed size, whatever the number of points.
//
// With n >= kSpacingMinPoints points in file order, the first kSpacings spacings |f2-f1| ...
// |f9-f8| and the last kSpacings |f(n-7)-f(n-8)| ... |fn-f(n-1)| are compared by their medians,
// each the 4th smallest of its 8, but only when f1 ... f9 and f(n-8) ... fn are all finite and
// strictly increasing in both windows, or strictly decreasing in both. Uneven: one median more
// than kSpacingRatio times the other (exactly 4 times is even).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "kelmor/spectrum.h"

namespace kelmor {

inline constexpr std::size_t kSpacings = 8;
inline constexpr std::uint64_t kSpacingMinPoints = 2 * kSpacings + 1;
inline constexpr double kSpacingRatio = 4.0;

// The two medians of an uneven spectrum, in Hz.
struct UnevenSpacing {
  double start;
  double end;
};

class LineSpacing {
 public:
  void take(std::span<const SpectrumPoint> points);

  // The medians when the lines are not evenly spaced by the rule above; otherwise nullopt.
  std::optional<UnevenSpacing> unevenSpacing() const;

 private:
  static constexpr std::size_t kWindow = kSpacings + 1;  // frequencies of one window

  std::uint64_t points_ = 0;
  std::array<double, kWindow> first_{};  // f1 ... f9 as far as read
  std::array<double, kWindow> last_{};   // the last kWindow frequencies, a ring
};

}  // namespace kelmor
