// The spacing check: the medians of the first and the last eight spacings, compared. Each row is
// fed in the reader's batches and one point at a time: the answer must not depend on where the
// batches end.
#include "checks/line_spacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "spectrum/reader.h"

namespace kelmor {
namespace {

struct SpacingCase {
  const char* name;
  std::vector<double> frequencies;
  std::optional<UnevenSpacing> uneven;
};

void PrintTo(const SpacingCase& c, std::ostream* os) {
  *os << c.name;
}

std::optional<UnevenSpacing> checkInBatches(const std::vector<double>& frequencies,
                                            std::size_t batch) {
  std::vector<SpectrumPoint> points;
  for (const double f : frequencies)
    points.push_back({f, 1.0});
  LineSpacing spacing;
  for (std::size_t at = 0; at < points.size(); at += batch) {
    const std::size_t size = std::min(batch, points.size() - at);
    spacing.take(std::span<const SpectrumPoint>(points.data() + at, size));
  }
  return spacing.unevenSpacing();
}

class SpacingTest : public testing::TestWithParam<SpacingCase> {};

TEST_P(SpacingTest, Medians) {
  const SpacingCase& c = GetParam();
  for (const std::size_t batch : {kPointBatch, std::size_t{1}, std::size_t{5}}) {
    const std::optional<UnevenSpacing> got = checkInBatches(c.frequencies, batch);
    ASSERT_EQ(got.has_value(), c.uneven.has_value()) << "batch " << batch;
    if (got) {
      EXPECT_EQ(got->start, c.uneven->start) << "batch " << batch;
      EXPECT_EQ(got->end, c.uneven->end) << "batch " << batch;
    }
  }
}

// first, first + step, ... (count of them).
std::vector<double> grid(double first, double step, std::size_t count) {
  std::vector<double> f;
  for (std::size_t i = 0; i < count; ++i)
    f.push_back(first + step * static_cast<double>(i));
  return f;
}

std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<double> doubling(int count) {  // 1, 2, 4, ... Hz
  std::vector<double> f;
  for (int i = 0; i < count; ++i)
    f.push_back(std::ldexp(1.0, i));
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SpacingTest,
    testing::Values(
        SpacingCase{"EvenGrid", grid(0, 1, 200), std::nullopt},
        SpacingCase{"EvenFalling", grid(199, -1, 200), std::nullopt},
        SpacingCase{"DoublingGrid", doubling(17), UnevenSpacing{8, 2048}},
        SpacingCase{"SixteenPointsAreTooFew", doubling(16), std::nullopt},
        SpacingCase{"RatioOfExactlyFour", joined(grid(0, 1, 9), grid(12, 4, 8)), std::nullopt},
        SpacingCase{"RatioAboveFour", joined(grid(0, 1, 9), grid(12.5, 4.5, 8)),
                    UnevenSpacing{1, 4.5}},
        // The end spacing differs only in the second batch of the reader.
        SpacingCase{"EndInTheSecondBatch", joined(grid(0, 1, kPointBatch), grid(5000, 10, 20)),
                    UnevenSpacing{1, 10}},
        // The last window straddles the first batch's end: three points after it.
        SpacingCase{
            "LastWindowAcrossBatches",
            joined(grid(0, 1, kPointBatch - 6), joined(grid(5000, 10, 6), grid(6000, 10, 3))),
            UnevenSpacing{1, 10}},
        // A repeated frequency among the first nine: not strictly increasing, no judgement.
        SpacingCase{"RepeatAtTheStart", joined({0, 1, 1}, grid(2, 10, 40)), std::nullopt},
        // The same where the spacings would otherwise differ by ten.
        SpacingCase{"RepeatAmongTheFirstNine",
                    joined({0, 1, 1, 2, 3, 4, 5, 6, 7}, grid(17, 10, 40)), std::nullopt},
        SpacingCase{"IncreasingThenFalling", joined(doubling(10), grid(900, -100, 9)),
                    std::nullopt},
        SpacingCase{"NotFinite",
                    joined({0, 1, std::numeric_limits<double>::infinity()}, grid(3, 10, 40)),
                    std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelmor
