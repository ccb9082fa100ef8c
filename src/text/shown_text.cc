/*
 * Keeps up to kShownBytes bytes, each outside 0x21-0x7E as '?', with "..." when cut.
 */
#include "text/shown_text.h"

namespace kelmor {

std::string shownText(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, kShownBytes))
    shown += (c >= 0x21 && c <= 0x7E) ? c : '?';
  if (text.size() > kShownBytes) shown += "...";
  return shown;
}

}  // namespace kelmor
