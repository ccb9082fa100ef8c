// kelmor-prep's conversion: from the numbers of the data lines, in file order, to the lines of
// an amplitude spectrum (frequency in Hz, RMS amplitude), in the order given by the options.
//
// The reading side (what is a data line, which fields, the decimal mark) hands each data line on
// as a DataLine; this side applies, in this order: dB, scale, the line's power (peak, density),
// folding (two-sided, Nyquist) and sorting, densities to line powers (df, grid, even spacing),
// the window's noise bandwidth, and writes the lines. Errors name their line and say why, as one
// line of text without the program's prefix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmor::prep {

// One data line as read.
struct DataLine {
  std::int64_t line;  // 1-based line number in the input
  double frequency;   // Hz, as read
  double value;       // the value field, or sqrt(RE^2 + IM^2); a dB level may be -infinity
};

enum class Density { kNone, kPsd, kAsd };
enum class Folding { kNone, kTwoSided, kNyquist };

struct ConvertOptions {
  std::optional<double> dbReference;  // values are dB re this
  bool peak = false;                  // values are peak amplitudes
  double scale = 1.0;                 // multiplies each value after dB
  std::string scaleText = "1";        // as given (for the summary)
  Density density = Density::kNone;
  std::optional<double> df;    // bandwidth of each density line, Hz
  std::optional<double> grid;  // resampling step, Hz
  std::string gridText;        // as given: grid frequencies are written as exact k*HZ
  bool loglog = false;
  Folding folding = Folding::kNone;
  double nyquist = 0.0;        // Hz, with Folding::kNyquist
  std::optional<double> enbw;  // noise bandwidth of the window, in lines
  std::string windowName;      // "hann", ... or empty when --enbw was given
};

// Receives the output text, a piece at a time; false when writing failed (the conversion stops).
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual bool append(std::string_view text) = 0;
};

struct ConvertError {
  std::optional<std::int64_t> line;  // the line it names, when it names one
  std::string message;               // without prefix, e.g. "a value below zero: ..."
};

}  // namespace kelmor::prep
