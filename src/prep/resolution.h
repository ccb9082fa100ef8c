// Which one-third-octave bands a density's written lines resolve.
//
// A band resolves when it holds at least 20 written lines (lower edge <= f < upper edge, the
// band plan's edges) and, unless the density is defined everywhere by its breakpoints (log-log),
// no spacing between two neighbouring frequencies of the file that reaches into the band (the
// open interval between them overlaps the band) is wider than the band. The answer is the
// lowest band from which up every band within the data (upper edge <= the highest written
// frequency) resolves; none when the band below the highest one within the data does not, or
// when no band lies within the data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "bands/band_plan.h"

namespace kelmor::prep {

class BandResolution {
 public:
  explicit BandResolution(bool checkSpacings);

  void addWritten(double frequency);
  // Two neighbouring frequencies of the file, in either order.
  void addSpacing(double a, double b);

  // The centre of the lowest resolved band (Hz), nullopt when no band is resolved.
  std::optional<double> lowestResolved() const;

 private:
  BandPlan plan_;
  bool checkSpacings_;
  std::array<std::int64_t, kMaxBands> lines_{};
  std::array<bool, kMaxBands> tooWide_{};
  double highest_;
  int band_ = -1;  // the band of the last written line, tried first
};

}  // namespace kelmor::prep
