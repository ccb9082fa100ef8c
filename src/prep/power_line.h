// A line on its way through the conversion, after its value has become a power.
#pragma once

#include <cstdint>

namespace kelmor::prep {

struct PowerLine {
  std::int64_t line;  // 1-based line number in the input (of the +f line of a merged pair);
                      // 0 for a grid point
  double frequency;   // Hz
  // The squared RMS amplitude (EU^2) of an amplitude spectrum, or the power spectral density
  // (EU^2/Hz) of a density until it is turned into line powers.
  double power;
};

}  // namespace kelmor::prep
