/*
 * Converts data lines, handed in one at a time, into "FREQUENCY AMPLITUDE" text lines that are
 * buffered and passed to a TextSink in pieces of about 64 KiB. take() checks the frequency and
 * computes the line's power through lineValue. When folding, it routes lines of the other half
 * into mirrors_. It then either streams the line through emit() or keeps it in lines_ when
 * collects() says the whole set is needed. finish() folds or sorts the kept lines, turns densities
 * into line powers (by --df, by even spacing or by grid resampling), emits them and flushes.
 * stop() stores a single error, after which the caller calls nothing more.
 */
#include "prep/convert.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "prep/decimal_step.h"
#include "prep/density.h"
#include "prep/figures.h"
#include "prep/folding.h"
#include "prep/grid.h"
#include "prep/line_value.h"

namespace kelmor::prep {
namespace {

// emit flushes once buffer_ reaches this many bytes, so every append to the sink but the last
// carries at least 65536 bytes.
constexpr std::size_t kFlushSize = 1 << 16;

// A window name paired with its noise bandwidth in lines, found by exact name in
// windowNoiseBandwidth.
struct Window {
  std::string_view name;
  double noiseBandwidth;  // in lines
};
constexpr std::array<Window, 4> kWindows = {{
    {"hann", 1.5},
    {"hamming", 1.363},
    {"blackman", 1.727},
    {"flattop", 3.770},
}};

// The grid step as given, or its shortest form when the text is not a decimal number.
DecimalStep gridStep(const ConvertOptions& options) {
  // Text that parses keeps its exact digits for the written grid frequencies; otherwise the
  // shortest text of the grid double is parsed, which relies on options.grid being set, as it is
  // whenever emitGrid runs.
  if (auto step = DecimalStep::parse(options.gridText)) return *std::move(step);
  return *DecimalStep::parse(shortest(*options.grid));
}

}  // namespace

// Linear search over the table; the comparison is exact and case-sensitive, so "Hann" gives
// nullopt.
std::optional<double> windowNoiseBandwidth(std::string_view name) {
  for (const Window& window : kWindows) {
    if (window.name == name) return window.noiseBandwidth;
  }
  return std::nullopt;
}

Converter::Converter(ConvertOptions options, TextSink& out)
    : options_(std::move(options)), out_(out) {
  if (options_.density != Density::kNone) {
    // Breakpoints interpolated log-log define the density everywhere between them.
    bands_.emplace(!options_.loglog);
    // Set for every density, streamed with --df or collected until finish.
    summary_.bandsChecked = true;
  }
  // With --df the line bandwidth is known before any line, so the summary records it here.
  if (options_.df) {
    summary_.bandwidthFrom = Bandwidth::kDf;
    summary_.bandwidth = *options_.df;
  }
}

// Lines are held until finish when folding needs mirrors paired with their partners, or when a
// density without --df needs all lines for its spacing or grid; otherwise take streams each line.
bool Converter::collects() const {
  return options_.folding != Folding::kNone || (options_.density != Density::kNone && !options_.df);
}

// Callers return this status directly, so only one error is ever kept.
Converter::Status Converter::stop(ConvertError error) {
  error_ = std::move(error);
  return Status::kStopped;
}

Converter::Status Converter::take(const DataLine& line) {
  ++summary_.linesTaken;
  // Adding 0.0 turns -0.0 into +0.0, so such a line prints as 0 and folds like 0.
  const double frequency = line.frequency + 0.0;  // -0 is 0
  const bool twoSided = options_.folding == Folding::kTwoSided;
  // Only two-sided folding accepts negative frequencies; with Nyquist folding a negative frequency
  // stops here too.
  if (frequency < 0.0 && !twoSided) {
    return stop({line.line, "a frequency below zero (" + shortest(frequency) +
                                " Hz): a spectrum with negative frequencies needs --two-sided"});
  }
  auto value = lineValue(line, options_);
  if (auto* error = std::get_if<ConvertError>(&value)) return stop(std::move(*error));
  const LineValue& v = std::get<LineValue>(value);
  if (v.minusInfinity) ++summary_.minusInfinity;
  // Unscaled power at the normalized frequency; --df is applied later, on the streamed path or in
  // finish.
  PowerLine kept{line.line, frequency, v.power};

  if (options_.folding == Folding::kNyquist) {
    const double nyquist = options_.nyquist;
    // With nyquist 500, a line at 600 is mirrored to 2 * 500 - 600 = 400 and waits in mirrors_ for
    // fold(). Lines at 2 * nyquist are only counted, and lines past it stop the conversion.
    switch (nyquistPlace(frequency, nyquist)) {
      case NyquistPlace::kLowerHalf:
        break;
      case NyquistPlace::kMirror:
        mirrors_.push_back({line.line, 2.0 * nyquist - frequency, v.power});
        return Status::kOk;
      case NyquistPlace::kDropped:
        // The post-increment compares the old count, so only the first dropped line sets
        // firstDropped.
        if (summary_.linesDropped++ == 0) summary_.firstDropped = line.line;
        return Status::kOk;
      case NyquistPlace::kBeyond:
        return stop({line.line, "frequency " + shortest(frequency) + " lies beyond " +
                                    shortest(2.0 * nyquist) + " Hz, twice --nyquist " +
                                    shortest(nyquist) +
                                    ": a whole FFT stored from 0 to fs ends at fs"});
    }
  } else if (twoSided && frequency < 0.0) {
    // A line at -250 Hz becomes a mirror at 250 Hz, merged with its partner in finish.
    mirrors_.push_back({line.line, -frequency, v.power});
    return Status::kOk;
  }
  if (collects()) {
    lines_.push_back(kept);
    return Status::kOk;
  }
  if (bands_) {
    // Streamed spacings come from neighbouring lines in file order, the first line giving none.
    if (previous_) bands_->addSpacing(*previous_, frequency);
    previous_ = frequency;
  }
  // p = d * df for a streamed density; amplitudes never carry --df.
  if (options_.df) kept.power *= *options_.df;
  return emit(kept);
}

Converter::Status Converter::emit(const PowerLine& line, std::string_view gridText) {
  double power = line.power;
  if (options_.enbw) power /= *options_.enbw;
  // The division by --enbw or an earlier product can leave the double range; the line is then
  // refused before anything of it is buffered.
  if (!std::isfinite(power)) {
    std::optional<std::int64_t> number;
    // Input line numbers are 1-based; emitGrid passes 0 for a grid point, which names no input
    // line.
    if (line.line > 0) number = line.line;
    const std::string frequency =
        gridText.empty() ? shortest(line.frequency) : std::string(gridText);
    return stop({number, "the power at " + frequency +
                             " Hz is beyond the range of numbers (about 1.8e308)"});
  }
  if (gridText.empty()) {
    appendShortest(line.frequency, buffer_);
  } else {
    buffer_.append(gridText);
  }
  buffer_ += ' ';
  appendShortest(std::sqrt(power), buffer_);
  buffer_ += '\n';
  // The power after the --enbw division is summed, so totalRms matches the written amplitudes.
  sumOfPowers_ += power;
  ++summary_.linesWritten;
  // Every written frequency, grid points included, reaches the band check.
  if (bands_) bands_->addWritten(line.frequency);
  if (buffer_.size() >= kFlushSize) return flush();
  return Status::kOk;
}

Converter::Status Converter::flush() {
  // The buffer is cleared whether or not the sink accepted it.
  const bool written = out_.append(buffer_);
  buffer_.clear();
  return written ? Status::kOk : Status::kWriteFailed;
}

Converter::Status Converter::finish() {
  Status status = Status::kOk;
  if (collects()) {
    // Two-sided folding without any negative line means the file most likely runs from 0 to fs.
    if (options_.folding == Folding::kTwoSided && mirrors_.empty()) {
      return stop({std::nullopt,
                   "no frequency below zero; a spectrum stored from 0 to fs needs --nyquist FS/2"});
    }
    if (options_.folding != Folding::kNone) {
      // mirrors_ is handed over by move, so it is not read again after folding.
      const FoldCounts counts = fold(lines_, std::move(mirrors_));
      summary_.mirrorsMerged = counts.merged;
      summary_.mirrorsMoved = counts.moved;
    } else {
      // Without folding, only a density without --df is collected; its spacing and grid both need
      // sorted lines.
      sortByFrequency(lines_);
    }
    // Amplitudes are collected only through folding, and a bandwidth of 1.0 leaves their powers as
    // they are.
    status = options_.density == Density::kNone ? emitLines(lines_, 1.0) : emitDensity(lines_);
  }
  // The last flush runs only on success, but totalRms and resolvedFrom are filled either way.
  if (status == Status::kOk) status = flush();
  summary_.totalRms = std::sqrt(sumOfPowers_);
  if (bands_) summary_.resolvedFrom = bands_->lowestResolved();
  return status;
}

Converter::Status Converter::emitLines(const std::vector<PowerLine>& lines, double bandwidth) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PowerLine line = lines[i];
    // Spacings are those of consecutive kept lines, taken before the power is scaled.
    if (bands_ && i > 0) bands_->addSpacing(lines[i - 1].frequency, line.frequency);
    line.power *= bandwidth;
    if (const Status status = emit(line); status != Status::kOk) {
      return status;
    }
  }
  return Status::kOk;
}

Converter::Status Converter::emitDensity(const std::vector<PowerLine>& lines) {
  if (options_.df) return emitLines(lines, *options_.df);
  const bool grid = options_.grid.has_value();
  // Equal frequencies would give a zero spacing, so they are refused before spacing or resampling.
  if (auto repeat = findRepeatedFrequency(lines, grid)) return stop(*std::move(repeat));
  if (grid) return emitGrid(lines);
  auto spacing = evenSpacing(lines);
  if (auto* error = std::get_if<ConvertError>(&spacing)) return stop(std::move(*error));
  const LineSpacing& even = std::get<LineSpacing>(spacing);
  // Recorded only once evenSpacing succeeded, so a failing density leaves the summary at kNone.
  summary_.bandwidthFrom = Bandwidth::kSpacing;
  summary_.bandwidth = even.width;
  summary_.spacingsUsed = even.used;
  summary_.spacings = even.count;
  return emitLines(lines, even.width);
}

Converter::Status Converter::emitGrid(const std::vector<PowerLine>& lines) {
  // Resampling interpolates between neighbours, which needs at least two lines.
  if (lines.size() < 2) {
    return stop({std::nullopt,
                 "a density of one line cannot be resampled: give --df HZ in place of --grid"});
  }
  const DecimalStep step = gridStep(options_);
  // The lines are sorted, so front and back bound the frequencies the grid may cover.
  auto range = gridRange(step, lines.front().frequency, lines.back().frequency);
  if (auto* error = std::get_if<ConvertError>(&range)) return stop(std::move(*error));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // bands_ is always set here, because this path only runs for a density.
    bands_->addSpacing(lines[i - 1].frequency, lines[i].frequency);
  }
  summary_.bandwidthFrom = Bandwidth::kGrid;
  Status status = Status::kOk;
  // The callback's status is captured by reference: returning false ends resampling, and the first
  // failing status is returned. The first point sets gridFirst, and each later one only moves
  // gridLast.
  resample(lines, step, std::get<GridRange>(range), options_.loglog, [&](const GridPoint& point) {
    if (summary_.gridFirst.empty()) summary_.gridFirst = point.text;
    summary_.gridLast = point.text;
    status = emit({0, point.frequency, point.power}, point.text);
    return status == Status::kOk;
  });
  return status;
}

}  // namespace kelmor::prep
