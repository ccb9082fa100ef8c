// kelmor-prep's conversion: from the numbers of the data lines, in file order, to the lines of
// an amplitude spectrum (frequency in Hz, RMS amplitude), in the order given by the options.
//
// The reading side (what is a data line, which fields, the decimal mark) hands each data line on
// as a DataLine; this side applies, in this order:
//  1. the value: dB (x = REF * 10^(L / 20), a level of -infinity gives 0), then the scale;
//  2. the line's power p: x^2 for an amplitude (x^2 / 2 for a peak amplitude), the density
//     d = x (PSD) or x^2 (ASD);
//  3. folding (two-sided, Nyquist: folding.h), then the lines sorted by frequency;
//  4. densities to line powers: p = d * df; or the density resampled onto a grid (grid.h); or
//     p = d * w with w the spacing of evenly spaced lines (density.h);
//  5. p / B, the window's noise bandwidth in lines;
// and writes one line per point, "FREQUENCY AMPLITUDE\n", the amplitude sqrt(p): frequencies of
// the file and amplitudes in the shortest form that reads back to the same double, grid
// frequencies as the exact decimal k * HZ. No header. File order, unless folding or a density
// without --df sorted the lines.
//
// Memory stays constant for amplitudes and for densities with --df; folding, a grid and a
// density without --df keep the lines (24 bytes each) until the end.
//
// Errors say why in one line of text, without the program's prefix; those about one line name
// it in ConvertError::line (the message does not repeat it). Besides those of the steps
// (line_value.h, density.h, grid.h): a frequency below zero without two-sided folding ("a
// frequency below zero (-1 Hz): a spectrum with negative frequencies needs --two-sided"), a line
// beyond 2 * HZ with Nyquist folding, two-sided folding without a line below zero ("no frequency
// below zero; a spectrum stored from 0 to fs needs --nyquist FS/2"), a grid over one line, and a
// power that leaves the double range on the way (a sum, --df, the window).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prep/power_line.h"
#include "prep/resolution.h"

namespace kelmor::prep {

// One data line as read.
struct DataLine {
  std::int64_t line;  // 1-based line number in the input
  double frequency;   // Hz, as read; finite
  // The value field, or sqrt(RE^2 + IM^2); finite, but a dB level may be -infinity.
  double value;
};

enum class Density { kNone, kPsd, kAsd };
enum class Folding { kNone, kTwoSided, kNyquist };

// A valid combination, as the command line accepts it: peak only for amplitudes, df or grid only
// for a density and not both, loglog only with a grid, enbw only for amplitudes, every figure
// finite and > 0.
struct ConvertOptions {
  std::optional<double> dbReference;  // values are dB re this
  bool peak = false;                  // values are peak amplitudes
  double scale = 1.0;                 // multiplies each value after dB
  std::string scaleText = "1";        // as given (for the summary)
  Density density = Density::kNone;
  std::optional<double> df;    // bandwidth of each density line, Hz
  std::optional<double> grid;  // resampling step, Hz
  std::string gridText;        // as given: grid frequencies are written as exact k*HZ
                               // (empty, or not a decimal number: the shortest form of
                               // grid stands for it)
  bool loglog = false;
  Folding folding = Folding::kNone;
  double nyquist = 0.0;        // Hz, with Folding::kNyquist
  std::optional<double> enbw;  // noise bandwidth of the window, in lines
  std::string windowName;      // "hann", ... or empty when --enbw was given
};

// The noise bandwidth in lines of a window --window names: hann 1.5, hamming 1.363, blackman
// 1.727, flattop 3.770; nullopt for any other name.
std::optional<double> windowNoiseBandwidth(std::string_view name);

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

// Where the bandwidth of a density's lines came from.
enum class Bandwidth {
  kNone,     // not a density
  kDf,       // --df
  kSpacing,  // the spacing of evenly spaced lines
  kGrid,     // the grid's cells
};

// What the conversion did, for the summary (summaryLines below).
struct ConvertSummary {
  std::int64_t linesTaken = 0;     // data lines handed in: N of a whole FFT
  std::int64_t minusInfinity = 0;  // dB levels of -infinity, taken as 0
  std::int64_t mirrorsMerged = 0;  // folding: mirror lines merged into their partner
  std::int64_t mirrorsMoved = 0;   // folding: mirror lines without one, moved over
  std::int64_t linesDropped = 0;   // Nyquist: lines at 2 * HZ, dropped
  std::int64_t firstDropped = 0;   // the line number of the first of them
  Bandwidth bandwidthFrom = Bandwidth::kNone;
  double bandwidth = 0.0;         // Hz, with kDf and kSpacing
  std::int64_t spacingsUsed = 0;  // kSpacing: the spacings within 1 % of the median ...
  std::int64_t spacings = 0;      // ... of all spacings
  std::string gridFirst;          // kGrid: the first and last grid frequency written
  std::string gridLast;
  // A density: the resolved bands were looked for (resolution.h). Streamed with --df, the
  // neighbouring frequencies are those of neighbouring lines in file order.
  bool bandsChecked = false;
  std::optional<double> resolvedFrom;  // the centre of the lowest resolved band (Hz)
  std::int64_t linesWritten = 0;
  double totalRms = 0.0;  // sqrt of the sum of the written powers
};

// Converts the data lines one at a time and writes the result to a sink.
class Converter {
 public:
  enum class Status {
    kOk,
    kStopped,      // the input cannot be converted: error() says why
    kWriteFailed,  // the sink refused text; the caller knows why
  };

  // `out` must outlive the converter.
  Converter(ConvertOptions options, TextSink& out);

  // The next data line, in file order. After a status other than kOk, call nothing more.
  Status take(const DataLine& line);
  // After the last line: writes what is still kept and flushes the output.
  Status finish();

  const std::optional<ConvertError>& error() const { return error_; }
  // Complete once finish() returned kOk.
  const ConvertSummary& summary() const { return summary_; }

 private:
  bool collects() const;
  Status stop(ConvertError error);
  // Writes a line: its frequency in the shortest form, or `gridText` for a grid point.
  Status emit(const PowerLine& line, std::string_view gridText = {});
  Status emitLines(const std::vector<PowerLine>& lines, double bandwidth);
  Status emitDensity(const std::vector<PowerLine>& lines);
  Status emitGrid(const std::vector<PowerLine>& lines);
  Status flush();

  ConvertOptions options_;
  TextSink& out_;
  std::string buffer_;
  std::vector<PowerLine> lines_;    // kept lines: all, or the lower half when folding
  std::vector<PowerLine> mirrors_;  // folding: lines of the other half, mirrored
  std::optional<BandResolution> bands_;
  std::optional<double> previous_;  // the previous frequency, for streamed spacings
  double sumOfPowers_ = 0.0;
  std::optional<ConvertError> error_;
  ConvertSummary summary_;
};

// The summary: each conversion with its figures, the bands resolved (a density), the lines
// written to `destination` (the output's name as it is to be shown, or "standard output") and
// the total RMS amplitude. One fact per line, without the program's prefix or a line end.
std::vector<std::string> summaryLines(const ConvertOptions& options, const ConvertSummary& summary,
                                      std::string_view destination);

}  // namespace kelmor::prep
