#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bands/band_levels.h"
#include "bands/band_plan.h"
#include "prep/decimal_step.h"
#include "prep/grid.h"
#include "prep_test_support.h"
#include "test_support.h"

namespace kelmor::prep {
namespace {

using test::convert;
using test::numbered;

struct MultipleRow {
  const char* step;
  std::uint64_t k;
  const char* text;
};

TEST(DecimalStep, ExactMultiples) {
  const std::vector<MultipleRow> rows = {
      {"0.01", 2020, "20.2"},  // the double product is 20.200000000000003
      {"0.1", 3, "0.3"},
      {"2.5e-1", 3, "0.75"},
      {"1e3", 7, "7000"},
      {"0.001", 1000, "1"},
      {"+12.50", 2, "25"},
      {".5", 1, "0.5"},
      {"5.", 2, "10"},
      {"0.01", 0, "0"},
      {"0.01", 7, "0.07"},
      {"0.01", 123456789012, "1234567890.12"},
      {"9", 9007199254740992, "81064793292668928"},
  };
  for (const MultipleRow& row : rows) {
    const auto step = DecimalStep::parse(row.step);
    ASSERT_TRUE(step) << row.step;
    EXPECT_EQ(step->multiple(row.k), row.text) << row.step << " x " << row.k;
  }
  EXPECT_EQ(DecimalStep::parse("0.01")->value(), 0.01);
  EXPECT_EQ(DecimalStep::parse("2.5e-1")->value(), 0.25);
}

TEST(DecimalStep, NotAStep) {
  for (const char* text :
       {"", "0", "0.000", "-1", ".", "1e", "e5", "1.2.3", "1,5", "inf", "1e2000"}) {
    EXPECT_FALSE(DecimalStep::parse(text)) << text;
  }
}

// Grid points that land on the first or last frequency belong to the grid, compared as the
// doubles they read back as.
TEST(GridRange, EndsAsTheWrittenFrequenciesReadBack) {
  const auto step = *DecimalStep::parse("0.1");
  const auto range = std::get<GridRange>(gridRange(step, 20.2, 20.5));
  EXPECT_EQ(step.multiple(range.first), "20.2");
  EXPECT_EQ(step.multiple(range.last), "20.5");
  const auto inner = std::get<GridRange>(gridRange(step, 20.21, 20.49));
  EXPECT_EQ(step.multiple(inner.first), "20.3");
  EXPECT_EQ(step.multiple(inner.last), "20.4");
}

// The amplitude written for each grid point is the root of its cell's integral.
struct GridRow {
  const char* name;
  bool loglog;
  const char* step;
  std::vector<std::pair<double, double>> density;
  std::vector<std::pair<std::string, double>> cells;  // grid frequency, integral
};

std::vector<std::pair<std::string, double>> gridLines(const std::string& output) {
  std::vector<std::pair<std::string, double>> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t space = output.find(' ', start);
    const std::size_t end = output.find('\n', space);
    double amplitude = 0;
    std::from_chars(output.data() + space + 1, output.data() + end, amplitude);
    lines.emplace_back(output.substr(start, space - start), amplitude * amplitude);
    start = end + 1;
  }
  return lines;
}

TEST(Grid, CellIntegralsByHand) {
  const std::vector<GridRow> rows = {
      // d = f + 1; the end cells are half cells, cut at the data.
      {"linear", false, "1", {{1, 2}, {3, 4}}, {{"1", 1.125}, {"2", 3}, {"3", 1.875}}},
      // The first cell reaches down to 0.3 Hz, the last up to 2.6 Hz.
      {"ends off the grid", false, "1", {{0.3, 1}, {2.6, 1}}, {{"1", 1.2}, {"2", 1.1}}},
      // 3 x 0.1 is 0.30000000000000004 as doubles; the grid writes 0.3.
      {"decimal grid frequencies",
       false,
       "0.1",
       {{0.25, 1}, {0.75, 1}},
       {{"0.3", 0.1}, {"0.4", 0.1}, {"0.5", 0.1}, {"0.6", 0.1}, {"0.7", 0.1}}},
      // A triangle wave under cells that span two segments each.
      {"cells across segments",
       false,
       "2",
       {{0, 0}, {1, 1}, {2, 0}, {3, 1}},
       {{"0", 0.5}, {"2", 1}}},
      // d = f^2: (b^3 - a^3) / 3.
      {"log-log power law",
       true,
       "1",
       {{1, 1}, {4, 16}},
       {{"1", 2.375 / 3}, {"2", 12.25 / 3}, {"3", 27.25 / 3}, {"4", 21.125 / 3}}},
      // d = 1 / f: ln(b / a).
      {"log-log slope -1",
       true,
       "0.5",
       {{1, 1}, {2, 0.5}},
       {{"1", std::log(1.25)}, {"1.5", std::log(1.4)}, {"2", std::log(2 / 1.75)}}},
      // A zero density or frequency makes its segment linear.
      {"log-log through zero",
       true,
       "1",
       {{0, 0}, {2, 2}, {4, 0}},
       {{"0", 0.125}, {"1", 1}, {"2", 1.75}, {"3", 1}, {"4", 0.125}}},
  };
  for (const GridRow& row : rows) {
    ConvertOptions options;
    options.density = Density::kPsd;
    options.grid = DecimalStep::parse(row.step)->value();
    options.gridText = row.step;
    options.loglog = row.loglog;
    std::vector<std::pair<double, double>> pairs = row.density;
    const test::Run run = convert(options, numbered(pairs));
    ASSERT_EQ(run.status, Converter::Status::kOk) << row.name;
    const auto lines = gridLines(run.output);
    ASSERT_EQ(lines.size(), row.cells.size()) << row.name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].first, row.cells[i].first) << row.name;
      EXPECT_NEAR(lines[i].second, row.cells[i].second, 1e-14) << row.name << " " << i;
    }
  }
}

// A vibration test profile: PSD breakpoints in g^2/Hz, interpolated log-log.
struct Breakpoint {
  double f;
  double d;
};
const std::vector<Breakpoint> kProfile = {{20, 0.01}, {80, 0.04}, {350, 0.04}, {2000, 0.007}};

// The integral of the log-log interpolated profile over [a, b], in closed form per segment.
double profileIntegral(double a, double b) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < kProfile.size(); ++i) {
    const Breakpoint p0 = kProfile[i];
    const Breakpoint p1 = kProfile[i + 1];
    const double lo = std::max(a, p0.f);
    const double hi = std::min(b, p1.f);
    if (hi <= lo) continue;
    const double slope = std::log(p1.d / p0.d) / std::log(p1.f / p0.f);
    // d(f) = d0 (f / f0)^slope; at slope -1 the integral is a logarithm.
    if (std::fabs(slope + 1) < 1e-9) {
      sum += p0.d * p0.f * std::log(hi / lo);
    } else {
      sum += p0.d * p0.f / (slope + 1) *
             (std::pow(hi / p0.f, slope + 1) - std::pow(lo / p0.f, slope + 1));
    }
  }
  return sum;
}

TEST(Grid, BreakpointProfileKeepsItsTotalAndItsBands) {
  ConvertOptions options;
  options.density = Density::kPsd;
  options.grid = 0.01;
  options.gridText = "0.01";
  options.loglog = true;
  std::vector<std::pair<double, double>> pairs;
  pairs.reserve(kProfile.size());
  for (const Breakpoint& point : kProfile)
    pairs.emplace_back(point.f, point.d);
  const test::Run run = convert(options, numbered(pairs));
  ASSERT_EQ(run.status, Converter::Status::kOk);

  InputSpectrum spectrum;
  double total = 0;
  for (const auto& [frequency, power] : gridLines(run.output)) {
    double f = 0;
    std::from_chars(frequency.data(), frequency.data() + frequency.size(), f);
    spectrum.points.push_back({f, std::sqrt(power)});
    total += power;
  }
  EXPECT_EQ(spectrum.points.size(), 198001u);
  const double exact = profileIntegral(20, 2000);
  EXPECT_NEAR(total / exact, 1, 1e-9);
  EXPECT_NEAR(run.summary.totalRms * run.summary.totalRms / exact, 1, 1e-9);

  const BandPlan plan = makeBandPlan(OutputFormat::OneThirdOctave);
  const BandLevels levels = accumulateBandLevels(plan, spectrum);
  int bands = 0;
  for (std::size_t b = 0; b < static_cast<std::size_t>(plan.count); ++b) {
    const double integral = profileIntegral(plan.lowerEdges[b], plan.upperEdges[b]);
    if (integral == 0) continue;
    ++bands;
    EXPECT_NEAR(levels.values[b] * levels.values[b] / integral, 1, 0.005) << plan.centres[b];
  }
  EXPECT_EQ(bands, 21);  // 20 Hz to 2000 Hz
  EXPECT_EQ(run.summary.resolvedFrom, 20.0);
}

}  // namespace
}  // namespace kelmor::prep
