#include "prep/grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "prep/figures.h"

namespace kelmor::prep {
namespace {

// Beyond 2^53 grid points, k itself would no longer be exact as a double.
constexpr double kMaxGridIndex = 9007199254740992.0;

double valueOf(const std::string& text) {
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

double gridFrequency(const DecimalStep& step, std::uint64_t k) {
  return valueOf(step.multiple(k));
}

// expm1(z) / z, 1 at z = 0.
double relativeGrowth(double z) {
  return z == 0.0 ? 1.0 : std::expm1(z) / z;
}

}  // namespace

std::variant<GridRange, ConvertError> gridRange(const DecimalStep& step, double lowest,
                                                double highest) {
  if (highest / step.value() >= kMaxGridIndex) {
    return ConvertError{std::nullopt, "the grid step " + step.multiple(1) +
                                          " Hz is too fine for frequencies up to " +
                                          shortest(highest) + " Hz"};
  }
  // The quotients are within a step of the answer; the exact grid frequencies settle it.
  auto first = static_cast<std::uint64_t>(std::max(0.0, std::ceil(lowest / step.value())));
  while (first > 0 && gridFrequency(step, first - 1) >= lowest)
    --first;
  while (gridFrequency(step, first) < lowest)
    ++first;
  auto last = static_cast<std::uint64_t>(std::max(0.0, std::floor(highest / step.value())));
  while (gridFrequency(step, last + 1) <= highest)
    ++last;
  while (last > 0 && gridFrequency(step, last) > highest)
    --last;
  if (last < first || gridFrequency(step, last) > highest) {
    return ConvertError{std::nullopt, "no multiple of the grid step " + step.multiple(1) +
                                          " Hz lies within the data (" + shortest(lowest) +
                                          " Hz to " + shortest(highest) +
                                          " Hz): give a finer --grid"};
  }
  return GridRange{first, last};
}

double segmentIntegral(const PowerLine& p0, const PowerLine& p1, double a, double b, bool loglog) {
  const double f0 = p0.frequency;
  const double d0 = p0.power;
  const double d1 = p1.power;
  if (loglog && f0 > 0.0 && d0 > 0.0 && d1 > 0.0) {
    // d(f) = d(a) * (f / a)^alpha, so the integral is d(a) * a * (t^(alpha+1) - 1) / (alpha + 1)
    // with t = b / a = e^L; written with log1p and expm1 it keeps its digits in narrow cells and
    // is continuous through alpha = -1. The logarithms of d apart: d1 / d0 may leave the range.
    const double alpha = (std::log(d1) - std::log(d0)) / std::log(p1.frequency / f0);
    const double da = d0 * std::pow(a / f0, alpha);
    const double logRatio = std::log1p((b - a) / a);
    return da * a * logRatio * relativeGrowth((alpha + 1.0) * logRatio);
  }
  const double width = p1.frequency - f0;
  const double da = std::lerp(d0, d1, (a - f0) / width);
  const double db = std::lerp(d0, d1, (b - f0) / width);
  return (b - a) * (da + db) / 2.0;
}

void resample(std::span<const PowerLine> points, const DecimalStep& step, const GridRange& range,
              bool loglog, const std::function<bool(const GridPoint&)>& take) {
  std::size_t segment = 0;  // the segment from points[segment] to points[segment + 1]
  const std::size_t lastSegment = points.size() - 2;
  // The integral over [lo, hi], lo at or after the start of `segment`.
  auto integral = [&](double lo, double hi) {
    while (segment < lastSegment && points[segment + 1].frequency <= lo)
      ++segment;
    double sum = 0.0;
    for (std::size_t s = segment; s <= lastSegment && points[s].frequency < hi; ++s) {
      const double a = std::max(lo, points[s].frequency);
      const double b = std::min(hi, points[s + 1].frequency);
      if (b > a) sum += segmentIntegral(points[s], points[s + 1], a, b, loglog);
    }
    return sum;
  };

  double lo = points.front().frequency;
  GridPoint point{step.multiple(range.first), 0.0, 0.0};
  point.frequency = valueOf(point.text);
  for (std::uint64_t k = range.first; k <= range.last; ++k) {
    GridPoint next;
    double hi = points.back().frequency;
    if (k < range.last) {
      next.text = step.multiple(k + 1);
      next.frequency = valueOf(next.text);
      hi = (point.frequency + next.frequency) / 2.0;
    }
    point.power = integral(lo, hi);
    if (!take(point)) return;
    lo = hi;
    point = std::move(next);
  }
}

}  // namespace kelmor::prep
