// Which points lie within the bands of a plan: as the band sums place them.
#include "checks/band_coverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "bands/band_levels.h"

namespace kelmor {
namespace {

// The same seven points are taken twice, so the count within the bands must double, and it is
// checked against findBand so that both agree on which points lie in a band.
TEST(BandCoverage, WithinTheBandsAsTheSumsPlaceThem) {
  const BandPlan plan = makeBandPlan(OutputFormat::Octave);
  const double lowest = plan.lowerEdges[0];
  const double highest = plan.upperEdges[13];
  // Each outer edge is probed on it and just below it. A band covers [lower, upper), so the lowest
  // edge, 1000 Hz and the point just under the highest edge are placed, giving 3.
  const std::vector<SpectrumPoint> points = {{0, 1},
                                             {std::nextafter(lowest, 0.0), 1},
                                             {lowest, 1},
                                             {1000, 1},
                                             {highest, 1},
                                             {std::nextafter(highest, 0.0), 1},
                                             {std::numeric_limits<double>::quiet_NaN(), 1}};
  BandCoverage coverage(plan);
  coverage.take(points);
  coverage.take(points);
  std::uint64_t placed = 0;
  for (const SpectrumPoint& point : points)
    placed += findBand(plan, point.frequency) >= 0 ? 1u : 0u;
  EXPECT_EQ(coverage.withinBands(), 2 * placed);
  EXPECT_EQ(placed, 3u);
  // Both equal the plan's outer edges: highest() is the upper edge itself, though a point lying on
  // it is not placed.
  EXPECT_EQ(coverage.lowest(), lowest);
  EXPECT_EQ(coverage.highest(), highest);
}

}  // namespace
}  // namespace kelmor
