// Points below zero, which an amplitude spectrum has none of: frequencies < 0 (a wrong header
// count, a two-sided spectrum) and amplitudes < 0 (levels in decibels), as handed on by the
// reader (-0 is not below zero, NaN is not counted).
#pragma once

#include <cstdint>
#include <span>

#include "kelmor/spectrum.h"

namespace kelmor {

class NegativeValues {
 public:
  void take(std::span<const SpectrumPoint> points);
  std::uint64_t frequencies() const { return frequencies_; }
  std::uint64_t amplitudes() const { return amplitudes_; }

 private:
  std::uint64_t frequencies_ = 0;
  std::uint64_t amplitudes_ = 0;
};

}  // namespace kelmor
