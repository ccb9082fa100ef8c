#include "bands/band_levels.h"

#include <algorithm>
#include <cmath>

namespace kelmor {
namespace {

// 2^600 and 2^-600: squares of amplitudes up to the largest double fit in the range once scaled
// down by the first, and squares down to the smallest subnormal once scaled up by the second.
const double kUp = std::ldexp(1.0, 600);
const double kDown = std::ldexp(1.0, -600);

}  // namespace

int findBand(const BandPlan& plan, double frequency) {
  const auto count = static_cast<std::size_t>(plan.count);
  if (count == 0) return -1;
  // Written so that NaN falls outside too.
  if (!(frequency >= plan.lowerEdges[0] && frequency < plan.upperEdges[count - 1])) return -1;
  const auto* lower = plan.lowerEdges.data();
  // The last band whose lower edge is <= frequency; its upper edge is the next lower edge.
  const auto* above = std::upper_bound(lower, lower + count, frequency);
  return static_cast<int>(above - lower) - 1;
}

void BandAccumulator::take(std::span<const SpectrumPoint> points) {
  // Spectra mostly come in increasing frequency, many lines to a band: the band of the previous
  // line is tried first. Either way the line lands in the one band that holds it.
  int band = band_;
  double highest = highest_;
  for (const SpectrumPoint& point : points) {
    const double f = point.frequency;
    highest = std::max(highest, f);
    if (band < 0 || !(plan_.lowerEdges[static_cast<std::size_t>(band)] <= f &&
                      f < plan_.upperEdges[static_cast<std::size_t>(band)])) {
      band = findBand(plan_, f);
      if (band < 0) continue;
    }
    Sums& sums = sums_[static_cast<std::size_t>(band)];
    const double a = point.amplitude;
    const double down = a * kDown;
    const double up = a * kUp;
    sums.plain += a * a;
    sums.big += down * down;
    sums.small += up * up;
    sums.largest = std::max(sums.largest, std::fabs(a));
  }
  band_ = band;
  highest_ = highest;
}

BandLevels BandAccumulator::levels() const {
  BandLevels levels;
  levels.highestFrequency = highest_;
  for (std::size_t b = 0; b < static_cast<std::size_t>(plan_.count); ++b) {
    const Sums& sums = sums_[b];
    if (std::isinf(sums.plain) && std::isfinite(sums.largest)) {
      levels.values[b] = std::sqrt(sums.big) * kUp;
    } else if (sums.plain < std::numeric_limits<double>::min() && sums.largest > 0.0) {
      levels.values[b] = std::sqrt(sums.small) * kDown;
    } else {
      levels.values[b] = std::sqrt(sums.plain);
    }
  }
  return levels;
}

}  // namespace kelmor
