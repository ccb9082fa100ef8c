// Points below zero, counted across batches.
#include "checks/negative_values.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "bands/band_plan.h"
#include "checks/data_checks.h"
#include "spectrum/reader.h"
#include "string_source.h"

namespace kelmor {
namespace {

// Two batches go to one counter. Frequencies below zero are -10 and -1e-300; amplitudes below zero
// are -1 and -infinity. Both counts come to 2 only if take adds to the totals of earlier calls,
// and if a value as small as -1e-300 still counts.
TEST(NegativeValues, CountedAcrossBatchesAsStored) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<SpectrumPoint> first = {{-10, 1}, {-0.0, -0.0}, {nan, nan}, {5, -1}};
  const std::vector<SpectrumPoint> second = {{-1e-300, 2},
                                             {7, -std::numeric_limits<double>::infinity()}};
  NegativeValues negatives;
  negatives.take(first);
  negatives.take(second);
  // -0 is not below zero and NaN is not counted.
  EXPECT_EQ(negatives.frequencies(), 2u);
  EXPECT_EQ(negatives.amplitudes(), 2u);
}

// As a run feeds them: through the reader, whose second batch holds none below zero.
TEST(NegativeValues, OnlyInTheFirstOfTheReadersBatches) {
  // The first two lines hold the only values below zero: one frequency and one amplitude. The
  // kPointBatch lines that follow make the 4098 points named in both warnings, so the reader's
  // second batch holds nothing below zero.
  std::string text = "-5 1\n100 -1\n";
  for (std::size_t i = 0; i < kPointBatch; ++i)
    text += "200 1\n";
  StringSource source(text);
  const BandPlan plan = makeBandPlan(OutputFormat::Octave);
  DataChecks checks(plan, "in.txt");
  // The one DataChecks object is passed in both check positions. Its warnings for this read must
  // still report the count from the first batch after the second batch has been taken.
  const SpectrumReadResult read = readSpectrum(source, 0, AmplitudeFormat::Rms, checks, checks);
  std::vector<std::string> texts;
  for (const DataWarning& warning : checks.warnings(read))
    texts.push_back(warningText(warning));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "\n\n Warning: 1 of 4098 frequencies are below zero and add to no band; "
                       "are the numbers frequency and amplitude pairs? \n",
                       "\n\n Warning: 1 of 4098 amplitudes are below zero; an amplitude spectrum "
                       "has none (levels in decibels are not amplitudes). \n"}));
}

}  // namespace
}  // namespace kelmor
