/*
 * Tests the prep Converter through test::convert, which runs a set of ConvertOptions over numbered
 * data lines and returns a status, the written text, any error and a summary. Small builders each
 * set one option on a copy and return it, so they nest, as in peak(scaled(0.5, "1/2", db(1))).
 * Parameterised suites check the output values worked by hand, the exact message and line of each
 * stop, and the summary lines. Further tests cover the bandwidth taken from even spacing, which
 * one-third-octave bands resolve, writing while lines arrive, a failed write, window noise
 * bandwidths and significant-digit text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "prep/convert.h"
#include "prep/figures.h"
#include "prep_test_support.h"

namespace kelmor::prep {
namespace {

using test::convert;
using test::numbered;
using Status = Converter::Status;

// Used as a level of -infinity dB, which converts to an amplitude of 0.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A density needs a bandwidth, and the error rows show where it can come from: --df, the spacing
// of the lines, or a grid.
ConvertOptions psd() {
  ConvertOptions options;
  options.density = Density::kPsd;
  return options;
}

// The options are taken by value and the changed copy is returned, so builders compose without
// changing their argument.
ConvertOptions withDf(ConvertOptions options, double df) {
  options.df = df;
  return options;
}

// The double is used for computing, and the text is what messages and summaries echo: a grid of
// "1.0" is reported as 1.0 Hz.
ConvertOptions withGrid(ConvertOptions options, double grid, std::string text) {
  options.grid = grid;
  options.gridText = std::move(text);
  return options;
}

ConvertOptions twoSided(ConvertOptions options = {}) {
  options.folding = Folding::kTwoSided;
  return options;
}

// A Nyquist of hz folds a whole FFT stored from 0 to fs = 2 x hz. Lines above hz merge with their
// mirror at fs - f, and the line at fs itself is dropped.
ConvertOptions nyquist(double hz, ConvertOptions options = {}) {
  options.folding = Folding::kNyquist;
  options.nyquist = hz;
  return options;
}

struct OutputRow {
  std::string name;
  ConvertOptions options;
  std::vector<DataLine> lines;
  std::string output;
};

void PrintTo(const OutputRow& row, std::ostream* os) {
  *os << row.name;
}

class Output : public testing::TestWithParam<OutputRow> {};

TEST_P(Output, AsComputedByHand) {
  const OutputRow& row = GetParam();
  const test::Run run = convert(row.options, row.lines);
  // The error message is streamed on failure, so an unexpected stop shows its reason.
  ASSERT_EQ(run.status, Status::kOk) << (run.error ? run.error->message : "");
  EXPECT_EQ(run.output, row.output);
}

ConvertOptions db(double reference, ConvertOptions options = {}) {
  options.dbReference = reference;
  return options;
}

// scaleText is what the summary quotes, as in "values multiplied by 1/2".
ConvertOptions scaled(double scale, std::string text, ConvertOptions options = {}) {
  options.scale = scale;
  options.scaleText = std::move(text);
  return options;
}

ConvertOptions peak(ConvertOptions options = {}) {
  options.peak = true;
  return options;
}

ConvertOptions asd(ConvertOptions options = {}) {
  options.density = Density::kAsd;
  return options;
}

// Powers are divided by enbw, so an amplitude of 3 gives 9 / 1.5 = 6 and is written as sqrt(6) =
// 2.449489742783178.
ConvertOptions window(double enbw) {
  ConvertOptions options;
  options.enbw = enbw;
  return options;
}

// Worked rows: 20 dB re 1 is 10 and 20 dB re 2 is 20. A peak of 2 is 2 / sqrt(2) = 1.414. A PSD of
// 4 with --df 0.25 is a power of 1, so an amplitude of 1. An ASD of 4 squares to 16, which gives
// power 4 and amplitude 2. An ASD of 20 dB is 10, which squares to 100 and gives amplitude 10.
// Frequencies are written as read, in file order.
INSTANTIATE_TEST_SUITE_P(
    Values, Output,
    testing::Values(OutputRow{"file order kept",
                              {},
                              numbered({{200, 1}, {100, 0.5}, {0, 0}}),
                              "200 1\n100 0.5\n0 0\n"},
                    OutputRow{"minus zero is zero", {}, numbered({{-0.0, 1}}), "0 1\n"},
                    OutputRow{"dB re 1, -inf gives 0", db(1),
                              numbered({{100, 20}, {200, -kInfinity}, {300, 0}, {400, -20}}),
                              "100 10\n200 0\n300 1\n400 0.1\n"},
                    OutputRow{"dB re 2", db(2), numbered({{1, 20}}), "1 20\n"},
                    OutputRow{"peak", peak(), numbered({{1, 2}}), "1 1.4142135623730951\n"},
                    OutputRow{"scale", scaled(0.25, "1/4"), numbered({{1, 2}}), "1 0.5\n"},
                    // 20 dB is 10, scaled 5, peak: 12.5 as power.
                    OutputRow{"dB, then scale, then peak", peak(scaled(0.5, "1/2", db(1))),
                              numbered({{1, 20}}), "1 3.5355339059327378\n"},
                    OutputRow{"PSD with --df", withDf(psd(), 0.25), numbered({{1, 4}}), "1 1\n"},
                    OutputRow{"ASD with --df", withDf(asd(), 0.25), numbered({{1, 4}}), "1 2\n"},
                    OutputRow{"ASD in dB", withDf(asd(db(1)), 1), numbered({{1, 20}}), "1 10\n"},
                    OutputRow{"window noise bandwidth", window(1.5), numbered({{1, 3}}),
                              "1 2.449489742783178\n"}));

// Folding merges powers, so 3 and 4 give 5.
INSTANTIATE_TEST_SUITE_P(
    Folding, Output,
    testing::Values(OutputRow{"two-sided in FFT order: a pair, an unpaired -fs/2, 0 Hz", twoSided(),
                              numbered({{0, 1}, {1, 3}, {-2, 2}, {-1, 4}}), "0 1\n1 5\n2 2\n"},
                    OutputRow{"partners to 1e-9", twoSided(),
                              numbered({{-1, 4}, {1.0000000005, 3}}), "1.0000000005 5\n"},
                    OutputRow{"no partner beyond 1e-9", twoSided(),
                              numbered({{-1, 4}, {1.000000002, 3}}), "1 4\n1.000000002 3\n"},
                    OutputRow{"a line pairs once", twoSided(), numbered({{-1, 4}, {1, 3}, {-1, 4}}),
                              "1 5\n1 4\n"},
                    OutputRow{"two-sided density: densities added", twoSided(psd()),
                              numbered({{0, 1}, {1, 1}, {-1, 1}, {2, 1}, {-2, 1}}),
                              "0 1\n1 1.4142135623730951\n2 1.4142135623730951\n"},
                    OutputRow{"Nyquist: the mirror merged, the line at fs dropped", nyquist(2),
                              numbered({{0, 1}, {1, 3}, {2, 2}, {3, 4}, {4, 7}}),
                              "0 1\n1 5\n2 2\n"},
                    OutputRow{"Nyquist: a mirror without partner moves", nyquist(2),
                              numbered({{0, 1}, {3, 4}}), "0 1\n1 4\n"},
                    // 0.3 - 0.2 is 0.09999999999999998.
                    OutputRow{"Nyquist: mirrors to 1e-9", nyquist(0.15),
                              numbered({{0, 1}, {0.1, 3}, {0.2, 4}}), "0 1\n0.1 5\n"}));

// line holds the data line a stop points at. It is nullopt for stops about the spectrum as a
// whole, such as spacing, repeats or a missing negative frequency.
struct ErrorRow {
  std::string name;
  ConvertOptions options;
  std::vector<DataLine> lines;
  std::optional<std::int64_t> line;
  std::string message;
};

void PrintTo(const ErrorRow& row, std::ostream* os) {
  *os << row.name;
}

class Stops : public testing::TestWithParam<ErrorRow> {};

// The status, the presence of an error, its line and the whole message text must all match.
TEST_P(Stops, WithTheWholeMessage) {
  const ErrorRow& row = GetParam();
  const test::Run run = convert(row.options, row.lines);
  ASSERT_EQ(run.status, Status::kStopped);
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->line, row.line);
  EXPECT_EQ(run.error->message, row.message);
}

// Amplitudes and densities below zero share this one message.
const std::string kBelowZero =
    "a value below zero: levels in dB need --db REF; a time record or the real part of an FFT is "
    "not a spectrum";
// Only the squaring stops end with this advice.
const std::string kIntoRange = ": give --scale to bring the values into range";

std::vector<DataLine> repeatedThousand() {
  std::vector<std::pair<double, double>> pairs = {{999, 1}};
  pairs.insert(pairs.end(), 10, {1000, 1});
  pairs.emplace_back(1001, 1);
  return numbered(pairs, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, Stops,
    testing::Values(
        ErrorRow{"value below zero", {}, numbered({{1, 1}, {2, -0.5}}), 2, kBelowZero},
        ErrorRow{"density below zero", withDf(psd(), 1), numbered({{1, -1}}), 1, kBelowZero},
        ErrorRow{"frequency below zero",
                 {},
                 numbered({{-1, 1}}),
                 1,
                 "a frequency below zero (-1 Hz): a spectrum with negative frequencies needs "
                 "--two-sided"},
        ErrorRow{"frequency below zero with --nyquist", nyquist(2), numbered({{0, 1}, {-1, 1}}), 2,
                 "a frequency below zero (-1 Hz): a spectrum with negative frequencies needs "
                 "--two-sided"},
        ErrorRow{"level beyond the range", db(1), numbered({{1, 6200}}), 1,
                 "the level 6200 dB re 1 is beyond the range of numbers (about 1.8e308)"},
        ErrorRow{"scaled beyond the range", scaled(1e10, "1e10"), numbered({{1, 1e300}}), 1,
                 "the value 1e+300 becomes infinite with --scale 1e10"},
        ErrorRow{
            "square beyond the range",
            {},
            numbered({{1, 1e200}}),
            1,
            "the value 1e+200 squared is beyond the range of numbers (about 1.8e308)" + kIntoRange},
        ErrorRow{
            "square below the range",
            {},
            numbered({{1, 1e-160}}),
            1,
            "the value 1e-160 squared is below the smallest number (about 2.2e-308)" + kIntoRange},
        ErrorRow{"power beyond the range", withDf(psd(), 1e300), numbered({{1, 1e10}}), 1,
                 "the power at 1 Hz is beyond the range of numbers (about 1.8e308)"},
        ErrorRow{"two-sided without a negative line", twoSided(), numbered({{0, 1}, {1, 1}}),
                 std::nullopt,
                 "no frequency below zero; a spectrum stored from 0 to fs needs --nyquist FS/2"},
        ErrorRow{"beyond a whole FFT", nyquist(2), numbered({{0, 1}, {4.5, 1}}), 2,
                 "frequency 4.5 lies beyond 4 Hz, twice --nyquist 2: a whole FFT stored from 0 "
                 "to fs ends at fs"},
        ErrorRow{"repeated frequency", psd(), repeatedThousand(), std::nullopt,
                 "frequency 1000 repeats on lines 1001-1010; the file rounds its frequencies: "
                 "give --df HZ"},
        ErrorRow{"repeated frequency with a grid", withGrid(psd(), 0.5, "0.5"),
                 numbered({{5, 1}, {6, 1}, {5, 1}}), std::nullopt,
                 "frequency 5 repeats on lines 1 and 3; the file rounds its frequencies: give "
                 "--df HZ in place of --grid"},
        ErrorRow{"uneven spacing", psd(), numbered({{0, 1}, {0.25, 1}, {0.5, 1}, {160.5, 1}}),
                 std::nullopt,
                 "the lines are unevenly spaced (0.2500 Hz to 160.0 Hz apart): give --grid HZ "
                 "to resample the density, or --df HZ"},
        ErrorRow{"a density of one line", psd(), numbered({{5, 1}}), std::nullopt,
                 "a density of one line needs --df HZ: there is no spacing of lines to take its "
                 "bandwidth from"},
        ErrorRow{"a grid over one line", withGrid(psd(), 1, "1"), numbered({{5, 1}}), std::nullopt,
                 "a density of one line cannot be resampled: give --df HZ in place of --grid"},
        ErrorRow{"no grid point within the data", withGrid(psd(), 1, "1"),
                 numbered({{20.25, 1}, {20.75, 1}}), std::nullopt,
                 "no multiple of the grid step 1 Hz lies within the data (20.25 Hz to 20.75 "
                 "Hz): give a finer --grid"},
        ErrorRow{"a grid too fine to count", withGrid(psd(), 1e-20, "1e-20"),
                 numbered({{0, 1}, {2000, 1}}), std::nullopt,
                 "the grid step 0.00000000000000000001 Hz is too fine for frequencies up to 2000 "
                 "Hz"}));

// The bandwidth of an evenly spaced density: the mean of the spacings within 1 % of their median.
TEST(EvenSpacing, AnOddFirstLineCountsNotInTheBandwidth) {
  // The lines are 0.1 followed by 7.86, 15.72 and so on up to 78.6. Of the 10 spacings, the first
  // (7.76) is about 1.3 % from the median of 7.86 and is left out. The mean of the other 9 is
  // 7.86, and the first line is written as sqrt(1 x 7.86).
  std::vector<std::pair<double, double>> pairs = {{0.1, 1}};
  for (int k = 1; k <= 10; ++k)
    pairs.emplace_back(k * 7.86, 1);
  const test::Run run = convert(psd(), numbered(pairs));
  ASSERT_EQ(run.status, Status::kOk);
  EXPECT_NEAR(run.summary.bandwidth, 7.86, 1e-12);
  EXPECT_EQ(run.summary.spacingsUsed, 9);
  EXPECT_EQ(run.summary.spacings, 10);
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
            "0.1 " + shortest(std::sqrt(run.summary.bandwidth)));
}

TEST(EvenSpacing, MedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
  // Spacings 1, 1, 1.02, 1.02: the median 1.01 has all four within 1 %, either middle one alone
  // only two.
  const test::Run run = convert(psd(), numbered({{0, 1}, {1, 1}, {2, 1}, {3.02, 1}, {4.04, 1}}));
  ASSERT_EQ(run.status, Status::kOk);
  // The mean of 1, 1, 1.02 and 1.02 is 1.01.
  EXPECT_NEAR(run.summary.bandwidth, 1.01, 1e-12);
  EXPECT_EQ(run.summary.spacingsUsed, 4);
}

// Evenness allows 10 % around the median spacing of 8, which is 0.8 Hz. 8.75 is 0.75 away and
// passes; 8.875 is 0.875 away and stops. The bandwidth itself uses only spacings within 1 %.
TEST(EvenSpacing, SpacingsWithin10PercentPass) {
  // Spacings 8, 8 and 8.75 or 8.875 (binary fractions: no rounding near the limit of 0.8).
  const test::Run within = convert(psd(), numbered({{0, 1}, {8, 1}, {16, 1}, {24.75, 1}}));
  EXPECT_EQ(within.status, Status::kOk);
  const test::Run beyond = convert(psd(), numbered({{0, 1}, {8, 1}, {16, 1}, {24.875, 1}}));
  EXPECT_EQ(beyond.status, Status::kStopped);
}

// Which one-third-octave bands hold enough lines, closely enough spaced.
TEST(Resolution, LowestBandFromWhichEveryBandIsResolved) {
  // Each run must succeed and check bands. The result is the centre frequency of the lowest band
  // from which every band resolves, or nullopt.
  auto resolvedFrom = [](const ConvertOptions& options, const std::vector<DataLine>& lines) {
    const test::Run run = convert(options, lines);
    EXPECT_EQ(run.status, Status::kOk);
    EXPECT_TRUE(run.summary.bandsChecked);
    return run.summary.resolvedFrom;
  };
  // Makes count lines from 0 Hz, step apart, all with a value of 1.
  auto evenly = [](double step, int count) {
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
      pairs.emplace_back(k * step, 1);
    return pairs;
  };
  // 22 lines 0.01 Hz apart in the 1 Hz band (0.22 Hz wide); 0.05 Hz apart, the 4 Hz band holds
  // 19, the 5 Hz band 23.
  EXPECT_EQ(resolvedFrom(withDf(psd(), 0.01), numbered(evenly(0.01, 10001))), 1.0);
  // 19 lines in the 4 Hz band do not resolve it and 23 in the 5 Hz band do, so resolution starts
  // at 5 Hz.
  EXPECT_EQ(resolvedFrom(withDf(psd(), 0.05), numbered(evenly(0.05, 2001))), 5.0);
  // A line at 1000 Hz after them: the 900 Hz gap reaches into bands up to 1000 Hz, narrower.
  std::vector<std::pair<double, double>> gap = evenly(0.01, 10001);
  gap.emplace_back(1000, 1);
  // The bands crossed by the 900 Hz gap do not resolve, so no band has every band above it
  // resolved.
  EXPECT_EQ(resolvedFrom(withDf(psd(), 0.01), numbered(gap)), std::nullopt);
  // Three breakpoints: linearly, the gaps make every band unresolved; log-log defines the
  // density in between, and the bands from 10 Hz (8.9 to 11.2 Hz, 123 grid lines) resolve.
  const auto breakpoints = numbered({{10, 1}, {100, 1}, {1000, 1}});
  ConvertOptions grid = withGrid(psd(), 0.01, "0.01");
  EXPECT_EQ(resolvedFrom(grid, breakpoints), std::nullopt);
  grid.loglog = true;
  EXPECT_EQ(resolvedFrom(grid, breakpoints), 10.0);
}

TEST(Resolution, OnlyForDensities) {
  // Plain amplitudes, with no density option, skip the band check.
  EXPECT_FALSE(convert({}, numbered({{1, 1}})).summary.bandsChecked);
}

TEST(Streaming, AmplitudesAreWrittenAsTheyCome) {
  for (const bool folded : {false, true}) {
    test::StringSink sink;
    Converter converter(folded ? twoSided() : ConvertOptions{}, sink);
    ASSERT_EQ(converter.take({1, folded ? -1.0 : 1.0, 1}), Status::kOk);
    for (std::int64_t k = 2; k <= 20000; ++k) {
      ASSERT_EQ(converter.take({k, static_cast<double>(k) * 0.125, 0.125}), Status::kOk);
    }
    // Folding needs the whole spectrum before it writes a line.
    EXPECT_EQ(sink.text_.empty(), folded);
    ASSERT_EQ(converter.finish(), Status::kOk);
    EXPECT_EQ(converter.summary().linesWritten, 20000 - (folded ? 1 : 0));
  }
}

// take still reports kOk; the failure shows up only in finish's status, and no error record is
// set.
TEST(Streaming, AFailedWriteStops) {
  test::StringSink sink;
  sink.fail = true;
  Converter converter({}, sink);
  EXPECT_EQ(converter.take({1, 1, 1}), Status::kOk);
  EXPECT_EQ(converter.finish(), Status::kWriteFailed);
  EXPECT_FALSE(converter.error());
}

TEST(Window, NoiseBandwidths) {
  EXPECT_EQ(windowNoiseBandwidth("hann"), 1.5);
  EXPECT_EQ(windowNoiseBandwidth("hamming"), 1.363);
  EXPECT_EQ(windowNoiseBandwidth("blackman"), 1.727);
  EXPECT_EQ(windowNoiseBandwidth("flattop"), 3.770);
  // Window names are matched exactly: "Hann" with a capital is not known.
  EXPECT_EQ(windowNoiseBandwidth("Hann"), std::nullopt);
}

struct SummaryRow {
  std::string name;
  ConvertOptions options;
  std::vector<DataLine> lines;
  std::vector<std::string> summary;
};

void PrintTo(const SummaryRow& row, std::ostream* os) {
  *os << row.name;
}

class Summary : public testing::TestWithParam<SummaryRow> {};

TEST_P(Summary, WholeLines) {
  const SummaryRow& row = GetParam();
  const test::Run run = convert(row.options, row.lines);
  ASSERT_EQ(run.status, Status::kOk) << (run.error ? run.error->message : "");
  // The output name given here is the one the summary lines quote.
  EXPECT_EQ(summaryLines(row.options, run.summary, "lines.txt"), row.summary);
}

// Stacks dB, halving, peak, a Nyquist of 2 Hz and an enbw of 1.5. The window name makes the
// summary name the hann window instead of --enbw.
ConvertOptions everyAmplitudeStep() {
  ConvertOptions options = peak(scaled(0.5, "1/2", nyquist(2, db(1))));
  options.enbw = 1.5;
  options.windowName = "hann";
  return options;
}

// With no window name, the summary attributes the divisor to --enbw.
ConvertOptions enbwOnly() {
  ConvertOptions options = twoSided();
  options.enbw = 1.2;
  return options;
}

// 3 and 4 give sqrt(9 + 16) = 5. Two-sided powers are 1, 9 + 16 and 4, which sum to 30, and 30 /
// 1.2 = 25, so 5. PSD 2 times 0.5 Hz gives powers of 1 and 1, so sqrt(2). The spacings 0.9, 1 and
// 1 have a median of 1, with 2 of them within 1 %; powers of 2 x 1 on 4 lines give sqrt(8). For
// the ASD on a grid, the cells are 0.9, 1 and 0.9 Hz wide, so sqrt(2.8) = 1.67332.
INSTANTIATE_TEST_SUITE_P(
    Lines, Summary,
    testing::Values(
        SummaryRow{"plain amplitudes",
                   {},
                   numbered({{1, 3}, {2, 4}}),
                   {"2 lines written to lines.txt", "total RMS amplitude 5"}},
        // 0 dB and 20 dB halved give 0.5 and 5, as peak powers 0.125 and 12.5; the mirror of
        // the second doubles it; the window divides by 1.5: 25.125 / 1.5 = 16.75 in all.
        SummaryRow{
            "every amplitude step",
            everyAmplitudeStep(),
            numbered({{0, 0}, {1, 20}, {2, -kInfinity}, {3, 20}, {4, 0}}),
            {"levels in dB re 1 converted: value = 1 x 10^(level/20)", "1 level of -inf taken as 0",
             "values multiplied by 1/2", "peak amplitudes converted to RMS: divided by sqrt(2)",
             std::string(
                 "whole FFT folded at 2 Hz: 1 line above it merged with the line at 4 Hz - f, ") +
                 "0 lines without a partner moved there",
             "line 5 at 4 Hz dropped: in a periodic FFT it is the line at 0 Hz",
             "the file held 5 lines: N = 4 without the line dropped, for --scale 1/N",
             "powers divided by 1.5, the noise bandwidth in lines of the hann window",
             "3 lines written to lines.txt", "total RMS amplitude 4.092676"}},
        SummaryRow{
            "two-sided with --enbw",
            enbwOnly(),
            numbered({{0, 1}, {1, 3}, {-2, 2}, {-1, 4}}),
            {std::string(
                 "two-sided: 1 line at -f merged with the line at +f, 1 line without a partner ") +
                 "moved to +f",
             "the file held 4 lines: N = 4 for --scale 1/N",
             "powers divided by 1.2, the noise bandwidth in lines (--enbw)",
             "3 lines written to lines.txt", "total RMS amplitude 5"}},
        SummaryRow{"density with --df",
                   withDf(psd(), 0.5),
                   numbered({{1, 2}, {2, 2}}),
                   {"values taken as a power spectral density (unit^2/Hz)",
                    "power of each line = density x 0.5 Hz (--df)", "no band is resolved",
                    "2 lines written to lines.txt", "total RMS amplitude 1.414214"}},
        SummaryRow{
            "evenly spaced density",
            psd(),
            numbered({{0.1, 2}, {1, 2}, {2, 2}, {3, 2}}),
            {"values taken as a power spectral density (unit^2/Hz)",
             std::string(
                 "power of each line = density x 1 Hz, the mean spacing of the lines (2 of 3 ") +
                 "spacings, those within 1 % of their median)",
             "no band is resolved", "4 lines written to lines.txt",
             "total RMS amplitude 2.828427"}},
        SummaryRow{
            "ASD on a grid",
            withGrid(asd(), 1, "1.0"),
            numbered({{0.6, 1}, {3.4, 1}}),
            {std::string(
                 "values taken as an amplitude spectral density (unit/sqrt(Hz)), squared to a ") +
                 "power spectral density",
             std::string(
                 "density interpolated linearly and integrated over cells 1.0 Hz wide: 3 ") +
                 "points, 1 Hz to 3 Hz",
             "no band is resolved", "3 lines written to lines.txt",
             "total RMS amplitude 1.67332"}}));

// significant keeps four significant digits, trailing zeros included; 9.9996 carries to 10.00, so
// only two decimals remain. derived, as the cases show, gives 7.86 for a value a rounding step
// below it, and 1.234568e-05 for a small value.
TEST(Figures, SignificantDigitsKeepTheirZeros) {
  EXPECT_EQ(significant(0.25, 4), "0.2500");
  EXPECT_EQ(significant(160, 4), "160.0");
  EXPECT_EQ(significant(16000, 4), "16000");
  EXPECT_EQ(significant(9.9996, 4), "10.00");  // the carry drops a decimal
  EXPECT_EQ(significant(0.0, 4), "0");
  EXPECT_EQ(derived(7.859999999999999), "7.86");
  EXPECT_EQ(derived(1.23456789e-5), "1.234568e-05");
}

}  // namespace
}  // namespace kelmor::prep
