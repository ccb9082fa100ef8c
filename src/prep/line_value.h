// The power of one line from its value: dB, scale, peak and density, in this order.
//
// value x = the field (or the magnitude of RE and IM); with --db, x = REF * 10^(x / 20) and a
// level of -infinity gives 0; then x = x * scale. The power is x^2 for an amplitude (x^2 / 2
// for a peak amplitude), x for a power spectral density and x^2 for an amplitude spectral
// density (EU^2/Hz).
//
// Errors name the line: a value below zero without --db (an amplitude or a density cannot be
// negative), a value that becomes infinite, and a square beyond the range of a double or so
// small that it would lose its digits (below the smallest normal double).
#pragma once

#include <variant>

#include "prep/convert.h"

namespace kelmor::prep {

struct LineValue {
  double power;        // EU^2, or EU^2/Hz for a density
  bool minusInfinity;  // a dB level of -infinity, taken as 0
};

std::variant<LineValue, ConvertError> lineValue(const DataLine& line,
                                                const ConvertOptions& options);

}  // namespace kelmor::prep
