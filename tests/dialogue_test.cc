// The dialogue driven in this process through runConversion, with a scripted console and the
// replies from a string: the tables of transcripts that need no process of their own. (What only
// a process shows, terminals, signals, descriptors and the exit status of the real binary, is
// in program_test.cc and terminal_test.cc.)
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "memory_files.h"
#include "run/conversion.h"
#include "string_source.h"
#include "test_support.h"
#include "transcript.h"

namespace kelmor {
namespace {

using test::banner;
using test::kClosing;
using test::kPressAnyKey;
using test::MemoryFileSystem;
using test::opened;
using test::questionsAndOutput;

// Records what is printed and how often a key is awaited.
class ScriptedConsole final : public Console {
 public:
  void print(std::string_view text) override { transcript += text; }
  void waitForKey() override { ++keyWaits; }

  std::string transcript;
  int keyWaits = 0;
};

struct DialogueRun {
  std::string transcript;
  int keyWaits = 0;
  int exitStatus = -1;
  std::map<std::string, std::string> files;  // as the run left them
};

// One run on the files `files` (name and contents), in memory; the replies arrive at most
// `chunk` bytes per read.
DialogueRun converse(std::string_view replies, std::map<std::string, std::string> files = {},
                     std::size_t chunk = static_cast<std::size_t>(-1)) {
  MemoryFileSystem fileSystem;
  fileSystem.files = std::move(files);
  ScriptedConsole console;
  StringSource source(replies, chunk);
  const int status = runConversion(console, source, fileSystem);
  return {console.transcript, console.keyWaits, status, std::move(fileSystem.files)};
}

// Warnings about the data: the whole transcript and the status. The report is written as usual.
struct WarningCase {
  const char* name;
  std::string spectrum;
  const char* replies;
  std::string warnings;         // printed between the output's "opened" line and the closing note
  std::string file = "in.txt";  // the spectrum's name, the first reply
};

void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.name;
}

class WarningTest : public testing::TestWithParam<WarningCase> {};

TEST_P(WarningTest, TranscriptAndStatus) {
  const WarningCase& c = GetParam();
  const DialogueRun run = converse(c.file + " " + c.replies, {{c.file, c.spectrum}});
  EXPECT_EQ(run.transcript, banner() + opened(c.file) + questionsAndOutput(opened("out.txt")) +
                                c.warnings + kClosing);
  EXPECT_EQ(run.exitStatus, c.warnings.empty() ? kExitDone : kExitWarned);
  EXPECT_EQ(run.keyWaits, 1);
  EXPECT_TRUE(run.files.contains("out.txt"));
}

const std::string kSpectrumLines = "100 1\n150 1\n";
const std::string kNoPointOctave =
    "\n\n Warning: no point lies within the bands, 1.41 Hz to 22627.42 Hz. \n";
const std::string kNoPointThird =
    "\n\n Warning: no point lies within the bands, 0.89 Hz to 22449.24 Hz. \n";
std::string header(const std::string& word) {
  return "\n\n Warning: the header names \"" + word +
         "\"; the numbers are read as frequency (Hz) and amplitude (EU). \n";
}
std::string named(const std::string& name) {
  return "\n\n Warning: the file name \"" + name +
         "\" says it holds a density; the numbers are read as frequency (Hz) and amplitude (EU). "
         "\n";
}
std::string belowZero(const char* what, int count, int points) {
  const std::string figures = std::to_string(count) + " of " + std::to_string(points);
  return std::string(what) == "frequencies"
             ? "\n\n Warning: " + figures +
                   " frequencies are below zero and add to no band; are the numbers frequency and "
                   "amplitude pairs? \n"
             : "\n\n Warning: " + figures +
                   " amplitudes are below zero; an amplitude spectrum has none (levels in decibels "
                   "are not amplitudes). \n";
}
std::string spaced(const char* start, const char* end) {
  return std::string("\n\n Warning: the lines lie ") + start + " Hz apart at the start and " + end +
         " Hz apart at the end; a spectrum of constant bandwidth has evenly spaced lines. \n";
}
// Lines at `frequencies`, amplitude 1 each.
std::string linesAt(std::initializer_list<double> frequencies) {
  std::string text;
  for (const double f : frequencies)
    text += std::to_string(f) + " 1\n";
  return text;
}
// Lines at first, first + step, ... (count of them).
std::string grid(double first, double step, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::to_string(first + step * i) + " 1\n";
  return text;
}
std::string doubling(int count) {  // 1, 2, 4, ... Hz
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::to_string(std::ldexp(1.0, i)) + " 1\n";
  return text;
}

std::string below(int count, int points, const char* lowest) {
  return "\n\n Warning: " + std::to_string(count) + " of " + std::to_string(points) +
         " points lie below the lowest band, which starts at " + lowest + " Hz. \n";
}
std::string turns(int count) {
  return "\n\n Warning: the frequencies turn back " + std::to_string(count) +
         " times; are the numbers frequency and amplitude pairs? \n";
}
std::string repeatedText(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i)
    all += text;
  return all;
}
// 100, 200, 100, ... Hz: count points, count - 2 turns.
std::string zigzag(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += i % 2 == 0 ? "100 1\n" : "200 1\n";
  return text;
}

std::string columns(int count) {
  return "\n\n Warning: every data line holds " + std::to_string(count) +
         " numbers; they are read two at a time, across lines. \n";
}

INSTANTIATE_TEST_SUITE_P(
    Data, WarningTest,
    testing::Values(
        WarningCase{"OutsideTheOctaveBands", "0 1\n30000 1\n", "0 2 1 out.txt", kNoPointOctave},
        WarningCase{"OutsideTheThirdOctaveBands", "0.5 1\n", "0 2 2 out.txt", kNoPointThird},
        WarningCase{"EmptyData", "", "0 2 1 out.txt", kNoPointOctave},
        WarningCase{"HeaderCountTakesAll", "a\n100 1\n", "2 2 1 out.txt", kNoPointOctave},
        WarningCase{"CarriageReturnLineEndsAreOneHeaderLine", "f a\r100 1\r150 1\r",
                    "1 2 2 out.txt", kNoPointThird},
        // Read in pairs, the columns put most "frequencies" below the bands too.
        WarningCase{"ThreeColumns", "100 1 0\n150 1 0\n", "0 2 1 out.txt",
                    columns(3) + below(2, 3, "1.41")},
        WarningCase{"FiveColumns", "1 100 1 0 0\n2 150 1 0 0\n", "0 2 1 out.txt",
                    columns(5) + below(4, 5, "1.41")},
        // An old Mac export: carriage returns alone end the lines.
        WarningCase{"ThreeColumnsCarriageReturnsOnly", "100 1 0\r150 1 0\r", "0 2 1 out.txt",
                    columns(3) + below(2, 3, "1.41")},
        WarningCase{"TwoColumnsCarriageReturnsOnly", "100 1\r150 1\r", "0 2 1 out.txt", ""},
        WarningCase{"AllThreeInOrder", "0.5 0 0\n0.5 0 0\n0.5 x\n", "0 2 1 out.txt",
                    "\n\n Warning: reading stopped at line 3, where \"x\" is not a number. \n"
                    " Points used: 3 \n" +
                        columns(3) + kNoPointOctave},
        WarningCase{"SplitPairsDoNotWarn", "10 1\n20 2 30 3\n40\n4\n", "0 2 1 out.txt", ""},
        WarningCase{"FourColumnsDoNotWarn", "100 1 150 1\n200 1 250 1\n", "0 2 1 out.txt", ""},
        WarningCase{"OneColumnDoesNotWarn", "100\n1\n150\n1\n", "0 2 1 out.txt", ""},
        WarningCase{"MixedCountsDoNotWarn", "100 1 0\n150 1\n", "0 2 1 out.txt",
                    below(2, 3, "1.41")},
        // Levels and densities named in the header: the word of the leftmost match, as shown.
        WarningCase{"DecibelsInTheHeading", "Frequency (Hz)\tLevel (dB)\n100 -20\n150 -30\n",
                    "1 2 1 out.txt", header("(dB)") + belowZero("amplitudes", 2, 2)},
        WarningCase{"SplInTheHeading", "* Freq(Hz) SPL(dB) Phase(degrees)\n100 1\n150 1\n",
                    "1 2 1 out.txt", header("SPL(dB)")},
        WarningCase{"LeftmostMatch", "f g/rtHz ASD\n100 1\n150 1\n", "1 2 1 out.txt",
                    header("g/rtHz")},
        WarningCase{"DecibelAfterALetterIsNoMatch", "IdB feedback dBV\n100 1\n150 1\n",
                    "1 2 1 out.txt", header("dBV")},
        WarningCase{"PerHertz", "f  g^2/Hz\n100 1\n150 1\n", "1 2 1 out.txt", header("g^2/Hz")},
        WarningCase{"SqrtHertz", "freq g/\xE2\x88\x9AHz\n100 1\n150 1\n", "1 2 1 out.txt",
                    header("g/\xE2\x88\x9AHz")},
        // Frequencies in kilohertz; a quantity and its unit (ISO 80000) is no density.
        WarningCase{"Kilohertz", "Frequency (KHz)\tAmplitude\n0.1 1\n0.15 1\n", "1 2 1 out.txt",
                    header("(KHz)") + kNoPointOctave},
        WarningCase{"QuantityAndUnit", "Frequency/Hz  Amplitude/V\n100 1\n150 1\n", "1 2 1 out.txt",
                    ""},
        // Headings in other scripts are shown as they are; a direction override is not.
        WarningCase{"JapaneseHeading",
                    "\xE5\x91\xA8\xE6\xB3\xA2\xE6\x95\xB0 \xE3\x83\xAC\xE3\x83\x99"
                    "\xE3\x83\xAB(dB)\n100 1\n150 1\n",
                    "1 2 1 out.txt", header("\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB(dB)")},
        WarningCase{"DirectionOverrideInTheHeading", "f \xE2\x80\xAE(dB)\n100 1\n150 1\n",
                    "1 2 1 out.txt",
                    header("?"
                           "?"
                           "?(dB)")},
        WarningCase{"LongWordIsCut", "Level_in_dB_re_1_micropascal_at_1_m\n100 1\n150 1\n",
                    "1 2 1 out.txt", header("Level_in_dB_re_1_micropascal_at_...")},
        WarningCase{"LastNonBlankHeaderLineCounts", "f PSD\n \t\n100 1\n150 1\n", "2 2 1 out.txt",
                    header("PSD")},
        WarningCase{"LaterHeaderLineWithoutUnit",
                    "Level (dB)\nFrequency (Hz) Amplitude (g)\n100 1\n", "2 2 1 out.txt", ""},
        WarningCase{"HeaderWithoutLineFeed", "f dB", "1 2 1 out.txt",
                    header("dB") + kNoPointOctave},
        WarningCase{"HertzAloneIsNoUnit", "Frequency (Hz)\tAmplitude (g)\n100 1\n150 1\n",
                    "1 2 1 out.txt", ""},
        WarningCase{"PsdInsideAWordIsNoMatch", "PSDs LAPSD\n100 1\n150 1\n", "1 2 1 out.txt", ""},
        // The file name, when the header gave no warning.
        WarningCase{"PsdInTheName", kSpectrumLines, "0 2 1 out.txt", named("HALT_psd.txt"),
                    "HALT_psd.txt"},
        WarningCase{"PsdExtension", kSpectrumLines, "0 2 1 out.txt", named("flight.psd"),
                    "flight.psd"},
        WarningCase{"PsdInCapitals", kSpectrumLines, "0 2 1 out.txt", named("noise_PSD.txt"),
                    "noise_PSD.txt"},
        WarningCase{"HeaderWarningComesInstead", "f dB\n100 1\n150 1\n", "1 2 1 out.txt",
                    header("dB"), "a_psd.txt"},
        WarningCase{"SpectrumName", kSpectrumLines, "0 2 1 out.txt", "", "spectrum.txt"},
        WarningCase{"AsdName", kSpectrumLines, "0 2 1 out.txt", named("noise_asd.txt"),
                    "noise_asd.txt"},
        WarningCase{"PsdInsideAName", kSpectrumLines, "0 2 1 out.txt", "", "lapsdx.txt"},
        // Only the file's own name is shown and looked at, not its folders.
        WarningCase{"PsdNameInAFolder", kSpectrumLines, "0 2 1 out.txt", named("data_psd.txt"),
                    "dir/data_psd.txt"},
        WarningCase{"PsdNameTwoFoldersDown", kSpectrumLines, "0 2 1 out.txt", named("x_psd.txt"),
                    "a/b/x_psd.txt"},
        WarningCase{"PsdFolder", kSpectrumLines, "0 2 1 out.txt", "", "psd/spectrum.txt"},
        // Points below zero, counted as handed on: not a frequency dropped for a bad amplitude,
        // but a last frequency without amplitude.
        WarningCase{"NegativeFrequencies", "-10 1\n-5 1\n100 1\n150 1\n", "0 2 1 out.txt",
                    belowZero("frequencies", 2, 4)},
        WarningCase{"LastFrequencyWithoutAmplitude", "100 1\n150 1\n-5", "0 2 1 out.txt",
                    belowZero("frequencies", 1, 3)},
        WarningCase{"DroppedFrequencyNotCounted", "100 1\n150 1\n-5 x\n", "0 2 1 out.txt",
                    "\n\n Warning: reading stopped at line 3, where \"x\" is not a number. \n"
                    " Points used: 2 \n"},
        WarningCase{"NegativeAmplitudesAsPeak", "100 -1\n150 1\n", "0 1 1 out.txt",
                    belowZero("amplitudes", 1, 2)},
        WarningCase{"MinusZeroIsNotBelowZero", "-0 1\n100 -0\n150 1\n", "0 2 1 out.txt", ""},
        // Spacing: the 4th smallest of the first and of the last 8 spacings.
        WarningCase{"DoublingGrid", doubling(17), "0 2 1 out.txt",
                    spaced("8.0000e+000", "2.0480e+003")},
        WarningCase{"SixteenPointsAreTooFew", doubling(16), "0 2 1 out.txt", ""},
        WarningCase{"RatioOfExactlyFour", grid(0, 1, 9) + grid(12, 4, 8), "0 2 1 out.txt", ""},
        WarningCase{"RatioAboveFour", grid(0, 1, 9) + grid(12.5, 4.5, 8), "0 2 1 out.txt",
                    spaced("1.0000e+000", "4.5000e+000")},
        WarningCase{"EvenGridFromZero", grid(0, 1, 200), "0 2 1 out.txt", ""},
        WarningCase{"EvenGridDecreasing", grid(199, -1, 200), "0 2 1 out.txt", ""},
        WarningCase{"EvenGridWithLinesMissing",
                    linesAt({0, 1, 2, 4, 5, 6, 7, 9, 10, 11, 40, 41, 43, 44, 45, 46, 48, 49, 50}),
                    "0 2 1 out.txt", ""},
        WarningCase{"IncreasingThenDecreasing",
                    doubling(10) + linesAt({900, 800, 700, 600, 500, 400, 300, 200, 100}),
                    "0 2 1 out.txt", ""},
        // Frequencies that keep turning back: more than 8 turns.
        WarningCase{"NineTurns", zigzag(11), "0 2 1 out.txt", turns(9)},
        WarningCase{"EightTurnsDoNotWarn", zigzag(10), "0 2 1 out.txt", ""},
        // Most points below the lowest band: more than half.
        WarningCase{"MostPointsBelowTheBands", linesAt({0.5, 1, 1.2, 100, 150}), "0 2 1 out.txt",
                    below(3, 5, "1.41")},
        WarningCase{"HalfBelowDoesNotWarn", linesAt({0.5, 1, 100, 150}), "0 2 1 out.txt", ""},
        // Every new warning, in order, after the two of reading.
        WarningCase{"AllInOrder", "f dB\n-2 -1\n-1 -1\n" + doubling(17) + "x\n", "1 2 1 out.txt",
                    "\n\n Warning: reading stopped at line 21, where \"x\" is not a number. \n"
                    " Points used: 19 \n" +
                        header("dB") + belowZero("frequencies", 2, 19) +
                        belowZero("amplitudes", 2, 19) + spaced("2.0000e+000", "2.0480e+003")},
        // And with the two signs of order and place.
        WarningCase{"AllNewInOrder",
                    "f dB\n-2 -1\n-1 -1\n" + linesAt({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}) +
                        repeatedText("0.8 1\n", 30) + zigzag(11) +
                        linesAt({1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}) + "x\n",
                    "1 2 1 out.txt",
                    "\n\n Warning: reading stopped at line 61, where \"x\" is not a number. \n"
                    " Points used: 59 \n" +
                        header("dB") + belowZero("frequencies", 2, 59) +
                        belowZero("amplitudes", 2, 59) + turns(10) +
                        spaced("1.0000e-001", "1.0000e+003") + below(37, 59, "1.41")}),
    [](const auto& row) { return std::string(row.param.name); });

// Format replies other than 1 or 2, and failed ones, mean 2: one-third octaves of RMS levels.
struct FormatCase {
  const char* name;
  const char* replies;
  const char* report;  // the file the report goes to
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

class FormatReplyTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatReplyTest, MeanRmsAndOneThirdOctaves) {
  const DialogueRun run = converse(GetParam().replies, {{"in.txt", "10 2\n"}});
  EXPECT_EQ(run.exitStatus, kExitDone);
  std::string expected;
  for (const char* c :
       {"1.00", "1.25", "1.60", "2.00", "2.50", "3.15", "4.00", "5.00", "6.30", "8.00"})
    expected += test::reportRecord(c, "0.0000e+000");
  expected += test::reportRecord("10.00", "2.0000e+000");
  EXPECT_EQ(run.files.at(GetParam().report), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FormatReplyTest,
    testing::Values(FormatCase{"ZeroAndThree", "in.txt 0 0 3 out.txt", "out.txt"},
                    FormatCase{"ThreeAndSeven", "in.txt 0 3 7 out.txt", "out.txt"},
                    FormatCase{"MinusOneAndZero", "in.txt 0 -1 0 out.txt", "out.txt"},
                    FormatCase{"SevenAndMinusOne", "in.txt 0 7 -1 out.txt", "out.txt"},
                    // "x" fails as both formats and then names the report.
                    FormatCase{"FailedReplies", "in.txt 0 x out.txt", "x"}),
    [](const auto& row) { return std::string(row.param.name); });

// Replies that arrive a byte per read: a name after a number and a space, each in a read of
// its own, is no name typed where a number was expected, and replaces an existing report.
TEST(Dialogue, RepliesByteByByteReplaceAnExistingReport) {
  const DialogueRun run =
      converse("in.txt 0 2 1 out.txt", {{"in.txt", "10 2\n"}, {"out.txt", "old report"}}, 1);
  EXPECT_EQ(run.transcript,
            banner() + opened("in.txt") + questionsAndOutput(opened("out.txt")) + kClosing);
  EXPECT_EQ(run.exitStatus, kExitDone);
  EXPECT_EQ(run.files.at("out.txt"), test::reportRecord("2.00", "0.0000e+000") +
                                         test::reportRecord("4.00", "0.0000e+000") +
                                         test::reportRecord("8.00", "2.0000e+000"));
}

// A failure also waits for the key, once.
TEST(Dialogue, FailureWaitsForTheKey) {
  const DialogueRun run = converse("nosuch.txt 0 2 1 out.txt");
  EXPECT_EQ(run.transcript, banner() + " Failed to open file: nosuch.txt \n" + kPressAnyKey);
  EXPECT_EQ(run.exitStatus, kExitFailed);
  EXPECT_EQ(run.keyWaits, 1);
}

}  // namespace
}  // namespace kelmor
