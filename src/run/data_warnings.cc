/*
 * Builds the warnings about the data and turns each into its console text. findDataWarnings checks
 * a fixed series of conditions on the reading result, the per-line checks, the file name and the
 * band levels, and appends one variant value with its figures for each condition that holds, so
 * the order of the checks is the order of printing. warningText picks the text for a value by
 * visiting the variant with one lambda per alternative, so each alternative needs its own lambda.
 */
#include "run/data_warnings.h"

#include "spectrum/unit_words.h"
#include "text/number_format.h"
#include "text/shown_text.h"

namespace kelmor {
namespace {

// Combines several lambdas into one visitor that has each of their call operators; the deduction
// guide below lets it be built straight from the lambdas.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// A frequency with two decimals, the rounding the header gives for frequencies.
std::string hertz(double frequency) {
  return std::string(formatFixed(frequency, 0, 2).view());
}

// As a band level of the report, without its leading spaces.
std::string level(double value) {
  // Used for the line spacings of UnevenLines, which can be far below 0.01 Hz and would show as
  // zero with two decimals.
  return std::string(formatScientific(value, 0, 4).view());
}

}  // namespace

std::vector<DataWarning> findDataWarnings(const SpectrumReadResult& read, const LineChecks& lines,
                                          const BandPlan& plan, const BandLevels& levels,
                                          std::string_view inputName) {
  std::vector<DataWarning> warnings;
  // The point count is read.points, so the warning reports how many points were taken before the
  // stop.
  if (read.stop)
    warnings.emplace_back(ReadingStopped{read.stop->line, read.stop->token, read.points});
  // Only odd counts of 3 or more: even counts pair up within each line, and with 3 numbers per
  // line the second pair takes its amplitude from the next line.
  if (read.numbersPerLine >= 3 && read.numbersPerLine % 2 == 1) {
    warnings.emplace_back(OddColumnCount{read.numbersPerLine});
  }
  // A unit word in the header takes precedence; the file name is only checked when the header
  // names none, so at most one of the two warnings is given.
  if (read.headerUnitWord) {
    warnings.emplace_back(HeaderNamesUnit{*read.headerUnitWord});
  } else if (nameSaysDensity(inputName)) {
    warnings.emplace_back(NameSaysDensity{shownText(ownName(inputName))});
  }
  if (lines.negativeFrequencies() > 0) {
    warnings.emplace_back(NegativeFrequencies{lines.negativeFrequencies(), read.points});
  }
  if (lines.negativeAmplitudes() > 0) {
    warnings.emplace_back(NegativeAmplitudes{lines.negativeAmplitudes(), read.points});
  }
  if (const std::optional<UnevenSpacing> uneven = lines.unevenSpacing()) {
    warnings.emplace_back(UnevenLines{uneven->start, uneven->end});
  }
  // The plan.count > 0 test comes first because `last` is count - 1, which would wrap around for
  // an empty plan.
  if (levels.pointsInBands == 0 && plan.count > 0) {
    const auto last = static_cast<std::size_t>(plan.count) - 1;
    warnings.emplace_back(NoPointInBands{plan.lowerEdges[0], plan.upperEdges[last]});
  }
  return warnings;
}

// Each text begins with two newlines, so it stands apart from the output printed before it.
std::string warningText(const DataWarning& warning) {
  return std::visit(
      Overloaded{
          [](const ReadingStopped& w) {
            return "\n\n Warning: reading stopped at line " + std::to_string(w.line) +
                   ", where \"" + w.token +
                   "\" is not a number. \n Points used: " + std::to_string(w.pointsUsed) + " \n";
          },
          [](const OddColumnCount& w) {
            return "\n\n Warning: every data line holds " + std::to_string(w.numbersPerLine) +
                   " numbers; they are read two at a time, across lines. \n";
          },
          [](const HeaderNamesUnit& w) {
            return "\n\n Warning: the header names \"" + w.word +
                   "\"; the numbers are read as frequency (Hz) and amplitude (EU). \n";
          },
          [](const NameSaysDensity& w) {
            return "\n\n Warning: the file name \"" + w.name +
                   "\" says it holds a density; the numbers are read as frequency (Hz) and "
                   "amplitude (EU). \n";
          },
          [](const NegativeFrequencies& w) {
            return "\n\n Warning: " + std::to_string(w.count) + " of " + std::to_string(w.points) +
                   " frequencies are below zero and add to no band; are the numbers frequency "
                   "and amplitude pairs? \n";
          },
          [](const NegativeAmplitudes& w) {
            return "\n\n Warning: " + std::to_string(w.count) + " of " + std::to_string(w.points) +
                   " amplitudes are below zero; an amplitude spectrum has none (levels in "
                   "decibels are not amplitudes). \n";
          },
          [](const UnevenLines& w) {
            return "\n\n Warning: the lines lie " + level(w.start) + " Hz apart at the start and " +
                   level(w.end) +
                   " Hz apart at the end; a spectrum of constant bandwidth has evenly spaced "
                   "lines. \n";
          },
          [](const NoPointInBands& w) {
            return "\n\n Warning: no point lies within the bands, " + hertz(w.lowest) + " Hz to " +
                   hertz(w.highest) + " Hz. \n";
          },
      },
      warning);
}

}  // namespace kelmor
