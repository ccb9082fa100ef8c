/*
 * Turns one data line's value into a power. lineValue converts a dB level, applies --scale and
 * checks the result is finite. powerOf then squares the value or passes it through according to
 * the density, and checks the square's range. Each error carries the line's number for its
 * message.
 */
#include "prep/line_value.h"

#include <cmath>
#include <limits>
#include <string>

#include "prep/figures.h"

namespace kelmor::prep {
namespace {

const std::string kOutOfRangeAdvice = ": give --scale to bring the values into range";

ConvertError lineError(const DataLine& line, std::string message) {
  return {line.line, std::move(message)};
}

// The power of the value x (finite, >= 0) or why there is none.
std::variant<LineValue, ConvertError> powerOf(const DataLine& line, double x,
                                              const ConvertOptions& options) {
  // A power spectral density is already a power, so it is neither squared nor range-checked.
  if (options.density == Density::kPsd) return LineValue{x, false};
  double power = x * x;
  if (options.peak) power /= 2.0;
  if (std::isinf(power)) {
    return lineError(line, "the value " + shortest(x) +
                               " squared is beyond the range of numbers (about 1.8e308)" +
                               kOutOfRangeAdvice);
  }
  // Zero passes, but a nonzero value whose square is below the smallest normal double is refused.
  // For example, x = 1e-160 squares to 1e-320.
  if (x != 0.0 && power < std::numeric_limits<double>::min()) {
    return lineError(line, "the value " + shortest(x) +
                               " squared is below the smallest number (about 2.2e-308)" +
                               kOutOfRangeAdvice);
  }
  return LineValue{power, false};
}

}  // namespace

std::variant<LineValue, ConvertError> lineValue(const DataLine& line,
                                                const ConvertOptions& options) {
  double x = line.value;
  bool minusInfinity = false;
  if (options.dbReference) {
    const double reference = *options.dbReference;
    // -infinity becomes 0 instead of going through pow, and is flagged. Example: 20 dB re 1 gives
    // 1 * 10^(20/20) = 10. With --db a negative level is allowed; it gives a value below REF.
    minusInfinity = x == -std::numeric_limits<double>::infinity();
    x = minusInfinity ? 0.0 : reference * std::pow(10.0, x / 20.0);
    if (!std::isfinite(x)) {
      return lineError(line, "the level " + shortest(line.value) + " dB re " + shortest(reference) +
                                 " is beyond the range of numbers (about 1.8e308)");
    }
  } else if (x < 0.0) {
    return lineError(line,
                     "a value below zero: levels in dB need --db REF; a time record or the real "
                     "part of an FFT is not a spectrum");
  }
  // x is overwritten by the scaling, so the value before it is kept for the message.
  const double unscaled = x;
  x *= options.scale;
  if (!std::isfinite(x)) {
    return lineError(line, "the value " + shortest(unscaled) + " becomes infinite with --scale " +
                               options.scaleText);
  }
  auto result = powerOf(line, x, options);
  // The flag is set only on a successful result; an error passes through unchanged.
  if (auto* value = std::get_if<LineValue>(&result)) value->minusInfinity = minusInfinity;
  return result;
}

}  // namespace kelmor::prep
