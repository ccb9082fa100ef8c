#include "text/shown_text.h"

#include <cstdint>

namespace kelmor {
namespace {

// The length of the valid UTF-8 sequence of two to four bytes at the start of `text` that may be
// shown as it is; 0 when there is none.
std::size_t shownSequence(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  const bool hidden = (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
                      (code >= 0x2066 && code <= 0x2069) || code == 0x200E || code == 0x200F ||
                      code == 0x061C || code == 0x2028 || code == 0x2029 || code == 0xFEFF;
  return hidden ? 0 : length;
}

}  // namespace

std::string shownText(std::string_view text) {
  std::string shown;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t sequence = shownSequence(text.substr(at));
    const std::size_t length = sequence > 0 ? sequence : 1;
    if (at + length > kShownBytes) break;
    if (sequence > 0) {
      shown.append(text.substr(at, sequence));
    } else {
      const char c = text[at];
      shown += (c >= 0x21 && c <= 0x7E) ? c : '?';
    }
    at += length;
  }
  if (at < text.size()) shown += "...";
  return shown;
}

}  // namespace kelmor
