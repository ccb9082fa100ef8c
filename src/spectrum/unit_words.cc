/*
 * Looks for a unit marker anywhere in a header line and returns the whole whitespace-bounded token
 * that holds it. It also checks whether a file's own name holds "psd" in any case with no letter
 * on either side. Only ASCII letters count as letters.
 */
#include "spectrum/unit_words.h"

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

// Whether a unit match starts at `at`.
bool unitAt(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  // Only a letter before "dB" rules it out, so "dBV" still matches.
  if (rest.starts_with("dB")) return !letterBefore(text, at);
  for (const std::string_view unit : {"/Hz", "rtHz", "\xE2\x88\x9AHz", "sqrt(Hz)"}) {
    if (rest.starts_with(unit)) return true;
  }
  for (const std::string_view word : {"PSD", "ASD"}) {
    // Digits and punctuation do not count as letters, so "PSD2" and "(ASD)" match but "PSDs" does
    // not.
    if (rest.starts_with(word)) return !letterBefore(text, at) && !letterAfter(text, at + 3);
  }
  return false;
}

}  // namespace

std::optional<std::string_view> unitWord(std::string_view line) {
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (!unitAt(line, at)) continue;
    std::size_t first = at;
    // This widens the match to its token, so a match on "/Hz" inside "V/Hz" returns "V/Hz".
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
  // Written as at + 3 <= size, the test cannot wrap around when the name is shorter than 3.
  for (std::size_t at = 0; at + 3 <= name.size(); ++at) {
    if (lower(name[at]) == 'p' && lower(name[at + 1]) == 's' && lower(name[at + 2]) == 'd' &&
        !letterBefore(name, at) && !letterAfter(name, at + 3)) {
      return true;
    }
  }
  return false;
}

}  // namespace kelmor
