// How the console shows a piece of the input (a token where reading stopped, a word of the
// header, a file name): at most its first kShownBytes bytes, with "..." appended when it was cut.
//
// Printable ASCII (0x21-0x7E) is shown as it is, and so is a valid UTF-8 sequence of two to four
// bytes (no overlong form, no surrogate, nothing above U+10FFFF), except the characters that
// would make the console lie about the text: the C1 controls (U+0080-U+009F), the bidirectional
// controls and marks (U+202A-U+202E, U+2066-U+2069, U+200E, U+200F, U+061C), the line and
// paragraph separators (U+2028, U+2029) and U+FEFF. Every other byte (invalid UTF-8, those
// characters, control bytes, DEL, the space) is shown as '?', one per byte. The cut never splits
// a sequence that is shown as it is: it falls before it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelmor {

inline constexpr std::size_t kShownBytes = 32;

std::string shownText(std::string_view text);

}  // namespace kelmor
