// Prints both band plans, one band a line: plan name (octave or one-third-octave), centre,
// lower edge and upper edge in Hz, each as %.17g, so that a script can compare its own numbers
// with the program's exactly (the plot test does, for kelmor-plot).
#include <cstdio>

#include "bands/band_plan.h"

namespace {

void print(const char* name, kelmor::OutputFormat format) {
  const kelmor::BandPlan plan = kelmor::makeBandPlan(format);
  for (int band = 0; band < plan.count; ++band) {
    const auto i = static_cast<std::size_t>(band);
    std::printf("%s %.17g %.17g %.17g\n", name, plan.centres[i], plan.lowerEdges[i],
                plan.upperEdges[i]);
  }
}

}  // namespace

int main() {
  print("octave", kelmor::OutputFormat::Octave);
  print("one-third-octave", kelmor::OutputFormat::OneThirdOctave);
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
