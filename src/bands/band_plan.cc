/*
 * Builds a band plan from one of the two fixed centre tables. Each lower edge is the centre
 * divided by the edge ratio, each upper edge but the last is the next band's lower edge, and only
 * the last upper edge is the centre times the ratio.
 */
#include "bands/band_plan.h"

#include <cmath>
#include <span>

namespace kelmor {

BandPlan makeBandPlan(OutputFormat format) {
  const bool octave = format == OutputFormat::Octave;
  const std::span<const double> centres = octave ? std::span<const double>(kOctaveCentres)
                                                 : std::span<const double>(kOneThirdOctaveCentres);
  BandPlan plan;
  plan.count = static_cast<int>(centres.size());
  // 1.0 / 6.0 is the double nearest to 1/6, 0.16666666666666666.
  const double ratio = std::pow(2.0, octave ? 0.5 : 1.0 / 6.0);
  for (std::size_t i = 0; i < centres.size(); ++i) {
    plan.centres[i] = centres[i];
    plan.lowerEdges[i] = centres[i] / ratio;
  }
  for (std::size_t i = 0; i + 1 < centres.size(); ++i)
    plan.upperEdges[i] = plan.lowerEdges[i + 1];
  // Only the top band has an upper edge that comes from its own centre, since above it there is no
  // next lower edge to borrow.
  plan.upperEdges[centres.size() - 1] = centres.back() * ratio;
  return plan;
}

}  // namespace kelmor
