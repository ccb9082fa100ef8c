#include "checks/unit_words.h"

#include <array>
#include <cstddef>

#include "text/characters.h"

namespace kelmor {
namespace {

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool letterBefore(std::string_view text, std::size_t at) {
  return at > 0 && isLetter(text[at - 1]);
}

bool letterAfter(std::string_view text, std::size_t end) {
  return end < text.size() && isLetter(text[end]);
}

// Whether `text` starts with `word` in any letter case.
bool startsWithAnyCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(text[i]) != word[i]) return false;
  }
  return true;
}

// `word` (lower case) at `at` in any letter case, neither after nor before a letter.
bool wordAt(std::string_view text, std::size_t at, std::string_view word) {
  return startsWithAnyCase(text.substr(at), word) && !letterBefore(text, at) &&
         !letterAfter(text, at + word.size());
}

// Whether the letters just before the '/' at `slash` (back to the first byte that is not a
// letter; a final '.' allowed) name the frequency: "Frequency/Hz" is a quantity and its unit.
bool frequencyBefore(std::string_view text, std::size_t slash) {
  std::size_t end = slash;
  if (end > 0 && text[end - 1] == '.') --end;
  std::size_t first = end;
  while (first > 0 && isLetter(text[first - 1]))
    --first;
  const std::string_view letters = text.substr(first, end - first);
  for (const std::string_view word : {"f", "freq", "frequency"}) {
    if (letters.size() == word.size() && startsWithAnyCase(letters, word)) return true;
  }
  return false;
}

// Whether a unit match starts at `at`.
bool unitAt(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  // Levels: decibels in any case.
  if (startsWithAnyCase(rest, "db")) return !letterBefore(text, at);
  // Densities.
  if (rest.starts_with("/Hz")) return !frequencyBefore(text, at);
  for (const std::string_view unit : {"rtHz", "\xE2\x88\x9AHz", "sqrt(Hz)"}) {
    if (rest.starts_with(unit)) return true;
  }
  for (const std::string_view word : {"PSD", "ASD"}) {
    if (rest.starts_with(word)) return !letterBefore(text, at) && !letterAfter(text, at + 3);
  }
  // Frequencies in another unit than hertz (kHz, MHz, GHz, and mHz, in any case), cycles or
  // revolutions per minute, and a time column.
  if (rest.size() >= 3 &&
      (lower(rest[0]) == 'k' || lower(rest[0]) == 'm' || lower(rest[0]) == 'g') &&
      startsWithAnyCase(rest.substr(1), "hz")) {
    return !letterBefore(text, at);
  }
  if (wordAt(text, at, "cpm") || wordAt(text, at, "rpm")) return true;
  for (const std::string_view word : {"Time", "time", "TIME"}) {
    if (rest.starts_with(word)) return !letterBefore(text, at) && !letterAfter(text, at + 4);
  }
  return false;
}

}  // namespace

std::optional<std::string_view> unitWord(std::string_view line) {
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (!unitAt(line, at)) continue;
    std::size_t first = at;
    while (first > 0 && !isSpace(line[first - 1]))
      --first;
    std::size_t last = at;
    while (last < line.size() && !isSpace(line[last]))
      ++last;
    return line.substr(first, last - first);
  }
  return std::nullopt;
}

std::string_view ownName(std::string_view path) {
#ifdef _WIN32
  const std::size_t separator = path.find_last_of("/\\");
#else
  const std::size_t separator = path.find_last_of('/');
#endif
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

bool nameSaysDensity(std::string_view path) {
  const std::string_view name = ownName(path);
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (wordAt(name, at, "psd") || wordAt(name, at, "asd")) return true;
  }
  return false;
}

}  // namespace kelmor
