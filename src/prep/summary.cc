// The summary of a conversion, one fact per line.
#include <string>
#include <vector>

#include "prep/convert.h"
#include "prep/figures.h"

namespace kelmor::prep {
namespace {

// Only n == 1 takes the singular, so 0 gives "0 lines" and 2 gives "2 lines".
std::string count(std::int64_t n, const std::string& singular, const std::string& plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

// Appends, in this order and each only when its option is set: the dB conversion, the count of
// -inf levels, the scale factor, the peak-to-RMS division and the density type.
void describeValues(const ConvertOptions& options, const ConvertSummary& summary,
                    std::vector<std::string>& lines) {
  if (options.dbReference) {
    const std::string reference = shortest(*options.dbReference);
    lines.push_back("levels in dB re " + reference + " converted: value = " + reference +
                    " x 10^(level/20)");
    // This line is nested under the dB branch, so -inf levels are only mentioned when a dB
    // conversion was done.
    if (summary.minusInfinity > 0) {
      lines.push_back(count(summary.minusInfinity, "level", "levels") + " of -inf taken as 0");
    }
  }
  // A scale of exactly 1 changes nothing, so nothing is said. The text the operator typed
  // (scaleText) is shown when there is one, and the formatted number otherwise.
  if (options.scale != 1.0) {
    const std::string scale =
        options.scaleText.empty() ? shortest(options.scale) : options.scaleText;
    lines.push_back("values multiplied by " + scale);
  }
  if (options.peak) lines.push_back("peak amplitudes converted to RMS: divided by sqrt(2)");
  // Any other Density value adds no line.
  if (options.density == Density::kPsd) {
    lines.push_back("values taken as a power spectral density (unit^2/Hz)");
  } else if (options.density == Density::kAsd) {
    lines.push_back(
        "values taken as an amplitude spectral density (unit/sqrt(Hz)), squared to a power "
        "spectral density");
  }
}

// Called only when folding is on. A two-sided spectrum mirrors -f onto +f, while a whole FFT folds
// at the Nyquist frequency. In that case, with nyquist 500 the mirror of a line at f is the line
// at 1000 - f.
void describeFolding(const ConvertOptions& options, const ConvertSummary& summary,
                     std::vector<std::string>& lines) {
  const std::string moved = count(summary.mirrorsMoved, "line", "lines") + " without a partner";
  if (options.folding == Folding::kTwoSided) {
    lines.push_back("two-sided: " + count(summary.mirrorsMerged, "line", "lines") +
                    " at -f merged with the line at +f, " + moved + " moved to +f");
  } else {
    const std::string nyquist = shortest(options.nyquist);
    const std::string end = shortest(2.0 * options.nyquist);
    lines.push_back(
        "whole FFT folded at " + nyquist + " Hz: " + count(summary.mirrorsMerged, "line", "lines") +
        " above it merged with " + "the line at " + end + " Hz - f, " + moved + " moved there");
    // A single dropped line is named by its line number. For several, the count and the first
    // one's line number are given.
    if (summary.linesDropped == 1) {
      lines.push_back("line " + std::to_string(summary.firstDropped) + " at " + end +
                      " Hz dropped: in a periodic FFT it is the line at 0 Hz");
    } else if (summary.linesDropped > 1) {
      lines.push_back(std::to_string(summary.linesDropped) + " lines at " + end +
                      " Hz dropped (the first on line " + std::to_string(summary.firstDropped) +
                      "): in a periodic FFT they are the line at 0 Hz");
    }
  }
  // N leaves out the dropped lines. For example, 1025 lines taken with 1 dropped gives N = 1024.
  const std::int64_t held = summary.linesTaken;
  if (summary.linesDropped > 0) {
    lines.push_back("the file held " + std::to_string(held) +
                    " lines: N = " + std::to_string(held - summary.linesDropped) + " without " +
                    (summary.linesDropped == 1 ? "the line" : "the lines") +
                    " dropped, for --scale 1/N");
  } else {
    lines.push_back("the file held " + std::to_string(held) +
                    " lines: N = " + std::to_string(held) + " for --scale 1/N");
  }
}

// kNone adds no line. A bandwidth given by --df is shown as given, while a spacing computed from
// the lines is shown through derived(). For a grid, the text the operator typed is preferred over
// the formatted width.
void describeBandwidth(const ConvertOptions& options, const ConvertSummary& summary,
                       std::vector<std::string>& lines) {
  switch (summary.bandwidthFrom) {
    case Bandwidth::kNone:
      break;
    case Bandwidth::kDf:
      lines.push_back("power of each line = density x " + shortest(summary.bandwidth) +
                      " Hz (--df)");
      break;
    case Bandwidth::kSpacing:
      lines.push_back(
          "power of each line = density x " + derived(summary.bandwidth) +
          " Hz, the mean spacing of the lines (" + std::to_string(summary.spacingsUsed) + " of " +
          count(summary.spacings, "spacing", "spacings") + ", those within 1 % of their median)");
      break;
    case Bandwidth::kGrid:
      lines.push_back(std::string("density interpolated ") +
                      (options.loglog ? "log-log" : "linearly") + " and integrated over cells " +
                      (options.gridText.empty() ? shortest(*options.grid) : options.gridText) +
                      " Hz wide: " + count(summary.linesWritten, "point", "points") + ", " +
                      summary.gridFirst + " Hz to " + summary.gridLast + " Hz");
      break;
  }
}

}  // namespace

// The lines come in this order: values, folding, bandwidth, ENBW, band resolution, then the lines
// written and the total RMS. The last two are always present.
std::vector<std::string> summaryLines(const ConvertOptions& options, const ConvertSummary& summary,
                                      std::string_view destination) {
  std::vector<std::string> lines;
  describeValues(options, summary, lines);
  if (options.folding != Folding::kNone) describeFolding(options, summary, lines);
  describeBandwidth(options, summary, lines);
  if (options.enbw) {
    // With no window name, the divisor is attributed to the --enbw option instead.
    const std::string of =
        options.windowName.empty() ? " (--enbw)" : " of the " + options.windowName + " window";
    lines.push_back("powers divided by " + shortest(*options.enbw) +
                    ", the noise bandwidth in lines" + of);
  }
  // The band line appears only when the bands were checked. An empty resolvedFrom then reads as
  // "no band is resolved".
  if (summary.bandsChecked) {
    lines.push_back(summary.resolvedFrom ? "one-third-octave bands are resolved from " +
                                               shortest(*summary.resolvedFrom) + " Hz up"
                                         : "no band is resolved");
  }
  lines.push_back(count(summary.linesWritten, "line", "lines") + " written to " +
                  std::string(destination));
  lines.push_back("total RMS amplitude " + derived(summary.totalRms));
  return lines;
}

}  // namespace kelmor::prep
