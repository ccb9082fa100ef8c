/*
 * Counts, batch by batch, the points that lie within the plan's bands and those between 0 Hz and
 * the first lower edge. Each batch is tallied in locals before being added to the totals.
 */
#include "checks/band_coverage.h"

#include <cstddef>

namespace kelmor {

// With a plan of no bands, index 0 is read instead of -1. The arrays are zero-filled there, so
// both bounds are 0 and no point lies within.
BandCoverage::BandCoverage(const BandPlan& plan)
    : lowest_(plan.lowerEdges[0]),
      highest_(plan.upperEdges[static_cast<std::size_t>(plan.count > 0 ? plan.count - 1 : 0)]) {}

void BandCoverage::take(std::span<const SpectrumPoint> points) {
  std::uint64_t within = 0;
  std::uint64_t below = 0;
  for (const SpectrumPoint& point : points) {
    // Written so that NaN falls outside both.
    within += (point.frequency >= lowest_ && point.frequency < highest_) ? 1 : 0;
    below += (point.frequency >= 0.0 && point.frequency < lowest_) ? 1 : 0;
  }
  within_ += within;
  below_ += below;
}

}  // namespace kelmor
