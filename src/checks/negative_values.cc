#include "checks/negative_values.h"

namespace kelmor {

void NegativeValues::take(std::span<const SpectrumPoint> points) {
  // Local counters, so that the loop keeps them in registers.
  std::uint64_t frequencies = 0;
  std::uint64_t amplitudes = 0;
  for (const SpectrumPoint& point : points) {
    frequencies += point.frequency < 0.0 ? 1 : 0;
    amplitudes += point.amplitude < 0.0 ? 1 : 0;
  }
  frequencies_ += frequencies;
  amplitudes_ += amplitudes;
}

}  // namespace kelmor
