#include "text/long_number.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "text/characters.h"

namespace kelmor {
namespace {

// Far beyond any double's exponent, and small enough that sums of two stay in range.
constexpr std::int64_t kCap = 1000000000;

std::int64_t saturated(std::int64_t n) {
  return n < kCap ? n : kCap;
}

}  // namespace

void LongNumber::digit(char c) {
  if (kept_ == 0 && c == '0') {
    if (part_ == Part::kFraction) leadingZeros_ = saturated(leadingZeros_ + 1);
    return;
  }
  if (part_ == Part::kInteger) integerDigits_ = saturated(integerDigits_ + 1);
  if (kept_ < kKeptDigits) {
    digits_[kept_++] = c;
  } else if (c != '0') {
    dropped_ = true;
  }
}

LongNumber::Fed LongNumber::feed(const char* first, const char* last) {
  const char* p = first;
  if (part_ == Part::kStart && p != last) {
    if (*p == '+' || *p == '-') negative_ = *p++ == '-';
    part_ = Part::kInteger;
  }
  while (p != last) {
    const char c = *p;
    if (part_ == Part::kExponent) {
      if (!isDigit(c)) return {p, true};
      exponent_ = saturated(exponent_ * 10 + (c - '0'));
      ++p;
      continue;
    }
    if (isDigit(c)) {
      digit(c);
      ++p;
    } else if (c == '.' && part_ == Part::kInteger) {
      part_ = Part::kFraction;
      ++p;
    } else if (c == 'e' || c == 'E') {
      // An exponent only when a digit follows, after an optional sign.
      const char* q = p + 1;
      const bool signed_ = q != last && (*q == '+' || *q == '-');
      if (signed_) ++q;
      if (q == last) return {p, false};
      if (!isDigit(*q)) return {p, true};
      negativeExponent_ = signed_ && p[1] == '-';
      part_ = Part::kExponent;
      p = q;
    } else {
      return {p, true};
    }
  }
  return {p, false};
}

double LongNumber::value() const {
  const double zero = negative_ ? -0.0 : 0.0;
  if (kept_ == 0) return zero;
  // The decimal exponent of the first significant digit.
  const std::int64_t position = integerDigits_ > 0 ? integerDigits_ - 1 : -(leadingZeros_ + 1);
  const std::int64_t exponent = position + (negativeExponent_ ? -exponent_ : exponent_);
  if (exponent > 400)
    return negative_ ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
  if (exponent < -400) return zero;
  // "-d.ddd...[1]e-123": a final 1 stands for the dropped digits that are not zero, which is all
  // that rounding needs of them.
  std::array<char, 1 + 1 + 1 + kKeptDigits + 1 + 8> text{};
  std::size_t size = 0;
  if (negative_) text[size++] = '-';
  text[size++] = digits_[0];
  text[size++] = '.';
  for (std::size_t i = 1; i < kept_; ++i)
    text[size++] = digits_[i];
  if (dropped_) text[size++] = '1';
  text[size++] = 'e';
  const auto written = std::to_chars(text.data() + size, text.data() + text.size(), exponent);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), written.ptr, value);
  if (ec == std::errc::result_out_of_range) {
    return exponent > 0 ? (negative_ ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity())
                        : zero;
  }
  return value;
}

}  // namespace kelmor
