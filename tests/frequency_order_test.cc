// Turns of the frequency order, counted across batches.
#include "checks/frequency_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kelmor {
namespace {

struct OrderCase {
  const char* name;
  std::vector<double> frequencies;
  std::uint64_t turns;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class FrequencyOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(FrequencyOrderTest, Turns) {
  std::vector<SpectrumPoint> points;
  for (const double f : GetParam().frequencies)
    points.push_back({f, 1.0});
  for (const std::size_t batch : {points.size() + 1, std::size_t{1}, std::size_t{2}}) {
    FrequencyOrder order;
    for (std::size_t at = 0; at < points.size(); at += batch)
      order.take(std::span(points).subspan(at, std::min(batch, points.size() - at)));
    EXPECT_EQ(order.turns(), GetParam().turns) << "batch " << batch;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, FrequencyOrderTest,
    testing::Values(OrderCase{"Rising", {0, 1, 2, 3}, 0}, OrderCase{"Falling", {3, 2, 1, 0}, 0},
                    // Equal frequencies are no step: the turn is counted against the last move.
                    OrderCase{"RepeatsAreNoStep", {1, 2, 2, 2, 3, 3, 1}, 1},
                    // Two exports pasted: down at the seam, up after it.
                    OrderCase{"TwoPasted", {1, 2, 3, 1, 2, 3}, 2},
                    // FFT order: 0 up to the top, then the negative half rising.
                    OrderCase{"FftOrder", {0, 1, 2, 3, -4, -3, -2, -1}, 2},
                    OrderCase{"Zigzag", {1, 5, 2, 6, 3, 7}, 4},
                    OrderCase{
                        "NanIsNoStep", {1, 2, std::numeric_limits<double>::quiet_NaN(), 3, 4}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelmor
