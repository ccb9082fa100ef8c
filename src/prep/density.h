// A power spectral density (EU^2/Hz) at sorted frequencies turned into line powers (EU^2).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "prep/convert.h"
#include "prep/power_line.h"

namespace kelmor::prep {

// The first frequency (lowest) that more than one line holds, as an error naming its lines:
// "frequency 1000 repeats on lines 1001-1010; the file rounds its frequencies: give --df HZ"
// (the first and last of them; "lines 7 and 9" for two). With `grid`, the advice ends
// "give --df HZ in place of --grid". `lines` sorted by frequency.
std::optional<ConvertError> findRepeatedFrequency(std::span<const PowerLine> lines, bool grid);

// The bandwidth of each line of an evenly spaced density.
struct LineSpacing {
  double width;        // Hz: the mean of the spacings within 1 % of their median
  std::int64_t used;   // spacings in that mean
  std::int64_t count;  // spacings in all
};

// The spacings of the frequencies (sorted, no two equal) must all lie within 10 % of their
// median (of an even count: the mean of the two middle ones); their mean within 1 % of the
// median is the line bandwidth, so neither rounding of printed frequencies nor an odd first line
// (0.1 Hz for 0) biases it. When no spacing lies within 1 % (spacings that alternate around the
// median), the mean of all of them. Errors: one line only, or spacings beyond 10 %: "the lines are
// unevenly spaced (0.2500 Hz to 160.0 Hz apart): give --grid HZ to resample the density, or
// --df HZ" (the narrowest and widest spacing to 4 significant digits).
std::variant<LineSpacing, ConvertError> evenSpacing(std::span<const PowerLine> lines);

}  // namespace kelmor::prep
