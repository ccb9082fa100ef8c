// Numbers read a piece at a time: the value parseDataNumber gives for the whole text, wherever
// the pieces end, and the right end.
#include "text/long_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "text/data_number.h"

namespace kelmor {
namespace {

struct Read {
  double value;
  std::size_t length;  // bytes that belong to the number
};

// Feeds `text` in pieces of `piece` bytes, each piece starting where the last one was taken and
// reaching one byte past what was held back, as the reader's window does.
Read readInPieces(const std::string& text, std::size_t piece) {
  LongNumber number;
  std::size_t at = 0;
  std::size_t held = 0;
  for (;;) {
    const std::size_t end = std::min(text.size(), at + std::max(piece, held + 1));
    const LongNumber::Fed fed = number.feed(text.data() + at, text.data() + end);
    const auto next = static_cast<std::size_t>(fed.next - text.data());
    if (fed.ended || end == text.size()) return {number.value(), next};
    held = end - next;
    at = next;
  }
}

const std::string kZeros(1000, '0');

TEST(LongNumber, AgreesWithTheWholeTextWhereverThePiecesEnd) {
  const std::string texts[] = {
      "1",
      "-0.5e-3",
      "+.25E+2x",
      "12.",
      "1e",
      "1e+",
      "1e-x",
      "7e5.5",
      "1" + kZeros + "e-1000",
      "0." + kZeros + "1e1000",
      "-0." + kZeros,
      // 2^53 + 1 lies halfway between two doubles: to even, unless a digit far beyond is not 0.
      "9007199254740993." + kZeros,
      "9007199254740993." + kZeros + "1",
      "9007199254740993" + kZeros + "1e-1001",
      // Beyond the range and below it.
      "1" + kZeros + "e-690",
      "2e-324",
      "3e-324",
      "0.000" + kZeros + "1e1300",
      "1e99999999999999999999",
      "-1e-99999999999999999999",
  };
  for (const std::string& text : texts) {
    const DataNumber whole = parseDataNumber(text.data(), text.data() + text.size());
    ASSERT_TRUE(whole.ok) << text;
    const auto length = static_cast<std::size_t>(whole.end - text.data());
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, text.size()}) {
      const Read read = readInPieces(text, piece);
      EXPECT_EQ(read.length, length) << text.substr(0, 40) << " piece " << piece;
      EXPECT_EQ(std::signbit(read.value), std::signbit(whole.value)) << text.substr(0, 40);
      EXPECT_EQ(read.value, whole.value) << text.substr(0, 40) << " piece " << piece;
    }
  }
}

TEST(LongNumber, RoundsHalfwayCasesByTheDroppedDigits) {
  EXPECT_EQ(readInPieces("9007199254740993." + kZeros, 5).value, 9007199254740992.0);
  EXPECT_EQ(readInPieces("9007199254740993." + kZeros + "1", 5).value, 9007199254740994.0);
  EXPECT_EQ(readInPieces("9007199254740993" + kZeros + "1e-1001", 5).value, 9007199254740994.0);
}

}  // namespace
}  // namespace kelmor
