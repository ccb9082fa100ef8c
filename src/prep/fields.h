// How kelmor-prep reads one line of an export: which kind of line it is, its fields, and the
// numbers in the fields asked for.
//
// - Blanks are spaces and tabs. A blank line holds nothing else; a comment line's first
//   non-blank character is '#', '%', '*' or '!'.
// - Fields, by separator. Space: runs of blanks separate, leading and trailing blanks are
//   ignored. Tab, comma, semicolon: each such character ends a field, so empty fields count and
//   columns keep their numbers; blanks around a field are ignored; a field may be enclosed in
//   double quotes (RFC 4180 within a line: the separator inside quotes is part of the field,
//   "" stands for a quote; an unclosed quote runs to the end of the line; text after the
//   closing quote makes the whole field, quotes included, plain text). A column the line does
//   not reach holds nothing.
// - A number is the whole field read by Kelmor's grammar (text/data_number.h). With the decimal
//   comma the comma is the decimal mark and a point is refused, so "1.234" never becomes 1234.
//   With `minusInfinity`, "-inf" and "-infinity" in any case read as -infinity (a dB level).
// - A field looks like a number when it holds a digit and nothing but digits, signs, points,
//   commas and the letters e and E ("12.5.3", "2019-06-16", "1,000.5").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelmor::prep {

enum class Separator { kSpace, kTab, kComma, kSemicolon };
enum class DecimalMark { kPoint, kComma };

struct LineFormat {
  Separator separator = Separator::kSpace;
  DecimalMark decimal = DecimalMark::kPoint;
  friend bool operator==(const LineFormat&, const LineFormat&) = default;
};

// "space", "tab", "comma", "semicolon"; "point", "comma".
std::string_view separatorName(Separator separator);
std::string_view decimalName(DecimalMark decimal);

// The 1-based fields of the frequency and the value: two (F,A) or three (F,RE,IM).
struct Columns {
  std::array<std::int64_t, 3> field{1, 2, 0};
  int count = 2;
};

// "1 and 2", "1, 2 and 3".
std::string columnsText(const Columns& columns);

bool isBlankLine(std::string_view line);
bool isCommentLine(std::string_view line);

// The number the whole of `field` holds, or nullopt.
std::optional<double> fieldNumber(std::string_view field, DecimalMark decimal,
                                  bool minusInfinity = false);
bool looksLikeNumber(std::string_view field);
// A digit, a comma and a digit in a row.
bool holdsDecimalComma(std::string_view text);

// The fields of `columns`, blanks and quotes around them taken off.
std::array<std::string_view, 3> chosenFields(std::string_view line, Separator separator,
                                             const Columns& columns);

enum class LineKind {
  kBlank,
  kComment,
  kData,      // every chosen field holds a number
  kNoNumber,  // some chosen field holds no number, and none looks like one without being one
  kStop,      // a chosen field looks like a number but is not one
};

struct LineClass {
  LineKind kind = LineKind::kBlank;
  std::array<double, 3> numbers{};  // kData: the numbers of the chosen fields, in their order
  int stopIndex = 0;                // kStop: the first such field, an index into Columns
  std::array<std::string_view, 3> fields{};  // the chosen fields (not for blank or comment lines)
};

// With `dbLevels` the value field (the second of two) may also hold -infinity.
LineClass classifyLine(std::string_view line, const LineFormat& format, const Columns& columns,
                       bool dbLevels);

}  // namespace kelmor::prep
