/*
 * Turns each kind of data warning into its printed text, with std::visit over one lambda per
 * alternative of DataWarning. Every text opens with a blank line and ends with a space and a line
 * feed. Frequencies use the report's fixed format with two decimals, and spacings use its
 * scientific format with four, each with width 0 where the report pads to 10 and 12.
 */
#include "checks/data_warnings.h"

#include "text/number_format.h"

namespace kelmor {
namespace {

// Merges the lambdas into one callable whose operator() overloads are theirs, so std::visit picks
// the one taking the held alternative.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Lets Overloaded{...} deduce its base types from the lambdas given.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::string hertz(double frequency) {
  return std::string(formatFixed(frequency, 0, 2).view());
}

// As a band level of the report, without its leading spaces.
std::string level(double value) {
  return std::string(formatScientific(value, 0, 4).view());
}

}  // namespace

std::string warningText(const DataWarning& warning) {
  // An alternative with no matching lambda fails to compile, so each new warning kind needs its
  // text here. Every lambda returns std::string, because a string literal plus a std::string
  // yields one.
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
          [](const FrequenciesTurnBack& w) {
            return "\n\n Warning: the frequencies turn back " + std::to_string(w.turns) +
                   " times; are the numbers frequency and amplitude pairs? \n";
          },
          [](const UnevenLines& w) {
            // Spacings are shown like levels, in scientific notation, since they can range over
            // many decades, for example 1.2800e-02.
            return "\n\n Warning: the lines lie " + level(w.start) + " Hz apart at the start and " +
                   level(w.end) +
                   " Hz apart at the end; a spectrum of constant bandwidth has evenly spaced "
                   "lines. \n";
          },
          [](const MostPointsBelowBands& w) {
            return "\n\n Warning: " + std::to_string(w.count) + " of " + std::to_string(w.points) +
                   " points lie below the lowest band, which starts at " + hertz(w.lowest) +
                   " Hz. \n";
          },
          [](const NoPointInBands& w) {
            return "\n\n Warning: no point lies within the bands, " + hertz(w.lowest) + " Hz to " +
                   hertz(w.highest) + " Hz. \n";
          },
      },
      warning);
}

}  // namespace kelmor
