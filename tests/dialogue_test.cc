// The dialogue driven in this process through runConversion, with a scripted console and the
// replies from a string: the tables of transcripts that need no process of their own. (What only
// a process shows, terminals, signals, descriptors and the exit status of the real binary, is
// in program_test.cc and terminal_test.cc.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/conversion.h"
#include "test_support.h"
#include "transcript.h"

namespace kelmor {
namespace {

namespace fs = std::filesystem;
using test::banner;
using test::kClosing;
using test::kPressAnyKey;
using test::opened;
using test::questionsAndOutput;
using test::readFile;
using test::TempDir;
using test::writeFile;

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
};

// One run in `dir` (file names in the replies are relative to it).
DialogueRun converse(std::string_view replies, const fs::path& dir) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  ScriptedConsole console;
  StringSource source(replies);
  const int status = runConversion(console, source);
  fs::current_path(before);
  return {console.transcript, console.keyWaits, status};
}

// Warnings about the data: the whole transcript and the status. The report is written as usual.
struct WarningCase {
  const char* name;
  std::string spectrum;
  const char* replies;
  std::string warnings;  // printed between the output's "opened" line and the closing note
};

void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.name;
}

class WarningTest : public testing::TestWithParam<WarningCase> {};

TEST_P(WarningTest, TranscriptAndStatus) {
  const WarningCase& c = GetParam();
  TempDir dir;
  writeFile(dir / "in.txt", c.spectrum);
  const DialogueRun run = converse(c.replies, dir.path());
  EXPECT_EQ(run.transcript, banner() + opened("in.txt") + questionsAndOutput(opened("out.txt")) +
                                c.warnings + kClosing);
  EXPECT_EQ(run.exitStatus, c.warnings.empty() ? kExitDone : kExitWarned);
  EXPECT_EQ(run.keyWaits, 1);
  EXPECT_TRUE(fs::exists(dir / "out.txt"));
}

const std::string kNoPointOctave =
    "\n\n Warning: no point lies within the bands, 1.41 Hz to 22627.42 Hz. \n";
const std::string kNoPointThird =
    "\n\n Warning: no point lies within the bands, 0.89 Hz to 22449.24 Hz. \n";
std::string columns(int count) {
  return "\n\n Warning: every data line holds " + std::to_string(count) +
         " numbers; they are read two at a time, across lines. \n";
}

INSTANTIATE_TEST_SUITE_P(
    Data, WarningTest,
    testing::Values(
        WarningCase{"OutsideTheOctaveBands", "0 1\n30000 1\n", "in.txt 0 2 1 out.txt",
                    kNoPointOctave},
        WarningCase{"OutsideTheThirdOctaveBands", "0.5 1\n", "in.txt 0 2 2 out.txt", kNoPointThird},
        WarningCase{"EmptyData", "", "in.txt 0 2 1 out.txt", kNoPointOctave},
        WarningCase{"HeaderCountTakesAll", "a\n100 1\n", "in.txt 2 2 1 out.txt", kNoPointOctave},
        WarningCase{"CarriageReturnLineEndsAreOneHeaderLine", "f a\r100 1\r150 1\r",
                    "in.txt 1 2 2 out.txt", kNoPointThird},
        WarningCase{"ThreeColumns", "100 1 0\n150 1 0\n", "in.txt 0 2 1 out.txt", columns(3)},
        WarningCase{"FiveColumns", "1 100 1 0 0\n2 150 1 0 0\n", "in.txt 0 2 1 out.txt",
                    columns(5)},
        WarningCase{"AllThreeInOrder", "0.5 0 0\n0.5 0 0\n0.5 x\n", "in.txt 0 2 1 out.txt",
                    "\n\n Warning: reading stopped at line 3, where \"x\" is not a number. \n"
                    " Points used: 3 \n" +
                        columns(3) + kNoPointOctave},
        WarningCase{"SplitPairsDoNotWarn", "10 1\n20 2 30 3\n40\n4\n", "in.txt 0 2 1 out.txt", ""},
        WarningCase{"FourColumnsDoNotWarn", "100 1 150 1\n200 1 250 1\n", "in.txt 0 2 1 out.txt",
                    ""},
        WarningCase{"OneColumnDoesNotWarn", "100\n1\n150\n1\n", "in.txt 0 2 1 out.txt", ""},
        WarningCase{"MixedCountsDoNotWarn", "100 1 0\n150 1\n", "in.txt 0 2 1 out.txt", ""}),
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
  TempDir dir;
  writeFile(dir / "in.txt", "10 2\n");
  const DialogueRun run = converse(GetParam().replies, dir.path());
  EXPECT_EQ(run.exitStatus, kExitDone);
  std::string expected;
  for (const char* c :
       {"1.00", "1.25", "1.60", "2.00", "2.50", "3.15", "4.00", "5.00", "6.30", "8.00"})
    expected += test::reportRecord(c, "0.0000e+000");
  expected += test::reportRecord("10.00", "2.0000e+000");
  EXPECT_EQ(readFile(dir / GetParam().report), expected);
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

// A failure also waits for the key, once.
TEST(Dialogue, FailureWaitsForTheKey) {
  TempDir dir;
  const DialogueRun run = converse("nosuch.txt 0 2 1 out.txt", dir.path());
  EXPECT_EQ(run.transcript, banner() + " Failed to open file: nosuch.txt \n" + kPressAnyKey);
  EXPECT_EQ(run.exitStatus, kExitFailed);
  EXPECT_EQ(run.keyWaits, 1);
}

}  // namespace
}  // namespace kelmor
