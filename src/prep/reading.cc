/*
 * Reads a spectrum text into data lines. After the lines given to --skip, it buffers up to
 * kChoiceLines non-blank, non-comment lines, and chooseFormat picks the separator and decimal mark
 * that makes the most of them data lines. Those lines and then the rest pass through Reading.
 * Reading classifies each line, counts comment, header and footer lines, and hands each data line
 * to a DataLineTaker. It stops at the first line that breaks the rules and leaves the reasons in
 * ReadingResult::failure. readingSummary turns the gathered facts into summary lines.
 */
#include "prep/reading.h"

#include <algorithm>
#include <cmath>

#include "text/characters.h"
#include "text/shown_text.h"

namespace kelmor::prep {
namespace {

// Order matters: chooseFormat keeps the earliest candidate among those tied for the most data
// lines, so semicolon with decimal comma beats semicolon with decimal point.
constexpr LineFormat kCandidates[] = {
    {Separator::kSemicolon, DecimalMark::kComma}, {Separator::kSemicolon, DecimalMark::kPoint},
    {Separator::kTab, DecimalMark::kPoint},       {Separator::kTab, DecimalMark::kComma},
    {Separator::kComma, DecimalMark::kPoint},     {Separator::kSpace, DecimalMark::kPoint},
    {Separator::kSpace, DecimalMark::kComma},     {Separator::kComma, DecimalMark::kComma},
};

constexpr char kBeyondRange[] = " (about 1.8e308)";

std::string lineText(std::int64_t line) {
  return "line " + std::to_string(line);
}

std::string rangeText(const LineRange& range) {
  if (range.first == range.last) return lineText(range.first);
  return "lines " + std::to_string(range.first) + "-" + std::to_string(range.last);
}

std::string quoted(std::string_view text) {
  return std::string("\"").append(shownText(text)).append("\"");
}

// The separators and decimal marks of the candidates, each once: "tab and comma", "point".
std::string namesTried(const std::vector<LineFormat>& candidates, bool separators) {
  // Names keep the order in which they first appear, without duplicates; three join as "A, B and
  // C", two as "A and B".
  std::vector<std::string_view> names;
  for (const LineFormat& format : candidates) {
    const std::string_view name =
        separators ? separatorName(format.separator) : decimalName(format.decimal);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// Goes through the lines after the choice, one at a time.
class Reading {
 public:
  Reading(const ReadingOptions& options, DataLineTaker& taker, ReadingResult& result)
      : options_(options), taker_(taker), result_(result), facts_(result.facts) {}

  // False when the reading stops here.
  bool take(std::string_view text, std::int64_t number, bool cut) {
    // The format must already be chosen, since every line, buffered ones included, is classified
    // with it.
    LineClass line = classifyLine(text, facts_.choice.format, options_.columns, options_.dbLevels);
    // A line too long to be held whole is no data line, whatever its start holds.
    if (cut && line.kind == LineKind::kData) line.kind = LineKind::kNoNumber;
    switch (line.kind) {
      case LineKind::kBlank:
        return true;
      case LineKind::kComment:
        ++facts_.commentLines;
        return true;
      case LineKind::kData:
        return takeData(line, number);
      case LineKind::kNoNumber:
        noteBeforeData(text, number);
        // A no-number line before any data widens the header range, and one after data widens the
        // footer range.
        extend(facts_.dataLines == 0 ? facts_.header : facts_.footer, number);
        return true;
      case LineKind::kStop:
        noteBeforeData(text, number);
        stop(line, number);
        return false;
    }
    return true;
  }

  // The reading ended: false when no line was a data line.
  bool finish(const std::vector<LineFormat>& candidates) {
    if (facts_.dataLines > 0) return true;
    std::vector<std::string>& failure = result_.failure;
    // The failure names what was tried and then adds hints drawn from the first line holding a
    // digit.
    failure.push_back("no line holds numbers in columns " + columnsText(options_.columns));
    if (candidates.size() == 1) {
      failure.push_back("read with separator " +
                        std::string(separatorName(facts_.choice.format.separator)) +
                        " and decimal " + std::string(decimalName(facts_.choice.format.decimal)));
    } else {
      failure.push_back("no separator and decimal mark tried finds one (separator " +
                        namesTried(candidates, true) + ", decimal " +
                        namesTried(candidates, false) + ")");
    }
    // With no line holding a digit, no hint applies.
    if (!firstDigitLine_) return false;
    failure.push_back(lineText(firstDigitLine_->number) +
                      " is the first line with a digit: " + quoted(firstDigitLine_->text));
    if (facts_.choice.format.decimal == DecimalMark::kPoint &&
        holdsDecimalComma(firstDigitLine_->text)) {
      failure.push_back("if the numbers have decimal commas, give --decimal-comma");
    }
    // Each chosen column number is raised by one, so columns 1,2 suggest "--columns 2,3".
    if (everyDigitLineStartsEmpty_) {
      const Columns& columns = options_.columns;
      std::string list;
      for (int i = 0; i < columns.count; ++i) {
        if (i > 0) list += ',';
        list += std::to_string(columns.field[static_cast<std::size_t>(i)] + 1);
      }
      failure.push_back("column 1 is empty on every line with a digit: give --columns " + list);
    }
    return false;
  }

 private:
  struct ShownLine {
    std::string text;
    std::int64_t number;
  };

  bool takeData(const LineClass& line, std::int64_t number) {
    // After the data, no-number lines are allowed only as a footer: a data line after one ends the
    // reading and names the first such line.
    if (gap_) {
      result_.failure.push_back(lineText(*gap_) + " holds no number in columns " +
                                columnsText(options_.columns));
      return false;
    }
    // A number beyond the double range reads as infinity: no frequency or value may be one,
    // but a level of -inf.
    for (int i = 0; i < options_.columns.count; ++i) {
      const auto index = static_cast<std::size_t>(i);
      // "-inf" as a level, not a numeral beyond the range (which ends with a digit or a point).
      const bool minusInfinityLevel = options_.dbLevels && i == 1 &&
                                      !isDigit(line.fields[index].back()) &&
                                      line.fields[index].back() != '.';
      if (!std::isfinite(line.numbers[index]) && !minusInfinityLevel) {
        result_.failure.push_back(lineText(number) + ": column " +
                                  std::to_string(options_.columns.field[index]) + " holds " +
                                  quoted(line.fields[index]) + ", beyond the range of numbers" +
                                  kBeyondRange);
        return false;
      }
    }
    // With three columns the value is the magnitude of the two value columns, e.g. 3 and 4 give 5.
    const double value = options_.columns.count == 2 ? line.numbers[1]
                                                     : std::hypot(line.numbers[1], line.numbers[2]);
    // hypot of two finite numbers can still overflow, e.g. 1e308 and 1e308.
    if (options_.columns.count == 3 && !std::isfinite(value)) {
      result_.failure.push_back(lineText(number) + ": the magnitude of columns " +
                                std::to_string(options_.columns.field[1]) + " and " +
                                std::to_string(options_.columns.field[2]) +
                                " is beyond the range of numbers" + kBeyondRange);
      return false;
    }
    ++facts_.dataLines;
    if (facts_.dataLines == 1) facts_.data.first = number;
    facts_.data.last = number;
    // A refusing taker ends the reading without failure text; takerStopped tells the caller to
    // look to the taker for the reason.
    if (!taker_.take(DataLine{number, line.numbers[0], value})) {
      result_.takerStopped = true;
      return false;
    }
    return true;
  }

  static void extend(std::optional<LineRange>& range, std::int64_t number) {
    if (!range) range = LineRange{number, number};
    range->last = number;
  }

  // Before the first data line: what the no-data message needs.
  void noteBeforeData(std::string_view text, std::int64_t number) {
    if (facts_.dataLines > 0) {
      if (!gap_) gap_ = number;
      return;
    }
    if (std::none_of(text.begin(), text.end(), isDigit)) return;
    if (!firstDigitLine_) firstDigitLine_ = ShownLine{std::string(text.substr(0, 64)), number};
    // Field 1 alone tests whether the line starts with an empty field; one digit line with a
    // non-empty start drops the --columns hint.
    Columns first;
    first.field = {1, 0, 0};
    first.count = 1;
    if (!chosenFields(text, facts_.choice.format.separator, first)[0].empty()) {
      everyDigitLineStartsEmpty_ = false;
    }
  }

  void stop(const LineClass& line, std::int64_t number) {
    const auto index = static_cast<std::size_t>(line.stopIndex);
    const std::string_view field = line.fields[index];
    std::vector<std::string>& failure = result_.failure;
    failure.push_back(lineText(number) + ": column " +
                      std::to_string(options_.columns.field[index]) + " holds " + quoted(field) +
                      ", not a number");
    if (facts_.choice.format.decimal == DecimalMark::kPoint && holdsDecimalComma(field)) {
      failure.push_back("if the numbers have decimal commas, give --decimal-comma");
    }
    const auto chosen = line.fields.begin() + options_.columns.count;
    if (facts_.dataLines == 0 && std::none_of(line.fields.begin(), chosen, holdsDecimalComma)) {
      failure.push_back("if " +
                        (number == 1 ? lineText(1) + " is" : rangeText({1, number}) + " are") +
                        " a header, give --skip " + std::to_string(number));
    }
  }

  const ReadingOptions& options_;
  DataLineTaker& taker_;
  ReadingResult& result_;
  ReadingFacts& facts_;
  std::optional<std::int64_t> gap_;  // the first line without a number after a data line
  std::optional<ShownLine> firstDigitLine_;
  // This is read only once firstDigitLine_ is set, so it never speaks for zero lines.
  bool everyDigitLineStartsEmpty_ = true;
};

}  // namespace

// Keeps the order of kCandidates and drops those that contradict a given separator or decimal
// mark.
std::vector<LineFormat> formatCandidates(const ReadingOptions& options) {
  std::vector<LineFormat> candidates;
  for (const LineFormat& format : kCandidates) {
    if (options.separator && *options.separator != format.separator) continue;
    if (options.decimal && *options.decimal != format.decimal) continue;
    candidates.push_back(format);
  }
  return candidates;
}

FormatChoice chooseFormat(const std::vector<std::string>& lines, const ReadingOptions& options) {
  const std::vector<LineFormat> candidates = formatCandidates(options);
  // A single candidate counts as given and looks at no lines, so it reports 0 of 0.
  if (candidates.size() == 1) return {candidates.front(), true, 0, 0};
  // If no candidate finds data, the first one remains; ">" keeps the earlier of tied counts.
  FormatChoice best{candidates.front(), false, static_cast<std::int64_t>(lines.size()), 0};
  for (const LineFormat& format : candidates) {
    const auto data = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return classifyLine(line, format, options.columns, options.dbLevels).kind == LineKind::kData;
    });
    if (data > best.dataLines) best = {format, false, best.linesLookedAt, data};
  }
  return best;
}

ReadingResult readDataLines(ByteSource& input, const ReadingOptions& options, DataLineTaker& taker,
                            std::size_t blockSize, std::size_t maxLine) {
  ReadingResult result;
  ReadingFacts& facts = result.facts;
  LineReader reader(input, blockSize, maxLine);
  std::optional<Line> line;
  // At the end of the input, skipped stays below options.skip.
  while (facts.skipped < options.skip && (line = reader.next())) {
    ++facts.skipped;
  }
  // The lines to choose from, with the line numbers they had.
  std::vector<std::string> looked;
  std::vector<Line> origins;
  const std::vector<LineFormat> candidates = formatCandidates(options);
  std::int64_t comments = 0;
  // Lines are buffered only when there is a choice to make. Blank lines are dropped and comment
  // lines only counted, since Reading does nothing else with them.
  while (candidates.size() > 1 && looked.size() < kChoiceLines && (line = reader.next())) {
    if (isBlankLine(line->text)) continue;
    if (isCommentLine(line->text)) {
      ++comments;
      continue;
    }
    looked.emplace_back(line->text);
    // The text stays in looked at the same index.
    origins.push_back(Line{{}, line->number, line->cut});
  }
  facts.choice = chooseFormat(looked, options);
  // This is set before Reading adds the later comment lines to the same field.
  facts.commentLines = comments;

  Reading reading(options, taker, result);
  for (std::size_t i = 0; i < looked.size(); ++i) {
    if (!reading.take(looked[i], origins[i].number, origins[i].cut)) return result;
  }
  looked.clear();
  looked.shrink_to_fit();
  while ((line = reader.next())) {
    if (!reading.take(line->text, line->number, line->cut)) return result;
  }
  // These checks run only when the reading reached the end of the input; an earlier stop has
  // already returned.
  if (reader.utf16()) {
    result.failure.push_back("the file is UTF-16; save it as UTF-8");
  } else if (reader.failed()) {
    result.failure.push_back("read error");
  } else {
    reading.finish(candidates);
  }
  return result;
}

std::vector<std::string> readingSummary(const ReadingFacts& facts, const ReadingOptions& options) {
  std::vector<std::string> lines;
  const std::string columns = columnsText(options.columns);
  lines.push_back(std::to_string(facts.dataLines) +
                  (facts.dataLines == 1 ? " data line (" : " data lines (") +
                  rangeText(facts.data) + "), columns " + columns);
  const FormatChoice& choice = facts.choice;
  // A chosen format reports its count, e.g. "18 of the 20 lines looked at are data lines".
  const std::string chosen = choice.given ? std::string(" (given)")
                                          : " (chosen: " + std::to_string(choice.dataLines) +
                                                " of the " + std::to_string(choice.linesLookedAt) +
                                                " lines looked at are data lines)";
  lines.push_back("separator " + std::string(separatorName(choice.format.separator)) +
                  ", decimal " + std::string(decimalName(choice.format.decimal)) + chosen);
  if (facts.skipped > 0) {
    lines.push_back(rangeText({1, facts.skipped}) + " skipped: --skip " +
                    std::to_string(options.skip));
  }
  if (facts.header) {
    lines.push_back(rangeText(*facts.header) + " skipped: no number in columns " + columns);
  }
  if (facts.footer) {
    lines.push_back(rangeText(*facts.footer) + " after the data skipped: no number in columns " +
                    columns);
  }
  if (facts.commentLines > 0) {
    lines.push_back(std::to_string(facts.commentLines) +
                    (facts.commentLines == 1 ? " comment line" : " comment lines") + " skipped");
  }
  return lines;
}

}  // namespace kelmor::prep
