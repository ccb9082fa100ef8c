// How kelmor-prep writes numbers: in its output lines, its summary and its messages.
#pragma once

#include <string>

namespace kelmor::prep {

// The shortest decimal that reads back as the same double (std::to_chars): "1000", "0.1",
// "1e-20", "20.200000000000003". Infinities and NaN as "inf", "-inf", "nan".
std::string shortest(double value);
void appendShortest(double value, std::string& out);

// A figure worked out by the program (a mean spacing, a total): 7 significant digits, trailing
// zeros dropped, an exponent only below 1e-4 or from 1e7 up (printf's %.7g).
std::string derived(double value);

// `digits` significant digits in fixed notation, trailing zeros kept: 0.25 to 4 digits is
// "0.2500", 160 is "160.0", 16000 is "16000" (no exponent: whole numbers keep all their
// digits). Rounded like the report's numbers (17 significant digits, then half up); a carry
// into a new digit drops a decimal (9.9996 gives "10.00"). Zero is "0".
std::string significant(double value, int digits);

}  // namespace kelmor::prep
