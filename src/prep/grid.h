// A power spectral density given at points resampled onto the multiples of a grid step.
//
// Between neighbouring points the density is interpolated linearly in frequency, or with
// `loglog` linearly in log frequency and log density (a power law d0 * (f / f0)^a, the way test
// profiles of breakpoints are meant); a segment with a zero frequency or density is linear
// either way. Grid point k sits at x_k, the double of the exact decimal k * step, for every k
// with lowest <= x_k <= highest frequency. It carries the integral of the interpolated density
// over its cell: the cells meet halfway between neighbouring grid points, the first reaches down
// to the lowest frequency and the last up to the highest, so the cells tile the data and the
// total is the integral over all of it. Each piece of a cell within one segment is integrated
// in closed form (a trapezoid, or the integral of the power law).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "prep/convert.h"
#include "prep/decimal_step.h"
#include "prep/power_line.h"

namespace kelmor::prep {

struct GridPoint {
  std::string text;  // k * step, exact (decimal_step.h)
  double frequency;  // Hz: the double of `text`
  double power;      // EU^2: the integral over the cell
};

// The grid points within [lowest, highest], or an error: none lies there, or the step is too
// fine to count them (highest / step from 2^53 up).
struct GridRange {
  std::uint64_t first;
  std::uint64_t last;  // >= first
};
std::variant<GridRange, ConvertError> gridRange(const DecimalStep& step, double lowest,
                                                double highest);

// The integral of the interpolated density over [a, b], within the segment from p0 to p1
// (p0.frequency <= a <= b <= p1.frequency < infinity).
double segmentIntegral(const PowerLine& p0, const PowerLine& p1, double a, double b, bool loglog);

// Hands each grid point over `points` (at least two, frequencies increasing, densities >= 0)
// to `take`, in increasing frequency; stops when `take` returns false.
void resample(std::span<const PowerLine> points, const DecimalStep& step, const GridRange& range,
              bool loglog, const std::function<bool(const GridPoint&)>& take);

}  // namespace kelmor::prep
