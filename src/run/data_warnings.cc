#include "run/data_warnings.h"

#include "bands/number_format.h"

namespace kelmor {
namespace {

template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::string hertz(double frequency) {
  return std::string(formatFixed(frequency, 0, 2).view());
}

}  // namespace

std::vector<DataWarning> findDataWarnings(const SpectrumReadResult& read, const BandPlan& plan,
                                          const BandLevels& levels) {
  std::vector<DataWarning> warnings;
  if (read.stop) {
    warnings.emplace_back(
        ReadingStopped{read.stop->line, read.stop->token, read.spectrum.points.size()});
  }
  if (read.numbersPerLine >= 3 && read.numbersPerLine % 2 == 1) {
    warnings.emplace_back(OddColumnCount{read.numbersPerLine});
  }
  if (levels.pointsInBands == 0 && plan.count > 0) {
    const auto last = static_cast<std::size_t>(plan.count) - 1;
    warnings.emplace_back(NoPointInBands{plan.lowerEdges[0], plan.upperEdges[last]});
  }
  return warnings;
}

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
          [](const NoPointInBands& w) {
            return "\n\n Warning: no point lies within the bands, " + hertz(w.lowest) + " Hz to " +
                   hertz(w.highest) + " Hz. \n";
          },
      },
      warning);
}

}  // namespace kelmor
