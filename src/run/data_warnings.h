// The warnings about the data, found after reading and printed before the report is written.
// Each marks a result that may not be what the operator thinks; the report is written as usual.
// They are values (which warning, its figures): the driver prints their texts in order and
// derives the exit status from whether there are any (kExitWarned).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "bands/band_levels.h"
#include "bands/band_plan.h"
#include "spectrum/reader.h"

namespace kelmor {

// Reading stopped at a token that is not a number.
struct ReadingStopped {
  std::int64_t line;  // counted from 1 at the top of the file
  std::string token;  // as shown: cut, each byte outside 0x21-0x7E as '?'
  std::uint64_t pointsUsed;
};

// Every data line holds the same odd count of numbers, 3 or more: a column export, whose
// numbers are read two at a time across lines (SpectrumReadResult::numbersPerLine).
struct OddColumnCount {
  std::int64_t numbersPerLine;
};

// No point lies within the bands of the plan, which span [lowest, highest) Hz.
struct NoPointInBands {
  double lowest;
  double highest;
};

using DataWarning = std::variant<ReadingStopped, OddColumnCount, NoPointInBands>;

// Every warning that applies, in the order they are printed.
std::vector<DataWarning> findDataWarnings(const SpectrumReadResult& read, const BandPlan& plan,
                                          const BandLevels& levels);

// The console text of one warning; the figures rounded like the report's (two decimals for
// frequencies).
std::string warningText(const DataWarning& warning);

}  // namespace kelmor
