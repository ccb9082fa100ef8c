#include "prep/decimal_step.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "text/characters.h"

namespace kelmor::prep {
namespace {

constexpr int kMaxExponent = 1000;

// The exponent after e/E: optional sign, digits; nullopt when malformed or too large.
std::optional<int> exponentOf(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int exponent = 0;
  for (const char c : text) {
    if (!isDigit(c)) return std::nullopt;
    exponent = exponent * 10 + (c - '0');
    if (exponent > kMaxExponent) return std::nullopt;
  }
  return negative ? -exponent : exponent;
}

}  // namespace

std::optional<DecimalStep> DecimalStep::parse(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::size_t e = text.find_first_of("eE");
  int exponent = 0;
  if (e != std::string_view::npos) {
    const std::optional<int> given = exponentOf(text.substr(e + 1));
    if (!given) return std::nullopt;
    exponent = *given;
  }
  std::string digits;
  bool point = false;
  for (const char c : text.substr(0, e)) {
    if (c == '.' && !point) {
      point = true;
    } else if (isDigit(c)) {
      digits += c;
      if (point) --exponent;  // each digit after the point divides by 10
    } else {
      return std::nullopt;
    }
  }
  digits.erase(0, digits.find_first_not_of('0'));
  if (digits.empty()) return std::nullopt;  // no digit at all, or zero

  // The double nearest to the step, from the same digits.
  const std::string normal = digits + "e" + std::to_string(exponent);
  double value = 0.0;
  std::from_chars(normal.data(), normal.data() + normal.size(), value);
  return DecimalStep(std::move(digits), exponent, value);
}

std::string DecimalStep::multiple(std::uint64_t k) const {
  // Long multiplication, least significant digit first. carry < k, so digit * k + carry
  // < 10 * k stays within 64 bits for any k below 1.8e18.
  std::string product;
  std::uint64_t carry = 0;
  for (auto digit = digits_.rbegin(); digit != digits_.rend(); ++digit) {
    const std::uint64_t sum = static_cast<std::uint64_t>(*digit - '0') * k + carry;
    product += static_cast<char>('0' + sum % 10);
    carry = sum / 10;
  }
  for (; carry != 0; carry /= 10)
    product += static_cast<char>('0' + carry % 10);
  std::reverse(product.begin(), product.end());
  product.erase(0, std::min(product.find_first_not_of('0'), product.size()));
  if (product.empty()) return "0";

  if (exponent_ >= 0) return product.append(static_cast<std::size_t>(exponent_), '0');
  const auto decimals = static_cast<std::size_t>(-exponent_);
  if (product.size() <= decimals) product.insert(0, decimals - product.size() + 1, '0');
  product.insert(product.size() - decimals, 1, '.');
  product.erase(product.find_last_not_of('0') + 1);
  if (product.back() == '.') product.pop_back();
  return product;
}

}  // namespace kelmor::prep
