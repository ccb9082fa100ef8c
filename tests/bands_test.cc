#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "bands/band_levels.h"
#include "bands/band_plan.h"
#include "bands/report.h"
#include "test_support.h"
#include "text/number_format.h"

namespace kelmor {
namespace {

InputSpectrum spectrumOf(std::initializer_list<SpectrumPoint> points) {
  return {points};
}

std::string report(OutputFormat format, const InputSpectrum& spectrum) {
  const BandPlan plan = makeBandPlan(format);
  std::string out;
  writeBandReport(out, plan, accumulateBandLevels(plan, spectrum));
  return out;
}

using test::reportRecord;

TEST(BandPlan, Sizes) {
  EXPECT_EQ(makeBandPlan(OutputFormat::Octave).count, 14);
  EXPECT_EQ(makeBandPlan(OutputFormat::OneThirdOctave).count, 44);
  // The edge ratios: 2^0.5 and 2 to the double nearest 1/6.
  EXPECT_EQ(makeBandPlan(OutputFormat::Octave).upperEdges[13], 16000 * 1.4142135623730951);
  EXPECT_EQ(makeBandPlan(OutputFormat::OneThirdOctave).upperEdges[43], 20000 * 1.122462048309373);
}

struct EdgeRow {
  OutputFormat format;
  int band;
  double centre;
  double lower;
  double upper;
};

void PrintTo(const EdgeRow& r, std::ostream* os) {
  *os << r.centre << " Hz";
}

class EdgeTest : public testing::TestWithParam<EdgeRow> {};

TEST_P(EdgeTest, TellingRows) {
  const EdgeRow& row = GetParam();
  const BandPlan plan = makeBandPlan(row.format);
  const auto i = static_cast<std::size_t>(row.band);
  EXPECT_EQ(plan.centres[i], row.centre);
  EXPECT_NEAR(plan.lowerEdges[i], row.lower, 5e-7);
  EXPECT_NEAR(plan.upperEdges[i], row.upper, 5e-7);
}

constexpr auto kOct = OutputFormat::Octave;
constexpr auto kThird = OutputFormat::OneThirdOctave;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Edges, EdgeTest,
                         testing::Values(EdgeRow{kOct, 0, 2, 1.414214, 2.828427},
                                         EdgeRow{kOct, 3, 16, 11.313708, 22.273864},
                                         EdgeRow{kOct, 5, 63, 44.547727, 88.388348},
                                         EdgeRow{kOct, 13, 16000, 11313.708499, 22627.416998},
                                         EdgeRow{kThird, 0, 1, 0.890899, 1.113623},
                                         EdgeRow{kThird, 1, 1.25, 1.113623, 1.425438},
                                         EdgeRow{kThird, 5, 3.15, 2.806331, 3.563595},
                                         EdgeRow{kThird, 43, 20000, 17817.974363, 22449.240966}));

// The binary search must agree with testing every band, also on and next to every edge.
TEST(BandLevels, FindBandMatchesTestingEveryBand) {
  for (const OutputFormat format : {kOct, kThird}) {
    const BandPlan plan = makeBandPlan(format);
    auto linear = [&](double f) {
      for (int i = 0; i < plan.count; ++i) {
        const auto b = static_cast<std::size_t>(i);
        if (plan.lowerEdges[b] <= f && f < plan.upperEdges[b]) return i;
      }
      return -1;
    };
    for (int i = 0; i < plan.count; ++i) {
      for (const double edge : {plan.lowerEdges[static_cast<std::size_t>(i)],
                                plan.upperEdges[static_cast<std::size_t>(i)]}) {
        for (const double f : {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 1e9)}) {
          EXPECT_EQ(findBand(plan, f), linear(f)) << f;
        }
      }
    }
    for (const double f : {0.0, -1.0, 1e9, std::nan(""), kInfinity, -kInfinity}) {
      EXPECT_EQ(findBand(plan, f), -1) << f;
    }
  }
}

TEST(BandLevels, EdgeBelongsToTheBandAbove) {
  const BandPlan plan = makeBandPlan(kOct);
  EXPECT_EQ(findBand(plan, 22.28), 4);  // 31.5 Hz band
  EXPECT_EQ(findBand(plan, 22.27), 3);  // 16 Hz band
  EXPECT_EQ(findBand(plan, plan.lowerEdges[6]), 6);
}

TEST(BandLevels, SumsEnergyPerBand) {
  const BandPlan plan = makeBandPlan(kOct);
  // 3-4-5: two lines in the 125 Hz band; a DC line and a line beyond the plan count nowhere.
  const BandLevels levels = accumulateBandLevels(
      plan, spectrumOf({{0, 100}, {100, 3}, {150, -4}, {30000, 100}, {1000, 2}}));
  EXPECT_EQ(levels.values[6], 5.0);
  EXPECT_EQ(levels.values[9], 2.0);
  double total = 0;
  for (int i = 0; i < plan.count; ++i)
    total += levels.values[static_cast<std::size_t>(i)];
  EXPECT_EQ(total, 7.0);
}

TEST(Report, TwoLinesInThe125HzBand) {
  std::string expected;
  for (const char* centre : {"2.00", "4.00", "8.00", "16.00", "31.50", "63.00"})
    expected += reportRecord(centre, "0.0000e+000");
  expected += reportRecord("125.00", "1.4142e+000");
  EXPECT_EQ(report(kOct, spectrumOf({{100, 1}, {150, 1}})), expected);
}

// One line above the last band writes every band: the whole centre column, against the nominal
// centres.
TEST(Report, EveryCentreOfEachPlan) {
  const std::vector<std::pair<OutputFormat, std::vector<std::string>>> plans = {
      {kOct,
       {"2.00", "4.00", "8.00", "16.00", "31.50", "63.00", "125.00", "250.00", "500.00", "1000.00",
        "2000.00", "4000.00", "8000.00", "16000.00"}},
      {kThird,
       {"1.00",     "1.25",     "1.60",     "2.00",    "2.50",    "3.15",    "4.00",    "5.00",
        "6.30",     "8.00",     "10.00",    "12.50",   "16.00",   "20.00",   "25.00",   "31.50",
        "40.00",    "50.00",    "63.00",    "80.00",   "100.00",  "125.00",  "160.00",  "200.00",
        "250.00",   "315.00",   "400.00",   "500.00",  "630.00",  "800.00",  "1000.00", "1250.00",
        "1600.00",  "2000.00",  "2500.00",  "3150.00", "4000.00", "5000.00", "6300.00", "8000.00",
        "10000.00", "12500.00", "16000.00", "20000.00"}}};
  for (const auto& [format, centres] : plans) {
    std::string expected;
    for (const std::string& c : centres)
      expected += reportRecord(c, "0.0000e+000");
    EXPECT_EQ(report(format, spectrumOf({{30000, 1}})), expected);
  }
}

struct RangeRow {
  const char* name;
  OutputFormat format;
  InputSpectrum spectrum;
  int bands;
};

void PrintTo(const RangeRow& c, std::ostream* os) {
  *os << c.name;
}

class RangeTest : public testing::TestWithParam<RangeRow> {};

// `count` lines falling from `first` Hz by `step`.
InputSpectrum falling(double first, double step, int count) {
  InputSpectrum spectrum;
  for (int i = 0; i < count; ++i)
    spectrum.points.push_back({first - step * i, 1.0});
  return spectrum;
}

TEST_P(RangeTest, ReportedBands) {
  const RangeRow& row = GetParam();
  const BandPlan plan = makeBandPlan(row.format);
  EXPECT_EQ(reportedBandCount(plan, accumulateBandLevels(plan, row.spectrum).highestFrequency),
            row.bands);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RangeTest,
    testing::Values(
        RangeRow{"Empty", kOct, {}, 0}, RangeRow{"BelowThePlan", kOct, spectrumOf({{1, 1}}), 0},
        RangeRow{"LastPointAbovePlanWritesAll", kOct, spectrumOf({{100, 1}, {30000, 1}}), 14},
        RangeRow{"LastPointOnALowerEdge", kOct, spectrumOf({{31.5 / std::sqrt(2.0), 1}}), 5},
        RangeRow{"ThirdOctaveHalfTo30Hz", kThird, spectrumOf({{0.5, 1}, {10, 1}, {30, 1}}), 16},
        // Decreasing order: the range follows the highest frequency, not the last one read.
        RangeRow{"DecreasingOrder", kOct, spectrumOf({{1000, 1}, {100, 1}, {0, 1}}), 10},
        RangeRow{"ShuffledOrder", kOct, spectrumOf({{100, 1}, {1000, 1}, {10, 1}}), 10},
        // The highest in the first of two batches, the second all below 4000 Hz.
        RangeRow{"FallingAcrossBatches", kOct, falling(20000, 4, 5000), 14}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Report, InfiniteLevel) {
  EXPECT_EQ(report(kOct, spectrumOf({{2, kInfinity}})), reportRecord("2.00", "inf"));
}

// Squares beyond the double range: the 2 Hz octave band holds `lines`; the 4 Hz band beside it
// holds ordinary lines and must keep the plain sum bit for bit (rescaling them by their largest
// amplitude too would print 3.1416e+000 instead of 3.1417e+000).
struct SquaresRow {
  const char* name;
  std::vector<double> lines;
  double level;
  bool exact = true;  // the level bit for bit, else within four units in the last place
};

void PrintTo(const SquaresRow& r, std::ostream* os) {
  *os << r.name;
}

class SquaresTest : public testing::TestWithParam<SquaresRow> {};

TEST_P(SquaresTest, BandLevel) {
  const SquaresRow& row = GetParam();
  InputSpectrum spectrum;
  for (const double a : row.lines)
    spectrum.points.push_back({2.0, a});
  constexpr double kNeighbour[] = {1.8236688325297963, 2.5581627609984885};
  for (const double a : kNeighbour)
    spectrum.points.push_back({4.0, a});
  const BandLevels levels = accumulateBandLevels(makeBandPlan(kOct), spectrum);
  if (std::isnan(row.level)) {
    EXPECT_TRUE(std::isnan(levels.values[0])) << levels.values[0];
  } else {
    if (row.exact) {
      EXPECT_EQ(levels.values[0], row.level);
    } else {
      EXPECT_DOUBLE_EQ(levels.values[0], row.level);
    }
  }
  EXPECT_EQ(levels.values[1],
            std::sqrt(kNeighbour[0] * kNeighbour[0] + kNeighbour[1] * kNeighbour[1]));
  EXPECT_EQ(formatScientific(levels.values[1], 0, 4).view(), "3.1417e+000");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SquaresTest,
    testing::Values(
        SquaresRow{"Overflow", {1e200}, 1e200},
        // The largest amplitude is taken by its magnitude.
        SquaresRow{"NegativeOverflow", {-1e200}, 1e200},
        // 3e200 and 4e200 are not exact in binary: near 5e200.
        SquaresRow{"OverflowOfTwo", {3e200, -4e200}, 5e200, false},
        SquaresRow{"LargestDouble", {1.7976931348623157e308, 1.0}, 1.7976931348623157e308},
        SquaresRow{"Underflow", {1e-170}, 1e-170},
        SquaresRow{"UnderflowOfTwo", {3e-170, 4e-170}, 5e-170},
        SquaresRow{"SubnormalSquares", {1e-160}, 1e-160},
        SquaresRow{"SmallestSubnormal",
                   {std::numeric_limits<double>::denorm_min()},
                   std::numeric_limits<double>::denorm_min()},
        // The square of the amplitude's magnitude underflows.
        SquaresRow{"NegativeUnderflow", {-1e-200}, 1e-200},
        // The level the plain sum gives at an ordinary scale, times 2^1022.
        SquaresRow{"TwoNearTheLargestDouble",
                   {std::ldexp(1.8236688325297963, 1022), std::ldexp(2.5581627609984885, 1022)},
                   std::ldexp(std::sqrt(1.8236688325297963 * 1.8236688325297963 +
                                        2.5581627609984885 * 2.5581627609984885),
                              1022)},
        SquaresRow{"InfiniteAmplitude", {1e200, kInfinity}, kInfinity},
        SquaresRow{"NotANumber", {1e200, std::nan("")}, std::nan("")},
        SquaresRow{"Zeros", {0.0, -0.0}, 0.0}, SquaresRow{"Ordinary", {3.0, 4.0}, 5.0}),
    [](const auto& row) { return std::string(row.param.name); });

// Beyond the double range the level is that of an unlimited exponent range: an ordinary band's
// amplitudes times 2^700 or 2^-700 give its level times the same factor, bit for bit.
TEST(BandLevels, LevelsScaleExactlyWithPowersOfTwo) {
  const BandPlan plan = makeBandPlan(kOct);
  const std::vector<std::vector<double>> bands = {
      {3.0, 4.0}, {1.8236688325297963, 2.5581627609984885}, {0.1, 0.2, 0.3}, {1e-3, 7.5, 2.25}};
  for (const std::vector<double>& amplitudes : bands) {
    for (const int exponent : {700, -700}) {
      InputSpectrum plain;
      InputSpectrum scaled;
      for (const double a : amplitudes) {
        plain.points.push_back({100.0, a});
        scaled.points.push_back({100.0, std::ldexp(a, exponent)});
      }
      EXPECT_EQ(accumulateBandLevels(plan, scaled).values[6],
                std::ldexp(accumulateBandLevels(plan, plain).values[6], exponent))
          << amplitudes[0] << " times 2^" << exponent;
    }
  }
}

}  // namespace
}  // namespace kelmor
