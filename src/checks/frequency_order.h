// Whether the frequencies keep their order. Every real spectrum seen runs in frequency order,
// rising or falling; numbers read in the wrong pairs (a single column of magnitudes, say) keep
// turning back.
//
// A step is a move between two consecutive points whose frequencies differ (equal ones, and any
// comparison with NaN, are no step); a turn is a step the other way than the last step. A falling
// spectrum, two exports pasted one after the other, or FFT order (0 up to the top, then the
// negative half rising) turn back at most a few times. State of a fixed size.
#pragma once

#include <cstdint>
#include <span>

#include "kelmor/spectrum.h"

namespace kelmor {

// More turns than this: the numbers are not frequency and amplitude pairs.
inline constexpr std::uint64_t kMostTurns = 8;

class FrequencyOrder {
 public:
  void take(std::span<const SpectrumPoint> points);
  std::uint64_t turns() const { return turns_; }

 private:
  bool started_ = false;
  double previous_ = 0.0;
  int way_ = 0;  // +1 rising, -1 falling, 0 no step yet
  std::uint64_t turns_ = 0;
};

}  // namespace kelmor
