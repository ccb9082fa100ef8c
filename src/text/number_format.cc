#include "text/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace kelmor {
namespace {

constexpr int kSignificant = 17;

// The 17 significant digits of |value| and the decimal exponent of the first one.
struct Digits {
  std::array<char, kSignificant> d;
  int exponent;
};

Digits digits17(double magnitude) {
  // to_chars with a precision is exact, like printf: "d.dddddddddddddddde+XX".
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                    std::chars_format::scientific, kSignificant - 1);
  Digits out{};
  out.d[0] = text[0];
  std::copy_n(text.data() + 2, kSignificant - 1, out.d.data() + 1);
  const char* exponent = text.data() + 1 + kSignificant + 1;  // after "d.", the digits, 'e'
  if (*exponent == '+') ++exponent;                           // from_chars takes '-' but not '+'
  std::from_chars(exponent, result.ptr, out.exponent);
  return out;
}

// A string of fixed capacity, room for the widest result: formatting allocates nothing.
class Chars {
 public:
  std::size_t size() const { return size_; }
  char& operator[](std::size_t i) { return chars_[i]; }
  std::string_view view() const { return {chars_.data(), size_}; }
  void push(char c) { chars_[size_++] = c; }
  void append(std::string_view text) {
    std::copy(text.begin(), text.end(), chars_.data() + size_);
    size_ += text.size();
  }
  // Cuts to `size`, or fills up to it with `fill`.
  void resize(std::size_t size, char fill) {
    for (; size_ < size; ++size_)
      chars_[size_] = fill;
    size_ = size;
  }
  // Puts `count` copies of `fill` in front.
  void prepend(std::size_t count, char fill) {
    for (std::size_t i = size_; i-- > 0;)
      chars_[i + count] = chars_[i];
    for (std::size_t i = 0; i < count; ++i)
      chars_[i] = fill;
    size_ += count;
  }

 private:
  std::array<char, FormattedNumber{}.chars.size()> chars_{};
  std::size_t size_ = 0;
};

// Rounds the digit string `s` half up to its first `keep` digits (keep >= 0), looking only at
// the first dropped digit. Returns true when the carry ran out of the front ("99" -> "100").
bool roundHalfUp(Chars& s, std::size_t keep) {
  const bool up = keep < s.size() && s[keep] >= '5';
  s.resize(keep, '0');
  if (!up) return false;
  for (std::size_t i = keep; i-- > 0;) {
    if (s[i] != '9') {
      ++s[i];
      return false;
    }
    s[i] = '0';
  }
  s.prepend(1, '1');
  return true;
}

FormattedNumber padded(std::string_view body, int width) {
  FormattedNumber out;
  const std::size_t field = static_cast<std::size_t>(std::clamp(width, 0, kMaxWidth));
  const std::size_t pad = field > body.size() ? field - body.size() : 0;
  std::fill_n(out.chars.data(), pad, ' ');
  std::copy(body.begin(), body.end(), out.chars.data() + pad);
  out.size = pad + body.size();
  return out;
}

// Non-finite values, as printf writes them; nullopt-like empty string for finite ones.
std::string_view nonFinite(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return {};
}

}  // namespace

FormattedNumber formatScientific(double value, int width, int decimals) {
  if (const std::string_view text = nonFinite(value); !text.empty()) return padded(text, width);
  const auto places = static_cast<std::size_t>(std::clamp(decimals, 0, kMaxDecimals));
  const Digits digits = digits17(std::fabs(value));
  Chars s;
  s.append(std::string_view(digits.d.data(), digits.d.size()));
  int exponent = digits.exponent;
  if (places + 1 < s.size()) {
    if (roundHalfUp(s, places + 1)) {
      s.resize(s.size() - 1, '0');  // "1000" for "9999": one digit too many, the exponent grows
      ++exponent;
    }
  } else {
    s.resize(places + 1, '0');
  }
  if (value == 0) exponent = 0;

  Chars body;
  if (std::signbit(value)) body.push('-');
  body.push(s[0]);
  if (places > 0) {
    body.push('.');
    body.append(s.view().substr(1));
  }
  body.append(exponent < 0 ? "e-" : "e+");
  // At least three exponent digits; a double's decimal exponent has at most three.
  const int magnitude = exponent < 0 ? -exponent : exponent;
  body.push(static_cast<char>('0' + magnitude / 100));
  body.push(static_cast<char>('0' + magnitude / 10 % 10));
  body.push(static_cast<char>('0' + magnitude % 10));
  return padded(body.view(), width);
}

FormattedNumber formatFixed(double value, int width, int decimals) {
  if (const std::string_view text = nonFinite(value); !text.empty()) return padded(text, width);
  const int places = std::clamp(decimals, 0, kMaxDecimals);
  const Digits digits = digits17(std::fabs(value));
  // The digits kept are those at 10^-places and above: exponent + places + 1 of them.
  const int keep = value == 0 ? 0 : digits.exponent + places + 1;
  Chars s;  // the kept digits: the value in units of 10^-places
  if (keep >= 0) {
    s.append(std::string_view(digits.d.data(), digits.d.size()));
    if (keep < kSignificant) {
      roundHalfUp(s, static_cast<std::size_t>(keep));
    } else {
      s.resize(static_cast<std::size_t>(keep), '0');
    }
  }
  // At least one integer digit; decimals below the leading digit are zeros.
  const auto minimum = static_cast<std::size_t>(places) + 1;
  if (s.size() < minimum) s.prepend(minimum - s.size(), '0');

  Chars body;
  if (std::signbit(value)) body.push('-');
  const std::size_t integerDigits = s.size() - static_cast<std::size_t>(places);
  body.append(s.view().substr(0, integerDigits));
  if (places > 0) {
    body.push('.');
    body.append(s.view().substr(integerDigits));
  }
  return padded(body.view(), width);
}

}  // namespace kelmor
