// A data number (data_number.h) read a piece at a time, in constant memory, for numbers longer
// than the reader's window: a number of any length has the value parseDataNumber gives for the
// whole of it.
//
// The first kKeptDigits significant digits are kept, enough to round any decimal correctly to a
// double (no more than 768 can matter); beyond them only whether some digit is not zero. Leading
// zeros and the exponent are counted, saturating far beyond the double range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kelmor {

inline constexpr std::size_t kKeptDigits = 800;

class LongNumber {
 public:
  struct Fed {
    const char* next;  // the first byte not taken
    bool ended;        // `next` cannot continue the number: it ends there
  };

  // Takes the bytes of [first, last) that continue the number. The first piece must begin with
  // the number (its sign or first digit or point), and all of it must be a valid number so far.
  // When the piece ends with an exponent marker (and its sign) not yet followed by a digit, those
  // bytes are left (not ended): whether they belong to the number is told by the next piece. At
  // the end of the input they do not belong to it.
  Fed feed(const char* first, const char* last);

  // The number's value, correctly rounded: beyond the double range infinity with its sign, below
  // it zero or subnormal as rounding gives.
  double value() const;

 private:
  enum class Part { kStart, kInteger, kFraction, kExponent };

  void digit(char c);

  Part part_ = Part::kStart;
  bool negative_ = false;
  std::array<char, kKeptDigits> digits_{};
  std::size_t kept_ = 0;
  bool dropped_ = false;        // a digit beyond the kept ones is not zero
  std::int64_t position_ = -1;  // decimal exponent of the first significant digit, when kept_ > 0
  std::int64_t leadingZeros_ = 0;   // fraction zeros before the first significant digit
  std::int64_t integerDigits_ = 0;  // significant integer digits, kept or not
  bool negativeExponent_ = false;
  std::int64_t exponent_ = 0;
};

}  // namespace kelmor
