/*
 * Writes the report's band lines, one per band from the lowest up to the last band whose lower
 * edge does not exceed the highest frequency read. Each line holds a centre in fixed notation and
 * a level in scientific notation.
 */
#include "bands/report.h"

#include "text/number_format.h"

namespace kelmor {

int reportedBandCount(const BandPlan& plan, double highest) {
  int count = 0;
  // With no points the highest frequency is -infinity, and a NaN makes the comparison false, so in
  // both cases no band line is written.
  while (count < plan.count && plan.lowerEdges[static_cast<std::size_t>(count)] <= highest) {
    ++count;
  }
  return count;
}

void writeBandReport(std::string& out, const BandPlan& plan, const BandLevels& levels) {
  const int count = reportedBandCount(plan, levels.highestFrequency);
  for (int i = 0; i < count; ++i) {
    const auto band = static_cast<std::size_t>(i);
    out += "\n \t ";
    out += formatFixed(plan.centres[band], 10, 2).view();
    out += " \t ";
    out += formatScientific(levels.values[band], 12, 4).view();
  }
}

}  // namespace kelmor
