// A spectrum written as dB levels (as other programs save it) and converted back gives the
// report of the spectrum itself, also as a two-sided FFT and as a whole FFT stored from 0 to fs.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bands/band_levels.h"
#include "bands/band_plan.h"
#include "bands/report.h"
#include "prep_test_support.h"
#include "test_support.h"

namespace kelmor::prep {
namespace {

constexpr double kReference = 2e-5;
constexpr double kStep = 0.1;        // Hz: a step that binary fractions do not hold exactly
constexpr std::size_t kHalf = 4000;  // lines 0 to kHalf (fs / 2 = 400 Hz)

std::string reportOf(const InputSpectrum& spectrum) {
  const BandPlan plan = makeBandPlan(OutputFormat::OneThirdOctave);
  std::string report;
  writeBandReport(report, plan, accumulateBandLevels(plan, spectrum));
  return report;
}

InputSpectrum parse(const std::string& text) {
  InputSpectrum spectrum;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    SpectrumPoint point{};
    p = std::from_chars(p, end, point.frequency).ptr + 1;
    p = std::from_chars(p, end, point.amplitude).ptr + 1;
    spectrum.points.push_back(point);
  }
  return spectrum;
}

// The level as another program writes it: dB re kReference with 17 digits, read back.
double savedLevel(double amplitude) {
  std::array<char, 40> text{};
  const int length =
      std::snprintf(text.data(), text.size(), "%.17g", 20 * std::log10(amplitude / kReference));
  double level = 0;
  std::from_chars(text.data(), text.data() + length, level);
  return level;
}

// Random RMS amplitudes at 0, kStep, ... kHalf * kStep, some of them zero (-inf dB).
InputSpectrum randomSpectrum() {
  std::mt19937_64 random(25);
  std::uniform_real_distribution<double> amplitude(0.0, 3.0);
  InputSpectrum spectrum;
  for (std::size_t k = 0; k <= kHalf; ++k) {
    spectrum.points.push_back(
        {static_cast<double>(k) * kStep, k % 97 == 5 ? 0.0 : amplitude(random)});
  }
  return spectrum;
}

std::string converted(const ConvertOptions& options, const std::vector<DataLine>& lines) {
  const test::Run run = test::convert(options, lines);
  EXPECT_EQ(run.status, Converter::Status::kOk) << (run.error ? run.error->message : "");
  return run.output;
}

TEST(RoundTrip, LevelsInDecibelsGiveTheSameReport) {
  const InputSpectrum original = randomSpectrum();
  const std::string expected = reportOf(original);
  ConvertOptions options;
  options.dbReference = kReference;

  // One-sided, as it is.
  std::vector<DataLine> oneSided;
  for (const SpectrumPoint& point : original.points) {
    oneSided.push_back({static_cast<std::int64_t>(oneSided.size()) + 1, point.frequency,
                        savedLevel(point.amplitude)});
  }
  EXPECT_EQ(reportOf(parse(converted(options, oneSided))), expected);

  // Two-sided in FFT order (0, +f..., -fs/2, ...-f), each half with half the power; the line at
  // -fs/2 has no partner and carries all of its power.
  std::vector<DataLine> twoSided;
  auto add = [](std::vector<DataLine>& lines, double frequency, double amplitude) {
    lines.push_back(
        {static_cast<std::int64_t>(lines.size()) + 1, frequency, savedLevel(amplitude)});
  };
  const auto& points = original.points;
  for (std::size_t k = 0; k < kHalf; ++k) {
    add(twoSided, points[k].frequency,
        k == 0 ? points[k].amplitude : points[k].amplitude / std::sqrt(2.0));
  }
  add(twoSided, -points[kHalf].frequency, points[kHalf].amplitude);
  for (std::size_t k = kHalf - 1; k > 0; --k) {
    add(twoSided, -points[k].frequency, points[k].amplitude / std::sqrt(2.0));
  }
  options.folding = Folding::kTwoSided;
  EXPECT_EQ(reportOf(parse(converted(options, twoSided))), expected);

  // A whole FFT stored from 0 to fs, the line at fs included (it is dropped).
  std::vector<DataLine> whole;
  for (std::size_t k = 0; k <= 2 * kHalf; ++k) {
    const std::size_t mirror = k <= kHalf ? k : 2 * kHalf - k;
    const double amplitude = points[mirror].amplitude;
    const bool single = mirror == 0 || mirror == kHalf;
    add(whole, static_cast<double>(k) * kStep, single ? amplitude : amplitude / std::sqrt(2.0));
  }
  options.folding = Folding::kNyquist;
  options.nyquist = static_cast<double>(kHalf) * kStep;
  EXPECT_EQ(reportOf(parse(converted(options, whole))), expected);
}

}  // namespace
}  // namespace kelmor::prep
