/*
 * Decides where a line of a whole FFT falls relative to Nyquist, and folds mirrored lines into a
 * spectrum. Both lists are first sorted stably by frequency. One forward pass then adds each
 * mirror line's power into the next unpaired line within a relative 1e-9. Unpaired mirrors are
 * collected and merged back into the sorted result at the end.
 */
#include "prep/folding.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kelmor::prep {
namespace {

constexpr double kSameFrequency = 1e-9;  // relative: the halves of an FFT print alike

bool sameFrequency(double g, double m) {
  // The tolerance scales with m, so at m = 0 only an exact match pairs.
  return std::fabs(g - m) <= kSameFrequency * m;
}

}  // namespace

NyquistPlace nyquistPlace(double frequency, double nyquist) {
  const double end = 2.0 * nyquist;
  // The order of the tests matters. With nyquist 500, a line at 500 stays in the lower half. A
  // line at 1000.0000001 (within 1e-6 of 1000) is dropped before the beyond test. A line at 1200
  // is beyond, and one at 700 is a mirror.
  if (frequency <= nyquist) return NyquistPlace::kLowerHalf;
  if (sameFrequency(frequency, end)) return NyquistPlace::kDropped;
  if (frequency > end) return NyquistPlace::kBeyond;
  return NyquistPlace::kMirror;
}

void sortByFrequency(std::vector<PowerLine>& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const PowerLine& a, const PowerLine& b) {
    return a.frequency < b.frequency;
  });
}

FoldCounts fold(std::vector<PowerLine>& lines, std::vector<PowerLine> mirrors) {
  sortByFrequency(lines);
  sortByFrequency(mirrors);
  FoldCounts counts;
  std::vector<PowerLine> moved;
  // Both halves in increasing frequency: a partner lies at or after the last one taken.
  std::size_t next = 0;
  for (const PowerLine& mirror : mirrors) {
    const double m = mirror.frequency;
    // `next` only moves forward, so each line of `lines` pairs at most once. Lines of equal
    // frequency pair in their sorted order, which is file order.
    while (next < lines.size() && lines[next].frequency < m &&
           !sameFrequency(lines[next].frequency, m)) {
      ++next;
    }
    if (next < lines.size() && sameFrequency(lines[next].frequency, m)) {
      lines[next].power += mirror.power;
      ++next;
      ++counts.merged;
    } else {
      moved.push_back(mirror);
      ++counts.moved;
    }
  }
  // The moved lines came from the sorted mirrors in order, so they form a second sorted run and
  // one stable merge restores the order. At equal frequency, an original line stays ahead of a
  // moved one.
  const auto middle = static_cast<std::ptrdiff_t>(lines.size());
  lines.insert(lines.end(), moved.begin(), moved.end());
  std::inplace_merge(
      lines.begin(), lines.begin() + middle, lines.end(),
      [](const PowerLine& a, const PowerLine& b) { return a.frequency < b.frequency; });
  return counts;
}

}  // namespace kelmor::prep
