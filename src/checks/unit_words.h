// Evidence that a file holds levels or densities rather than amplitudes: the words of its
// heading and its name.
//
// A heading names a unit the numbers are not read in when it contains:
// - levels: "dB" in any letter case, not preceded by an ASCII letter ("dB", "dBV", "(db)",
//   "SPL(dB)"; not "IdB");
// - densities: "/Hz", except after a frequency word ("f", "freq" or "frequency" in any case, the
//   letters just before the slash, a final '.' allowed: "Frequency/Hz", "Freq./Hz" are a quantity
//   and its unit), "rtHz", "√Hz" (UTF-8), "sqrt(Hz)"; "PSD" or "ASD" neither preceded nor
//   followed by an ASCII letter;
// - frequencies in other units: "kHz", "MHz", "GHz" (and "mHz") in any case, not preceded by an
//   ASCII letter; "CPM" or "RPM" in any case, and "Time", "time" or "TIME" (a time column),
//   neither preceded nor followed by an ASCII letter.
// Other letters are matched as written.
// A file name says it holds a density when its own name (after the last '/', and on Windows
// also after the last '\') contains "psd" or "asd" in any letter case, neither preceded nor
// followed by an ASCII letter ("HALT_psd.txt", "flight.psd", "noise_asd.txt"; not
// "lapsdx.txt").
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
