/*
 * Checks a density's frequencies, sorted, before they become line powers. findRepeatedFrequency
 * reports the first run of equal frequencies. evenSpacing derives one line bandwidth from the
 * spacings around their median. Both report failure as a ConvertError without a line number, since
 * each concerns several lines.
 */
#include "prep/density.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "prep/figures.h"

namespace kelmor::prep {
namespace {

std::string lineRange(std::int64_t first, std::int64_t last, std::size_t count) {
  const std::string separator = count == 2 ? " and " : "-";
  return "lines " + std::to_string(first) + separator + std::to_string(last);
}

// Taken by value because nth_element reorders it. For an even count, the element at the middle is
// the upper middle one and the lower is the largest before it: {1, 4, 2, 3} gives (2 + 3) / 2 =
// 2.5. It needs at least one value.
double median(std::vector<double> values) {
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                   values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  const double lower =
      *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
  return (lower + upper) / 2.0;
}

}  // namespace

std::optional<ConvertError> findRepeatedFrequency(std::span<const PowerLine> lines, bool grid) {
  // In sorted lines equal frequencies sit next to each other, and only the first run is reported.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i + 1].frequency != lines[i].frequency) continue;
    std::size_t end = i + 1;
    std::int64_t first = lines[i].line;
    std::int64_t last = first;
    // Line numbers within a run need not be in order after sorting, so the lowest and highest are
    // tracked.
    for (; end < lines.size() && lines[end].frequency == lines[i].frequency; ++end) {
      first = std::min(first, lines[end].line);
      last = std::max(last, lines[end].line);
    }
    return ConvertError{std::nullopt, "frequency " + shortest(lines[i].frequency) + " repeats on " +
                                          lineRange(first, last, end - i) +
                                          "; the file rounds its frequencies: give --df HZ" +
                                          (grid ? " in place of --grid" : "")};
  }
  return std::nullopt;
}

std::variant<LineSpacing, ConvertError> evenSpacing(std::span<const PowerLine> lines) {
  if (lines.size() < 2) {
    return ConvertError{std::nullopt,
                        "a density of one line needs --df HZ: there is no spacing of lines to "
                        "take its bandwidth from"};
  }
  std::vector<double> spacings(lines.size() - 1);
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    spacings[i] = lines[i + 1].frequency - lines[i].frequency;
  }
  const double middle = median(spacings);
  const auto [narrowest, widest] = std::minmax_element(spacings.begin(), spacings.end());
  // With a median of 1.0 Hz, a spacing of 0.89 or 1.11 Hz fails this check.
  if (std::fabs(*narrowest - middle) > 0.1 * middle || std::fabs(*widest - middle) > 0.1 * middle) {
    return ConvertError{std::nullopt, "the lines are unevenly spaced (" +
                                          significant(*narrowest, 4) + " Hz to " +
                                          significant(*widest, 4) +
                                          " Hz apart): give --grid HZ to resample the density, "
                                          "or --df HZ"};
  }
  double sum = 0.0;
  std::int64_t used = 0;
  for (const double spacing : spacings) {
    // Only spacings within 1 % of the median enter the mean: for a median of 1.0 Hz, from 0.99 to
    // 1.01 Hz.
    if (std::fabs(spacing - middle) > 0.01 * middle) continue;
    sum += spacing;
    ++used;
  }
  const auto count = static_cast<std::int64_t>(spacings.size());
  if (used == 0) {
    // Only when the two middle spacings of an even count straddle the median by more than 1 %
    // (spacings that alternate): their common mean is the line bandwidth.
    for (const double spacing : spacings)
      sum += spacing;
    used = count;
  }
  return LineSpacing{sum / static_cast<double>(used), used, count};
}

}  // namespace kelmor::prep
