// kelmor-prep's reading: from the bytes of an export to its data lines, handed on one at a time
// in file order, and what was read, for the summary.
//
// In this order: the first `skip` lines are dropped; the separator and decimal mark are chosen
// (see chooseFormat); every line is then blank, a comment, a data line, a line with no number in
// the fields asked for, or a stop line (fields.h). Blank and comment lines are skipped anywhere;
// lines with no number are skipped before the first data line (a header) and after the last (a
// footer), and stop the reading between two data lines; a stop line stops it wherever it is; no
// data line at all stops it at the end. A stop says why in a few lines of text.
//
// Memory: the lines looked at for the choice (at most kChoiceLines of them), then one block of
// the input at a time (line_reader.h). A line cut for its length is never a data line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelmor/io.h"
#include "prep/convert.h"
#include "prep/fields.h"
#include "prep/line_reader.h"

namespace kelmor::prep {

// Lines that are neither blank nor comments looked at to choose the separator and decimal mark.
inline constexpr std::size_t kChoiceLines = 200;

struct ReadingOptions {
  Columns columns;
  std::optional<Separator> separator;  // given as an option
  std::optional<DecimalMark> decimal;  // given as an option
  std::int64_t skip = 0;
  bool dbLevels = false;  // the value field may be -inf
};

// The candidates in the order they are tried, those that keep what the options give.
std::vector<LineFormat> formatCandidates(const ReadingOptions& options);

struct FormatChoice {
  LineFormat format;
  bool given = false;              // the options left one candidate: nothing was chosen
  std::int64_t linesLookedAt = 0;  // otherwise the lines it was chosen by
  std::int64_t dataLines = 0;      // of those, data lines under the chosen format
};

// The candidate under which most of `lines` (neither blank nor comments) are data lines; a tie
// goes to the earlier candidate, and with no data line at all the first candidate is taken.
FormatChoice chooseFormat(const std::vector<std::string>& lines, const ReadingOptions& options);

// Takes each data line as it is read; false stops the reading (the taker knows why).
class DataLineTaker {
 public:
  virtual ~DataLineTaker() = default;
  virtual bool take(const DataLine& line) = 0;
};

struct LineRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

struct ReadingFacts {
  FormatChoice choice;
  std::int64_t dataLines = 0;
  LineRange data;
  std::int64_t skipped = 0;         // lines dropped by --skip (the input may have fewer)
  std::optional<LineRange> header;  // lines without a number before the first data line
  std::optional<LineRange> footer;  // and after the last
  std::int64_t commentLines = 0;
};

struct ReadingResult {
  ReadingFacts facts;
  bool takerStopped = false;  // the taker refused a line
  // Why the reading stopped, when it did and the taker did not: the first line names the input
  // (it follows "FILE: "), the others are hints.
  std::vector<std::string> failure;
  bool ok() const { return !takerStopped && failure.empty(); }
};

ReadingResult readDataLines(ByteSource& input, const ReadingOptions& options, DataLineTaker& taker,
                            std::size_t blockSize = kLineBlockSize,
                            std::size_t maxLine = kMaxLineBytes);

// What was read, one line each: the data lines, the separator and decimal mark, the lines
// skipped and the comment lines.
std::vector<std::string> readingSummary(const ReadingFacts& facts, const ReadingOptions& options);

}  // namespace kelmor::prep
