// Evidence that a file holds levels or densities rather than amplitudes: the words of its
// heading and its name.
//
// A heading names a level or a density when it contains, case-sensitively:
// - "dB" not preceded by an ASCII letter ("dB", "dBV", "dBFS", "(dB)", "SPL(dB)"; not "IdB");
// - "/Hz", "rtHz", "√Hz" (UTF-8) or "sqrt(Hz)";
// - "PSD" or "ASD" neither preceded nor followed by an ASCII letter.
// A file name says it holds a density when its own name (after the last '/', and on Windows
// also after the last '\') contains "psd" in any letter case, neither preceded nor followed by
// an ASCII letter ("HALT_psd.txt", "flight.psd"; not "lapsdx.txt"). "asd" is left out: it is
// too common a name typed in a hurry.
#pragma once

#include <optional>
#include <string_view>

namespace kelmor {

// The whitespace-delimited word of `line` that holds the leftmost match, or nullopt.
std::optional<std::string_view> unitWord(std::string_view line);

// The file's own name: the part of `path` after its last separator.
std::string_view ownName(std::string_view path);

// Whether the file's own name says it holds a density.
bool nameSaysDensity(std::string_view path);

}  // namespace kelmor
