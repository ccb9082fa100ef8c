/*
 * Feeds each batch of points to four checks and the data bytes to the column census. It also keeps
 * the unit named by the last non-blank header line. At the end it builds the warnings, in print
 * order, from the checks' final state and the reader's result. warnings only reads state;
 * dataEnded must come first for the census to count the line reading ended on.
 */
#include "checks/data_checks.h"

#include <algorithm>

#include "checks/unit_words.h"
#include "text/characters.h"
#include "text/shown_text.h"

namespace kelmor {

DataChecks::DataChecks(const BandPlan& plan, std::string_view inputName)
    : inputName_(inputName), coverage_(plan) {}

void DataChecks::take(std::span<const SpectrumPoint> points) {
  negatives_.take(points);
  order_.take(points);
  spacing_.take(points);
  coverage_.take(points);
}

void DataChecks::headerLine(std::string_view start) {
  // Only the last header line that is not blank counts: the column headings.
  if (std::all_of(start.begin(), start.end(), isSpace)) return;
  // Each non-blank line replaces the previous result, so a later heading line without a unit word
  // clears an earlier unit.
  const std::optional<std::string_view> unit = unitWord(start);
  headerUnit_ = unit ? std::optional(shownText(*unit)) : std::nullopt;
}

void DataChecks::dataBytes(std::string_view bytes) {
  // Once kCensusLines data lines are counted the census ignores the rest, so later bytes are not
  // scanned at all.
  if (census_.active()) census_.count(bytes.data(), bytes.data() + bytes.size());
}

void DataChecks::dataEnded(bool stopped) {
  if (stopped) {
    census_.readingStopped();
  } else {
    census_.inputEnded();
  }
}

std::vector<DataWarning> DataChecks::warnings(const SpectrumReadResult& read) const {
  std::vector<DataWarning> warnings;
  if (read.stop)
    warnings.emplace_back(ReadingStopped{read.stop->line, read.stop->token, read.points});
  const std::int64_t columns = census_.uniformCount();
  // A uniform count of 3 or 5 means pairs taken two at a time straddle lines. A count of 4 pairs
  // within each line, and a mixed count gives 0, so neither warns.
  if (columns >= 3 && columns % 2 == 1) warnings.emplace_back(OddColumnCount{columns});
  // The file name is only consulted when the header named no unit, so at most one of these two
  // warnings appears.
  if (headerUnit_) {
    warnings.emplace_back(HeaderNamesUnit{*headerUnit_});
  } else if (nameSaysDensity(inputName_)) {
    warnings.emplace_back(NameSaysDensity{shownText(ownName(inputName_))});
  }
  if (negatives_.frequencies() > 0)
    warnings.emplace_back(NegativeFrequencies{negatives_.frequencies(), read.points});
  if (negatives_.amplitudes() > 0)
    warnings.emplace_back(NegativeAmplitudes{negatives_.amplitudes(), read.points});
  if (order_.turns() > kMostTurns) warnings.emplace_back(FrequenciesTurnBack{order_.turns()});
  if (const std::optional<UnevenSpacing> uneven = spacing_.unevenSpacing())
    warnings.emplace_back(UnevenLines{uneven->start, uneven->end});
  // More than half: count > points / 2 without rounding.
  if (coverage_.withinBands() > 0 &&
      coverage_.belowBands() > read.points - coverage_.belowBands()) {
    // With 10 points, 6 below gives 6 > 4 and warns, while 5 below gives 5 > 5 and does not.
    warnings.emplace_back(
        MostPointsBelowBands{coverage_.belowBands(), read.points, coverage_.lowest()});
  }
  // This excludes the warning above, which needs some point within the bands; a spectrum with no
  // points at all gets this one.
  if (coverage_.withinBands() == 0)
    warnings.emplace_back(NoPointInBands{coverage_.lowest(), coverage_.highest()});
  return warnings;
}

}  // namespace kelmor
