// Band RMS levels: for each band, the square root of the sum of the squared RMS amplitudes (EU)
// of the spectral lines with lower edge <= frequency < upper edge. Each band's sum takes its
// terms in file order. Lines outside [first lower edge, last upper edge) count nowhere.
//
// Squares that leave the double range: beside the plain sum, each band keeps S_big, the sum of
// (a * 2^-600)^2, and S_small, the sum of (a * 2^600)^2, in file order. When a band's plain sum
// is infinite although every amplitude in it is finite, its level is sqrt(S_big) * 2^600; when
// the plain sum is below the smallest normal double although some amplitude in it is not zero,
// sqrt(S_small) * 2^-600. Scaling by a power of two is exact, so this is the level the plain
// sum would give with an unlimited exponent range. Every other band keeps sqrt of the plain
// sum, bit for bit. An infinite amplitude gives an infinite level; a NaN amplitude a NaN level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "bands/band_plan.h"
#include "kelmor/spectrum.h"

namespace kelmor {

struct BandLevels {
  std::array<double, kMaxBands> values{};  // EU RMS, indexed like the plan's bands
  // The highest frequency of the spectrum (-infinity when it has no points): it sets how far
  // the report goes.
  double highestFrequency = -std::numeric_limits<double>::infinity();
};

// The band that holds `frequency`, or -1. O(log bands); same answer as testing every band.
int findBand(const BandPlan& plan, double frequency);

// Sums the points into their bands as they come; memory does not grow with their number.
class BandAccumulator final : public PointConsumer {
 public:
  explicit BandAccumulator(const BandPlan& plan) : plan_(plan) {}
  void take(std::span<const SpectrumPoint> points) override;
  // The levels of the points taken so far.
  BandLevels levels() const;

 private:
  struct Sums {
    double plain = 0.0;
    double big = 0.0;      // of (a * 2^-600)^2
    double small = 0.0;    // of (a * 2^600)^2
    double largest = 0.0;  // largest |a| (NaN left out): zero, finite or infinite
  };
  const BandPlan& plan_;
  std::array<Sums, kMaxBands> sums_{};
  double highest_ = -std::numeric_limits<double>::infinity();
  int band_ = -1;  // the band of the previous point, tried first
};

}  // namespace kelmor
