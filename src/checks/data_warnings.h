// The warnings about the data, found by the data checks (data_checks.h) and printed before the
// report is written. Each marks a result that may not be what the operator thinks; the report is
// written as usual. They are values (which warning, its figures): the driver prints their texts
// in order and derives the exit status from whether there are any.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace kelmor {

// Reading stopped at a token that is not a number.
struct ReadingStopped {
  std::int64_t line;  // counted from 1 at the top of the file
  std::string token;  // as shown: cut, each byte outside 0x21-0x7E as '?'
  std::uint64_t pointsUsed;
};

// Every data line holds the same odd count of numbers, 3 or more: a column export, whose
// numbers are read two at a time across lines (column_census.h).
struct OddColumnCount {
  std::int64_t numbersPerLine;
};

// The last non-blank skipped header line names a level or a density (unit_words.h).
struct HeaderNamesUnit {
  std::string word;  // as shown
};

// The input's own name says it holds a density (unit_words.h); looked at only when the header
// gave no warning.
struct NameSaysDensity {
  std::string name;  // as shown
};

// Points with a frequency below zero: they add to no band.
struct NegativeFrequencies {
  std::uint64_t count;
  std::uint64_t points;
};

// Points with an amplitude below zero, which an amplitude spectrum has none of.
struct NegativeAmplitudes {
  std::uint64_t count;
  std::uint64_t points;
};

// The frequencies turn back more than kMostTurns times (frequency_order.h).
struct FrequenciesTurnBack {
  std::uint64_t turns;
};

// The lines are not evenly spaced (line_spacing.h): the median spacings at start and end, Hz.
struct UnevenLines {
  double start;
  double end;
};

// More than half of the points lie below the lowest band (0 <= frequency < `lowest`), while
// some lie within the bands.
struct MostPointsBelowBands {
  std::uint64_t count;
  std::uint64_t points;
  double lowest;  // Hz
};

// No point lies within the bands of the plan, which span [lowest, highest) Hz.
struct NoPointInBands {
  double lowest;
  double highest;
};

using DataWarning = std::variant<ReadingStopped, OddColumnCount, HeaderNamesUnit, NameSaysDensity,
                                 NegativeFrequencies, NegativeAmplitudes, FrequenciesTurnBack,
                                 UnevenLines, MostPointsBelowBands, NoPointInBands>;

// The console text of one warning; the figures rounded like the report's (two decimals for the
// plan's edges, a band level's %.4e for the spacings).
std::string warningText(const DataWarning& warning);

}  // namespace kelmor
