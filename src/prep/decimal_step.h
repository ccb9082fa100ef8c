// A step given as decimal text and its whole multiples, exactly: 0.01 * 2020 is "20.2", where
// the double product would be 20.200000000000003.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelmor::prep {

class DecimalStep {
 public:
  // The step from its text: an optional '+', digits with at most one decimal point among or
  // around them, an optional exponent (e or E, optional sign, digits, |exponent| <= 1000).
  // nullopt when the text is not such a number or is zero.
  static std::optional<DecimalStep> parse(std::string_view text);

  double value() const { return value_; }  // the nearest double

  // k * step as an exact decimal in fixed notation: no exponent, no leading zeros but one
  // before the point, no trailing zeros after it, no point for a whole number ("20.2", "7000",
  // "0.75", "0").
  std::string multiple(std::uint64_t k) const;

 private:
  DecimalStep(std::string digits, int exponent, double value)
      : digits_(std::move(digits)), exponent_(exponent), value_(value) {}
  std::string digits_;  // the significant digits, the first not '0'
  int exponent_;        // step = digits_ * 10^exponent_
  double value_;
};

}  // namespace kelmor::prep
