/*
 * Turns doubles into text in three ways. The first is the shortest form that reads back exactly,
 * from std::to_chars. The second is seven significant digits in %g style. The third is a fixed
 * count of significant digits, built from the report's formatScientific and formatFixed.
 */
#include "prep/figures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

#include "text/number_format.h"

namespace kelmor::prep {

void appendShortest(double value, std::string& out) {
  std::array<char, 32> buffer{};  // the longest shortest form is 24 characters
  // Without a precision, to_chars writes the shortest round-trip form; result.ptr marks the end of
  // what it wrote, so only those characters are appended.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

std::string shortest(double value) {
  std::string out;
  appendShortest(value, out);
  return out;
}

std::string derived(double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, 7);
  return {buffer.data(), result.ptr};
}

std::string significant(double value, int digits) {
  if (value == 0.0) return "0";
  // The decimal exponent after rounding to `digits` digits: 9.9996 rounds to 1.000e+001.
  const FormattedNumber scientific = formatScientific(value, 0, digits - 1);
  const std::string_view text = scientific.view();
  const std::size_t e = text.find('e');
  if (e == std::string_view::npos) return std::string(text);  // inf, nan
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  // Example: 0.25 to 4 digits has exponent -1, giving 4 - 1 + 1 = 4 decimals ("0.2500"). 16000 to
  // 4 digits has exponent 4, giving -1, which is clamped to 0 decimals ("16000").
  const int decimals = std::clamp(digits - 1 - exponent, 0, kMaxDecimals);
  return std::string(formatFixed(value, 0, decimals).view());
}

}  // namespace kelmor::prep
