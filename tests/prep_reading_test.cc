/*
 * Tests readDataLines, which reads a source line by line, chooses the separator and decimal mark
 * when they are not given, and hands data lines to a DataLineTaker. It returns failure lines and
 * facts, and readingSummary renders those facts. readAllWays reads each text twice: once whole,
 * and once through 3-byte reads into 4-byte blocks. It expects the same lines, line numbers,
 * failures and summary both times, so block boundaries must never change what is read. Table tests
 * cover the format chosen, the skipped ranges reported and every way reading stops; single tests
 * cover picked columns, the 200-line choice window, complex and dB columns, and cut long lines.
 */
#include "prep/reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "string_source.h"

namespace kelmor::prep {
namespace {

using Lines = std::vector<std::pair<double, double>>;

// Keeps each line's frequency and value, plus the line number it came from, so the two reads in
// readAllWays can be compared. Returning true lets reading go on.
class Collector final : public DataLineTaker {
 public:
  bool take(const DataLine& line) override {
    lines.emplace_back(line.frequency, line.value);
    numbers.push_back(line.line);
    return true;
  }
  Lines lines;
  std::vector<std::int64_t> numbers;
};

// The result of the whole read, together with the lines it handed on.
struct Read {
  ReadingResult result;
  Lines lines;
};

// Reads `text` whole, then through 4-byte blocks from a source that hands out 3 bytes a read:
// both must agree.
Read readAllWays(std::string_view text, const ReadingOptions& options) {
  Collector whole;
  StringSource source(text);
  Read read{readDataLines(source, options, whole), whole.lines};
  Collector small;
  // With 3-byte reads and 4-byte blocks, reads and blocks never line up. Lines, CRLF pairs and the
  // opening bytes of a file are therefore split at many points.
  StringSource chunked(text, 3);
  const ReadingResult other = readDataLines(chunked, options, small, 4);
  EXPECT_EQ(small.lines, whole.lines);
  EXPECT_EQ(small.numbers, whole.numbers);
  EXPECT_EQ(other.failure, read.result.failure);
  // The facts are compared through the summary text, the form in which they are reported.
  EXPECT_EQ(readingSummary(other.facts, options), readingSummary(read.result.facts, options));
  return read;
}

// A mark or separator left as nullopt is chosen by the reader. A given one limits the candidates.
ReadingOptions withFormat(std::optional<Separator> separator, std::optional<DecimalMark> decimal) {
  ReadingOptions options;
  options.separator = separator;
  options.decimal = decimal;
  return options;
}

// The separator and decimal mark chosen, and the lines read with them.
struct ChoiceCase {
  const char* name;
  std::string text;
  ReadingOptions options;
  LineFormat format;
  Lines lines;
};

// gtest prints a failing case by its name only, not by its bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.name;
}

class ChoiceTest : public testing::TestWithParam<ChoiceCase> {};

// Every choice case must read without a failure line. Both the format chosen and the lines read
// are compared.
TEST_P(ChoiceTest, ChoosesAndReads) {
  const ChoiceCase& c = GetParam();
  const Read read = readAllWays(c.text, c.options);
  EXPECT_EQ(read.result.failure, std::vector<std::string>{});
  EXPECT_EQ(read.result.facts.choice.format, c.format);
  EXPECT_EQ(read.lines, c.lines);
}

constexpr LineFormat kSemicolonComma{Separator::kSemicolon, DecimalMark::kComma};
constexpr LineFormat kSemicolonPoint{Separator::kSemicolon, DecimalMark::kPoint};
constexpr LineFormat kTabPoint{Separator::kTab, DecimalMark::kPoint};
constexpr LineFormat kTabComma{Separator::kTab, DecimalMark::kComma};
constexpr LineFormat kCommaPoint{Separator::kComma, DecimalMark::kPoint};
constexpr LineFormat kSpacePoint{Separator::kSpace, DecimalMark::kPoint};
constexpr LineFormat kSpaceComma{Separator::kSpace, DecimalMark::kComma};
constexpr LineFormat kCommaComma{Separator::kComma, DecimalMark::kComma};

// Candidates are tried in the order the failure messages list: semicolon, tab, comma, space.
// WholeNumbersTieToTheFirst shows that when two candidates both read the text, semicolon with
// comma wins. In QuotedWithPoint, the quotes and the blanks around and inside a quoted field are
// dropped, so "\" 0.25\"" reads as 0.25. In SpaceComma, a run of blanks counts as one separator,
// and trailing blanks are ignored. BomAndCrLf reads with the opening bytes skipped and "\r\n"
// taken as one line end.
INSTANTIATE_TEST_SUITE_P(
    Exports, ChoiceTest,
    testing::Values(
        // Under space the date would be a stop line; tab takes the title as one field.
        ChoiceCase{"TitleWithADate",
                   "Spectrum 2019-06-16 10:30\nFrequency (Hz)\tLevel (dB)\n20\t-3.5\n40\t-6\n",
                   {},
                   kTabPoint,
                   {{20, -3.5}, {40, -6}}},
        ChoiceCase{"StarCommentsWithDigits",
                   "* 12.05.2020 4096 lines\n*\t1,5;2,5\n  * 0.5 0.5\n20;0,5\n40;0,25\n",
                   {},
                   kSemicolonComma,
                   {{20, 0.5}, {40, 0.25}}},
        // Column 1 is empty under tab: the runs of blanks of space find the numbers.
        ChoiceCase{
            "LeadingTab", "\t20\t0.5\n\t40\t0.25\n", {}, kSpacePoint, {{20, 0.5}, {40, 0.25}}},
        ChoiceCase{"QuotedWithPoint",
                   "\"Freq\",\"Level\"\n\"20\",\"0.5\"\n\"40\" , \" 0.25\"\n",
                   {},
                   kCommaPoint,
                   {{20, 0.5}, {40, 0.25}}},
        // Only quoted fields hold a number with a comma for both.
        ChoiceCase{"QuotedDecimalCommas",
                   "\"20\",\"0,5\"\n\"40,5\",\"1,25\"\n",
                   {},
                   kCommaComma,
                   {{20, 0.5}, {40.5, 1.25}}},
        ChoiceCase{"QuoteInsideAQuotedField",
                   "\"a \"\"b\"\", c\";x\n20;0,5\n",
                   {},
                   kSemicolonComma,
                   {{20, 0.5}}},
        // 0;0 reads under both marks; the other lines only with the comma.
        ChoiceCase{"DcLineInADecimalCommaFile",
                   "0;0\n20;0,5\n40;0,25\n",
                   {},
                   kSemicolonComma,
                   {{0, 0}, {20, 0.5}, {40, 0.25}}},
        ChoiceCase{
            "WholeNumbersTieToTheFirst", "20;5\n40;6\n", {}, kSemicolonComma, {{20, 5}, {40, 6}}},
        ChoiceCase{
            "SemicolonPoint", "20;0.5\n40;1e-3\n", {}, kSemicolonPoint, {{20, 0.5}, {40, 1e-3}}},
        ChoiceCase{"TabComma", "20\t0,5\n40\t0,25\n", {}, kTabComma, {{20, 0.5}, {40, 0.25}}},
        ChoiceCase{"CommaPoint", "20,0.5\n40,0.25\n", {}, kCommaPoint, {{20, 0.5}, {40, 0.25}}},
        ChoiceCase{"SpaceComma", "20 0,5\n40   0,25  \n", {}, kSpaceComma, {{20, 0.5}, {40, 0.25}}},
        // A separator given keeps only its candidates.
        ChoiceCase{"SeparatorGiven",
                   "20;5\n40;6\n",
                   withFormat(Separator::kSemicolon, DecimalMark::kPoint),
                   kSemicolonPoint,
                   {{20, 5}, {40, 6}}},
        ChoiceCase{"DecimalGiven",
                   "20 5\n",
                   withFormat(std::nullopt, DecimalMark::kPoint),
                   kSpacePoint,
                   {{20, 5}}},
        ChoiceCase{"BomAndCrLf",
                   "\xEF\xBB\xBF"
                   "20\t1\r\n40\t2",
                   {},
                   kTabPoint,
                   {{20, 1}, {40, 2}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Choice, ColumnsFourAndFive) {
  ReadingOptions options;
  options.columns.field = {4, 5, 0};
  const Read read = readAllWays("Source,MATH,,20,-3.5\nLength,4096,,40,-6\n,,,60,-9\n", options);
  EXPECT_EQ(read.result.facts.choice.format, kCommaPoint);
  EXPECT_EQ(read.lines, (Lines{{20, -3.5}, {40, -6}, {60, -9}}));
}

// A quoted field holds the separator and "" for a quote: the columns after it keep their numbers.
TEST(Choice, QuotedSeparatorKeepsTheColumns) {
  ReadingOptions options;
  // Field 1 holds a quoted semicolon and doubled quotes. If the split ignored quotes, the numbers
  // would move to later columns and the read would fail. The blanks around " 1,5 " are dropped.
  options.columns.field = {2, 3, 0};
  const Read read = readAllWays("\"say \"\"a;b\"\"\";20;0,5\n\"\";40; 1,5 \n", options);
  EXPECT_EQ(read.result.facts.choice.format, kSemicolonComma);
  EXPECT_EQ(read.lines, (Lines{{20, 0.5}, {40, 1.5}}));
}

TEST(Choice, OnlyTheFirst200LinesCount) {
  // 200 lines that read under tab with either mark, then lines only the comma reads: the point
  // was chosen, so line 202 stops the run.
  std::string text;
  for (int i = 1; i <= 200; ++i)
    text += std::to_string(i) + "\t1\n";
  text += "# a comment is not counted\n201\t0,5\n";
  const Read read = readAllWays(text, {});
  EXPECT_EQ(read.result.facts.choice.format, kTabPoint);
  EXPECT_EQ(read.result.facts.choice.linesLookedAt, 200);
  // Only the first failure line is checked, since later lines may add hints.
  EXPECT_EQ(read.result.failure.front(), "line 202: column 2 holds \"0,5\", not a number");
}

TEST(Reading, ComplexColumnsAndMinusInfinity) {
  ReadingOptions complex;
  complex.columns = Columns{{1, 2, 3}, 3};
  // Three columns give the magnitude of RE and IM: sqrt(3² + 4²) = 5 and sqrt(0.36 + 0.64) = 1.
  EXPECT_EQ(readAllWays("20,3,-4\n40,-0.6,0.8\n", complex).lines, (Lines{{20, 5}, {40, 1}}));
  ReadingOptions db;
  db.dbLevels = true;
  // With dbLevels, "-INF" and "-Infinity" both read as minus infinity, a zero amplitude.
  const Read read = readAllWays("20 -INF\n40 -Infinity\n60 -3\n", db);
  const double minusInfinity = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(read.lines, (Lines{{20, minusInfinity}, {40, minusInfinity}, {60, -3}}));
  // Without --db it is no number at all: a footer.
  EXPECT_EQ(readAllWays("20 1\n40 -inf\n", {}).lines, (Lines{{20, 1}}));
}

// What the summary says was read and skipped.
struct SkipCase {
  // skip is the --skip count. summary holds the lines readingSummary must return, in order.
  const char* name;
  std::string text;
  std::int64_t skip;
  std::vector<std::string> summary;
};

void PrintTo(const SkipCase& c, std::ostream* os) {
  *os << c.name;
}

class SkipTest : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipTest, ReportsTheRanges) {
  const SkipCase& c = GetParam();
  // The format is given, so the summary says "(given)" and no choice shifts the ranges.
  ReadingOptions options = withFormat(Separator::kSpace, DecimalMark::kPoint);
  options.skip = c.skip;
  const Read read = readAllWays(c.text, options);
  EXPECT_EQ(read.result.failure, std::vector<std::string>{});
  EXPECT_EQ(readingSummary(read.result.facts, options), c.summary);
}

// Each line starts with "*" and also holds a number with two points, which would stop reading if
// it were taken as data.
const std::string kStars = [] {
  std::string text;
  for (int i = 0; i < 14; ++i)
    text += "* line " + std::to_string(i) + " 12.5.3\n";
  return text;
}();

INSTANTIATE_TEST_SUITE_P(
    Ranges, SkipTest,
    testing::Values(
        SkipCase{"FourteenStarLines",
                 kStars + "1 2\n3 4\n",
                 0,
                 {"2 data lines (lines 15-16), columns 1 and 2",
                  "separator space, decimal point (given)", "14 comment lines skipped"}},
        SkipCase{
            "HeaderAndFooter",
            "Title\n\nfreq level\nnan nan\n1 2\n\n# note\n3 4\nend of data\n\nTotal: x\n",
            0,
            {"2 data lines (lines 5-8), columns 1 and 2", "separator space, decimal point (given)",
             "lines 1-4 skipped: no number in columns 1 and 2",
             "lines 9-11 after the data skipped: no number in columns 1 and 2",
             "1 comment line skipped"}},
        // A skipped line may hold anything, a stop line included.
        SkipCase{"SkipThenHeader",
                 "12.5.3\n2019-06-16\nfreq level\n1 2\n",
                 2,
                 {"1 data line (line 4), columns 1 and 2", "separator space, decimal point (given)",
                  "lines 1-2 skipped: --skip 2", "line 3 skipped: no number in columns 1 and 2"}},
        SkipCase{
            "FooterOfOneLine",
            "1 2\n3 4\n   \t\nEND\n",
            0,
            {"2 data lines (lines 1-2), columns 1 and 2", "separator space, decimal point (given)",
             "line 4 after the data skipped: no number in columns 1 and 2"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Every way the reading stops, with the lines it says.
struct StopCase {
  // failure holds every message line expected, in order. handedOn holds the lines the taker got
  // before the stop.
  const char* name;
  std::string text;
  ReadingOptions options;
  std::vector<std::string> failure;
  Lines handedOn;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class StopTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopTest, SaysWhy) {
  const StopCase& c = GetParam();
  const Read read = readAllWays(c.text, c.options);
  EXPECT_EQ(read.result.failure, c.failure);
  EXPECT_EQ(read.lines, c.handedOn);
  EXPECT_FALSE(read.result.ok());
}

// A literal with its NUL bytes.
template <std::size_t N>
std::string bytes(const char (&text)[N]) {
  // N - 1 drops only the literal's final terminator, so NUL bytes inside it stay in the string,
  // where a const char* would end at the first one.
  return std::string(text, N - 1);
}

ReadingOptions complexColumns() {
  ReadingOptions options;
  options.columns = Columns{{1, 2, 3}, 3};
  return options;
}

ReadingOptions tabColumns23() {
  // Only the separator is given; the mark is left to the choice, and the columns stay at 1 and 2.
  ReadingOptions options = withFormat(Separator::kTab, std::nullopt);
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StopTest,
    testing::Values(
        StopCase{"TwoPoints",
                 "1 2\n3 4\n5 12.5.3\n",
                 {},
                 {"line 3: column 2 holds \"12.5.3\", not a number"},
                 {{1, 2}, {3, 4}}},
        // A decimal-comma file read with the point: no line is dropped silently.
        StopCase{"DecimalCommaReadWithThePoint",
                 "f;L\n20;0,5\n40;0,25\n",
                 withFormat(std::nullopt, DecimalMark::kPoint),
                 {"line 2: column 2 holds \"0,5\", not a number",
                  "if the numbers have decimal commas, give --decimal-comma"},
                 {}},
        // No candidate finds a data line: the first (semicolon) reads none.
        StopCase{
            "TabDecimalCommaReadWithThePoint",
            "f\tL\n20\t0,5\n40\t0,25\n",
            withFormat(std::nullopt, DecimalMark::kPoint),
            {"no line holds numbers in columns 1 and 2",
             "no separator and decimal mark tried finds one (separator semicolon, tab, comma and "
             "space, decimal point)",
             "line 2 is the first line with a digit: \"20?0,5\"",
             "if the numbers have decimal commas, give --decimal-comma"},
            {}},
        StopCase{"DateBeforeTheData",
                 "Measured 2019-06-16\n20 1\n",
                 {},
                 {"line 1: column 2 holds \"2019-06-16\", not a number",
                  "if line 1 is a header, give --skip 1"},
                 {}},
        StopCase{"HeaderOfNumbers",
                 "Spectrum\n4096 1,000.5\n20 1\n",
                 withFormat(Separator::kSpace, DecimalMark::kPoint),
                 {"line 2: column 2 holds \"1,000.5\", not a number",
                  "if the numbers have decimal commas, give --decimal-comma"},
                 {}},
        StopCase{"HeaderOfNumbersWithoutCommas",
                 "Spectrum\n4096 1.000.5\n20 1\n",
                 withFormat(Separator::kSpace, DecimalMark::kPoint),
                 {"line 2: column 2 holds \"1.000.5\", not a number",
                  "if lines 1-2 are a header, give --skip 2"},
                 {}},
        StopCase{"LongFieldShownCut",
                 "1 2\n3 " + std::string(40, '7') + ".5.\n",
                 {},
                 {"line 2: column 2 holds \"77777777777777777777777777777777...\", not a number"},
                 {{1, 2}}},
        StopCase{"StopInTheFooter",
                 "1 2\nend\n3e 4\n",
                 withFormat(Separator::kSpace, DecimalMark::kPoint),
                 {"line 3: column 1 holds \"3e\", not a number"},
                 {{1, 2}}},
        StopCase{"TwoExportsPasted",
                 "1 2\n3 4\n\nfreq level\n# second\n1 5\n",
                 {},
                 {"line 4 holds no number in columns 1 and 2"},
                 {{1, 2}, {3, 4}}},
        StopCase{"NoDataAtAll",
                 "Level: 0,5 V\nnothing\n",
                 withFormat(Separator::kComma, DecimalMark::kPoint),
                 {"no line holds numbers in columns 1 and 2",
                  "read with separator comma and decimal point",
                  "line 1 is the first line with a digit: \"Level:?0,5?V\"",
                  "if the numbers have decimal commas, give --decimal-comma"},
                 {}},
        StopCase{
            "NoDataAutoNamesNone",
            "# 1 2\nfreq level\nabc 1\n",
            {},
            {"no line holds numbers in columns 1 and 2",
             "no separator and decimal mark tried finds one (separator semicolon, tab, comma and "
             "space, decimal comma and point)",
             "line 3 is the first line with a digit: \"abc?1\""},
            {}},
        StopCase{"LeadingTabWithTheTabSeparator",
                 "\tf\tL\n\t20\t1\n\t40\t2\n",
                 tabColumns23(),
                 {"no line holds numbers in columns 1 and 2",
                  "no separator and decimal mark tried finds one (separator tab, decimal point and "
                  "comma)",
                  "line 2 is the first line with a digit: \"?20?1\"",
                  "column 1 is empty on every line with a digit: give --columns 2,3"},
                 {}},
        StopCase{"BeyondTheRange",
                 "1 2\n3 -1e400\n",
                 {},
                 {"line 2: column 2 holds \"-1e400\", beyond the range of numbers (about 1.8e308)"},
                 {{1, 2}}},
        StopCase{"MagnitudeBeyondTheRange",
                 "1,1.5e308,-1.5e308\n",
                 complexColumns(),
                 {"line 1: the magnitude of columns 2 and 3 is beyond the range of numbers (about "
                  "1.8e308)"},
                 {}},
        StopCase{"EmptyInput",
                 "",
                 {},
                 {"no line holds numbers in columns 1 and 2",
                  "no separator and decimal mark tried finds one (separator semicolon, tab, comma "
                  "and space, decimal comma and point)"},
                 {}},
        StopCase{"Utf16",
                 bytes("\xFF\xFE"
                       "2\0"
                       "0\0"),
                 {},
                 {"the file is UTF-16; save it as UTF-8"},
                 {}},
        StopCase{"Utf16BigEndian",
                 bytes("\xFE\xFF\0"
                       "2"),
                 {},
                 {"the file is UTF-16; save it as UTF-8"},
                 {}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelmor::prep

namespace kelmor::prep {
namespace {

// Lines longer than the most a line may hold are cut, their rest skipped: never data lines.
TEST(Reading, LongLinesAreCut) {
  ReadingOptions options;
  options.separator = Separator::kSpace;
  // Reads with 3-byte reads, 4-byte blocks and at most 8 bytes a line, so a cut line's rest and
  // its line feed arrive in later blocks.
  const auto read = [&](std::string_view text) {
    Collector collector;
    StringSource source(text, 3);
    ReadingResult result = readDataLines(source, options, collector, 4, 8);
    return std::pair(result, collector.lines);
  };
  // Exactly 8 bytes is whole; 9 is cut, and its rest (with a line feed in a later block) goes.
  auto [whole, lines] = read("1 234567\n10 2345678\nheader\n");
  EXPECT_EQ(lines, (Lines{{1, 234567}}));
  // Entry 2 is the line after the data line and separator lines.
  EXPECT_EQ(readingSummary(whole.facts, options)[2],
            "lines 2-3 after the data skipped: no number in columns 1 and 2");
  auto [between, none] = read("1 2\n3 44444444444444\n5 6\n");
  // A cut line between data lines stops reading, like any line without numbers there.
  EXPECT_EQ(between.failure, std::vector<std::string>{"line 2 holds no number in columns 1 and 2"});
  auto [header, after] = read(std::string(100, 'h') + "\n1 2\n3 4");
  EXPECT_EQ(after, (Lines{{1, 2}, {3, 4}}));
  EXPECT_EQ(header.facts.header->last, 1);
  auto [ending, last] = read("1 2\n" + std::string(30, '3'));
  EXPECT_EQ(last, (Lines{{1, 2}}));
  // An unterminated 30-byte last line is cut, becomes footer, and reading still succeeds.
  EXPECT_TRUE(ending.ok());
}

}  // namespace
}  // namespace kelmor::prep
