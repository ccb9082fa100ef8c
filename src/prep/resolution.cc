#include "prep/resolution.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "bands/band_levels.h"

namespace kelmor::prep {
namespace {

constexpr std::int64_t kLinesToResolve = 20;

}  // namespace

BandResolution::BandResolution(bool checkSpacings)
    : plan_(makeBandPlan(OutputFormat::OneThirdOctave)),
      checkSpacings_(checkSpacings),
      highest_(-std::numeric_limits<double>::infinity()) {}

void BandResolution::addWritten(double frequency) {
  highest_ = std::max(highest_, frequency);
  const auto inBand = [&](int band) {
    const auto b = static_cast<std::size_t>(band);
    return plan_.lowerEdges[b] <= frequency && frequency < plan_.upperEdges[b];
  };
  if (band_ < 0 || !inBand(band_)) band_ = findBand(plan_, frequency);
  if (band_ >= 0) ++lines_[static_cast<std::size_t>(band_)];
}

void BandResolution::addSpacing(double a, double b) {
  if (!checkSpacings_) return;
  if (b < a) std::swap(a, b);
  const double width = b - a;
  // The narrowest band (at 1 Hz) is 0.22 Hz wide: most spacings need no look at the bands.
  if (!(width > plan_.upperEdges[0] - plan_.lowerEdges[0])) return;
  const auto count = static_cast<std::size_t>(plan_.count);
  const auto* upper = plan_.upperEdges.data();
  // The first band whose upper edge lies above a, then every band that starts below b.
  for (auto band = static_cast<std::size_t>(std::upper_bound(upper, upper + count, a) - upper);
       band < count && plan_.lowerEdges[band] < b; ++band) {
    if (width > plan_.upperEdges[band] - plan_.lowerEdges[band]) tooWide_[band] = true;
  }
}

std::optional<double> BandResolution::lowestResolved() const {
  // The bands within the data: upper edge <= the highest written frequency.
  std::size_t within = 0;
  while (within < static_cast<std::size_t>(plan_.count) && plan_.upperEdges[within] <= highest_) {
    ++within;
  }
  std::size_t from = within;
  while (from > 0 && lines_[from - 1] >= kLinesToResolve && !tooWide_[from - 1])
    --from;
  if (from == within) return std::nullopt;
  return plan_.centres[from];
}

}  // namespace kelmor::prep
