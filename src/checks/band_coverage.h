// Where the points lie against the band plan: how many fall within its bands, [first lower
// edge, last upper edge), as the band sums place them (NaN lies nowhere), and how many below
// them, 0 <= frequency < first lower edge (a time record read as a spectrum lies mostly there).
#pragma once

#include <cstdint>
#include <span>

#include "bands/band_plan.h"
#include "kelmor/spectrum.h"

namespace kelmor {

class BandCoverage {
 public:
  explicit BandCoverage(const BandPlan& plan);
  void take(std::span<const SpectrumPoint> points);
  std::uint64_t withinBands() const { return within_; }
  std::uint64_t belowBands() const { return below_; }
  double lowest() const { return lowest_; }    // Hz, the first band's lower edge
  double highest() const { return highest_; }  // Hz, the last band's upper edge

 private:
  double lowest_;
  double highest_;
  std::uint64_t within_ = 0;
  std::uint64_t below_ = 0;
};

}  // namespace kelmor
