// Folding a spectrum that holds its mirror image: negative frequencies (two-sided) or the upper
// half of a whole FFT stored from 0 to fs (Nyquist).
//
// Each mirror line has a mirrored frequency (|f| for a line at -f, 2 * HZ - f for a line above
// HZ). It is merged into the unmerged line of the other half at that frequency, to 1e-9 of it
// (|g - m| <= 1e-9 * m), its power added; equal frequencies pair in file order. A mirror line
// without such a partner is kept, at its mirrored frequency.
#pragma once

#include <cstdint>
#include <vector>

#include "prep/power_line.h"

namespace kelmor::prep {

// Where a line of a whole FFT stored from 0 to 2 * nyquist belongs.
enum class NyquistPlace {
  kLowerHalf,  // 0 <= f <= nyquist
  kMirror,     // nyquist < f < 2 * nyquist: folds onto 2 * nyquist - f
  kDropped,    // f = 2 * nyquist to 1e-9 of it: the line at 0 Hz of a periodic FFT, once more
  kBeyond,     // above that: the file is not a whole FFT to 2 * nyquist
};

NyquistPlace nyquistPlace(double frequency, double nyquist);

struct FoldCounts {
  std::int64_t merged = 0;  // mirror lines merged into a partner
  std::int64_t moved = 0;   // mirror lines without one, kept at their mirrored frequency
};

// Folds `mirrors` (frequencies already mirrored) into `lines`, which then holds every line
// sorted by frequency (lines of equal frequency in file order).
FoldCounts fold(std::vector<PowerLine>& lines, std::vector<PowerLine> mirrors);

// Sorts by frequency; lines of equal frequency keep their order.
void sortByFrequency(std::vector<PowerLine>& lines);

}  // namespace kelmor::prep
