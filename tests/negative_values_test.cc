// Points below zero, counted across batches.
#include "checks/negative_values.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kelmor {
namespace {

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

}  // namespace
}  // namespace kelmor
