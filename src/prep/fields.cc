/*
 * Splits and classifies the lines of a text table: blank, comment, data, a line without numbers,
 * or a stop where a field looks numeric but does not parse. chosenFields cuts a line at runs of
 * blanks, or at one separator character with quoted fields, and keeps the fields the Columns name.
 * fieldNumber reads each kept field with the chosen decimal mark. classifyLine combines both into
 * a LineClass.
 */
#include "prep/fields.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "text/characters.h"
#include "text/data_number.h"

namespace kelmor::prep {
namespace {

// Only space and tab count as blanks.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// `lower` must already be lower case; only the ASCII letters A-Z of `text` are folded.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char c, char l) {
           return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == l;
         });
}

// The number that is all of `text`.
std::optional<double> wholeNumber(std::string_view text) {
  const char* last = text.data() + text.size();
  const DataNumber n = parseDataNumber(text.data(), last);
  if (!n.ok || n.end != last) return std::nullopt;
  return n.value;
}

// kSpace and any other value give ' '.
char separatorChar(Separator separator) {
  switch (separator) {
    case Separator::kTab:
      return '\t';
    case Separator::kComma:
      return ',';
    case Separator::kSemicolon:
      return ';';
    case Separator::kSpace:
      break;
  }
  return ' ';
}

// The field that starts at `p` of a line cut by `sep`; `next` is set past its separator, or
// past the end of the line when it is the last field.
std::string_view cutField(std::string_view line, std::size_t p, char sep, std::size_t& next) {
  const std::size_t start = p;
  // Leading blanks are skipped without passing the separator itself, so a tab separator is never
  // mistaken for a blank here.
  while (p < line.size() && line[p] != sep && isBlank(line[p]))
    ++p;
  if (p < line.size() && line[p] == '"') {
    // A quoted field: find the closing quote, "" standing for a quote inside.
    std::size_t q = p + 1;
    for (;;) {
      q = line.find('"', q);
      // next lands past the end, so the caller's loop over columns stops.
      if (q == std::string_view::npos) {  // unclosed: runs to the end of the line
        next = line.size() + 1;
        return trimBlanks(line.substr(p + 1));
      }
      // A doubled quote is stepped over; the returned text keeps both quote characters.
      if (q + 1 < line.size() && line[q + 1] == '"') {
        q += 2;
        continue;
      }
      break;
    }
    std::size_t after = q + 1;
    while (after < line.size() && line[after] != sep && isBlank(line[after]))
      ++after;
    // The quoted form holds only when blanks alone lie between the closing quote and the separator
    // or the line end.
    if (after == line.size() || line[after] == sep) {
      next = after + 1;
      return trimBlanks(line.substr(p + 1, q - p - 1));
    }
    // Text after the closing quote: the field is plain text, up to the next separator.
  }
  // A plain field runs from `start`, its leading blanks trimmed; the last field sets next to size
  // + 1.
  const std::size_t end = std::min(line.find(sep, start), line.size());
  next = end + 1;
  return trimBlanks(line.substr(start, end - start));
}

}  // namespace

std::string_view separatorName(Separator separator) {
  switch (separator) {
    case Separator::kTab:
      return "tab";
    case Separator::kComma:
      return "comma";
    case Separator::kSemicolon:
      return "semicolon";
    case Separator::kSpace:
      break;
  }
  return "space";
}

std::string_view decimalName(DecimalMark decimal) {
  return decimal == DecimalMark::kComma ? "comma" : "point";
}

std::string columnsText(const Columns& columns) {
  std::string text;
  for (int i = 0; i < columns.count; ++i) {
    // Joins as "1, 2 and 3", and "4" for a single column.
    if (i > 0) text += i + 1 == columns.count ? " and " : ", ";
    text += std::to_string(columns.field[static_cast<std::size_t>(i)]);
  }
  return text;
}

bool isBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), isBlank);
}

bool isCommentLine(std::string_view line) {
  const std::string_view text = trimBlanks(line);
  return !text.empty() && std::strchr("#%*!", text.front()) != nullptr;
}

std::optional<double> fieldNumber(std::string_view field, DecimalMark decimal, bool minusInfinity) {
  if (field.empty()) return std::nullopt;
  // Case does not matter, so "-INF" counts; this is allowed only where the caller asks for it.
  if (minusInfinity &&
      (equalsIgnoringCase(field, "-inf") || equalsIgnoringCase(field, "-infinity"))) {
    return -std::numeric_limits<double>::infinity();
  }
  if (decimal == DecimalMark::kPoint) return wholeNumber(field);
  // The decimal comma: read as a point in a copy, and refuse a point of the field's own.
  if (field.find('.') != std::string_view::npos) return std::nullopt;
  // Fields up to 64 characters are copied on the stack; longer ones go to a heap string.
  std::array<char, 64> small{};
  std::string large;
  char* copy = small.data();
  if (field.size() > small.size()) {
    large.resize(field.size());
    copy = large.data();
  }
  std::replace_copy(field.begin(), field.end(), copy, ',', '.');
  return wholeNumber({copy, field.size()});
}

bool looksLikeNumber(std::string_view field) {
  // At least one digit and only digits and "+-.,eE": "1.2.3" looks like a number, "abc" does not.
  return std::any_of(field.begin(), field.end(), isDigit) &&
         std::all_of(field.begin(), field.end(),
                     [](char c) { return isDigit(c) || std::strchr("+-.,eE", c) != nullptr; });
}

bool holdsDecimalComma(std::string_view text) {
  // A comma only counts between two digits: "1,5" holds one, "1, 5" and ",5" do not.
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == ',' && isDigit(text[i - 1]) && isDigit(text[i + 1])) return true;
  }
  return false;
}

std::array<std::string_view, 3> chosenFields(std::string_view line, Separator separator,
                                             const Columns& columns) {
  std::array<std::string_view, 3> chosen{};
  // No field is cut past the highest column named.
  std::int64_t last = 0;
  for (int i = 0; i < columns.count; ++i)
    last = std::max(last, columns.field[static_cast<std::size_t>(i)]);
  // Every slot naming the column gets the field, so one column may fill more than one slot.
  const auto keep = [&](std::int64_t column, std::string_view field) {
    for (int i = 0; i < columns.count; ++i) {
      if (columns.field[static_cast<std::size_t>(i)] == column) {
        chosen[static_cast<std::size_t>(i)] = field;
      }
    }
  };
  std::size_t p = 0;
  // Runs of blanks separate the fields, without quoting; columns beyond the line's end stay empty
  // views.
  if (separator == Separator::kSpace) {
    for (std::int64_t column = 1; column <= last; ++column) {
      while (p < line.size() && isBlank(line[p]))
        ++p;
      if (p == line.size()) break;
      const std::size_t start = p;
      while (p < line.size() && !isBlank(line[p]))
        ++p;
      keep(column, line.substr(start, p - start));
    }
    return chosen;
  }
  const char sep = separatorChar(separator);
  // p == size still cuts one more field, the empty one after a trailing separator.
  for (std::int64_t column = 1; column <= last && p <= line.size(); ++column) {
    std::size_t next = 0;
    keep(column, cutField(line, p, sep, next));
    p = next;
  }
  return chosen;
}

LineClass classifyLine(std::string_view line, const LineFormat& format, const Columns& columns,
                       bool dbLevels) {
  LineClass result;
  if (isBlankLine(line)) return result;
  if (isCommentLine(line)) {
    result.kind = LineKind::kComment;
    return result;
  }
  result.fields = chosenFields(line, format.separator, columns);
  result.kind = LineKind::kData;
  for (int i = 0; i < columns.count; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const std::string_view field = result.fields[index];
    const std::optional<double> number =
        fieldNumber(field, format.decimal, dbLevels && columns.count == 2 && i == 1);
    if (number) {
      result.numbers[index] = *number;
      continue;
    }
    // A field that looks numeric but does not parse stops the line at once. A field with no number
    // only marks the line kNoNumber, and later fields are still checked, so a later stop wins.
    if (looksLikeNumber(field)) {
      result.kind = LineKind::kStop;
      result.stopIndex = i;
      return result;
    }
    result.kind = LineKind::kNoNumber;
  }
  return result;
}

}  // namespace kelmor::prep
