// How a piece of the input is shown on the console.
#include "text/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kelmor {
namespace {

// One table row: the bytes given to shownText and the exact string it must return for them, under
// a label used only for reporting.
struct ShownCase {
  const char* name;
  std::string text;
  std::string shown;
};

// Prints just the label, so a failing row is reported by name instead of as its raw, possibly
// unprintable bytes.
void PrintTo(const ShownCase& c, std::ostream* os) {
  *os << c.name;
}

class ShownTextTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownTextTest, Shown) {
  // The whole result is compared, so each '?' replacement and the "..." after a cut must match
  // byte for byte.
  EXPECT_EQ(shownText(GetParam().text), GetParam().shown);
}

// Runs of 31 and 30 bytes leave one or two bytes before the 32-byte cut. For example, k30 plus a
// three-byte sequence crosses byte 32 and is dropped whole before "...", while k30 plus a two-byte
// sequence ends exactly at 32 and is kept. k31 plus a three-byte sequence shown as '?' keeps one
// '?' and then "...".
const std::string k31(31, 'a');
const std::string k30(30, 'a');

// The lambda turns each row's label into its test name.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTextTest,
    testing::Values(ShownCase{"Ascii", "Level(dB)", "Level(dB)"},
                    ShownCase{"SpaceControlAndDel", std::string("a b\tc\x7f\0", 7), "a?b?c??"},
                    ShownCase{"Japanese", "\xE5\x91\xA8\xE6\xB3\xA2\xE6\x95\xB0(Hz)",
                              "\xE5\x91\xA8\xE6\xB3\xA2\xE6\x95\xB0(Hz)"},
                    ShownCase{"FourBytes", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
                    // Characters that would make the console lie, and invalid UTF-8: '?' per byte.
                    ShownCase{"RightToLeftOverride",
                              "a\xE2\x80\xAE"
                              "b",
                              "a???b"},
                    ShownCase{"ByteOrderMark", "\xEF\xBB\xBFx", "???x"},
                    ShownCase{"C1Control", "\xC2\x85", "??"},
                    ShownCase{"LineSeparator", "\xE2\x80\xA8", "???"},
                    ShownCase{"Overlong", "\xC0\xAF\xE0\x80\xAF", "?????"},
                    ShownCase{"Surrogate", "\xED\xA0\x80", "???"},
                    ShownCase{"AboveTheLastCodePoint", "\xF4\x90\x80\x80", "????"},
                    ShownCase{"LoneContinuationAndCutSequence", "\x80\xE5\x91", "???"},
                    // The cut: at 32 bytes, never within a sequence shown as it is.
                    ShownCase{"ExactlyThirtyTwo", std::string(32, 'a'), std::string(32, 'a')},
                    ShownCase{"ThirtyThree", std::string(33, 'a'), std::string(32, 'a') + "..."},
                    ShownCase{"SequenceAcrossTheCut",
                              k30 + "\xE5\x91\xA8"
                                    "b",
                              k30 + "..."},
                    ShownCase{"SequenceEndingAtTheCut", k30 + "\xC3\xA9", k30 + "\xC3\xA9"},
                    ShownCase{"QuestionMarksCutAnywhere", k31 + "\xE2\x80\xAE", k31 + "?..."}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelmor
