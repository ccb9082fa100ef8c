// How the console shows a piece of the input (a token where reading stopped, a word of the
// header, a file name): its first kShownBytes bytes, each byte outside 0x21-0x7E as '?', and
// "..." appended when it was cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelmor {

inline constexpr std::size_t kShownBytes = 32;

std::string shownText(std::string_view text);

}  // namespace kelmor
