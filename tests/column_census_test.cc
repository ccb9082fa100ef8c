// The column census as the reader feeds it: whole, through small blocks and one-byte reads, so
// that numbers and line ends straddle the pieces it is shown.
#include "checks/column_census.h"

#include <gtest/gtest.h>

#include <string>

#include "string_source.h"
#include "test_support.h"

namespace kelmor {
namespace {

// numbersPerLine is the census expected: the count shared by the data lines after the header, or 0
// where they disagree or only one data line is read.
struct CensusCase {
  const char* name;
  std::string text;
  int headerLines;
  long numbersPerLine;
};

void PrintTo(const CensusCase& c, std::ostream* os) {
  *os << c.name;
}

class CensusTest : public testing::TestWithParam<CensusCase> {};

// Each case is read through three block sizes and three read chunks (the whole text at once, one
// byte, five bytes), so numbers and CR LF pairs fall across reads and blocks; every pairing must
// give the same census.
TEST_P(CensusTest, NumbersPerLine) {
  const CensusCase& c = GetParam();
  for (const std::size_t block : {kReadBlockSize, std::size_t{16}, std::size_t{17}}) {
    for (const std::size_t chunk : {c.text.size(), std::size_t{1}, std::size_t{5}}) {
      StringSource source(c.text, chunk);
      EXPECT_EQ(test::readWhole(source, c.headerLines, AmplitudeFormat::Rms, block).numbersPerLine,
                c.numbersPerLine)
          << "block " << block << " chunk " << chunk;
    }
  }
}

// Concatenates `count` copies of `line`, which should end in its own line feed.
std::string repeatedLines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += line;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CensusTest,
    testing::Values(CensusCase{"ThreeColumns", "f re im\n1 2 3\n4 5 6\n", 1, 3},
                    CensusCase{"NoFinalLineFeedBlankLinesAndCrLf", "1 2 3\r\n\r\n\n4 5 6", 0, 3},
                    CensusCase{"SplitPairs", "10 1\n20 2 30 3\n40\n4\n", 0, 0},
                    CensusCase{"TwoColumns", "1 2\n3 4\n", 0, 2},
                    CensusCase{"FourColumns", "1 2 3 4\n5 6 7 8\n", 0, 4},
                    CensusCase{"OneColumn", "1\n2\n3\n", 0, 1},
                    CensusCase{"OneLineOnly", "1 2 3\n", 0, 0},
                    CensusCase{"CarriageReturnsOnly", "1 2 3\r4 5 6\r", 0, 3},
                    CensusCase{"CarriageReturnsOnlyTwoColumns", "1 2\r3 4\r5 6", 0, 2},
                    CensusCase{"CarriageReturnBeforeTheStop", "1 2 3\r4 5 6\rx", 0, 3},
                    CensusCase{"RunTogetherNumbersCount", "1-2-3\n4 5 6\n", 0, 3},
                    CensusCase{"StopLineDoesNotCount", "1 2 3\n4 5 6\n7 n/a\n", 0, 3},
                    CensusCase{"DroppedFrequencyCounts", "1 2 3\n4 5 6\n7 8 9\nx\n", 0, 3},
                    CensusCase{"OnlyTheFirst1000Lines", repeatedLines("1 2 3\n", 1000) + "1 2\n", 0,
                               3},
                    CensusCase{"Line1000Differs", repeatedLines("1 2 3\n", 999) + "1 2\n", 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelmor
