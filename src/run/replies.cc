/*
 * Bytes are pulled from the source only when peek needs one that is not yet held, so a reply is
 * read no further ahead than it must be. readName and readInteger each skip whitespace and then
 * consume from a shared cursor. position() counts bytes from the start of the input, even after
 * the front of the buffer is dropped. readInteger saves the position where it stopped, and the
 * next readName compares its own start against it.
 */
#include "run/replies.h"

#include <algorithm>
#include <array>
#include <limits>

#include "text/characters.h"

namespace kelmor {
int ReplyReader::peek(std::size_t offset) {
  // Consumed bytes are dropped before a read, never after it, so a peek ahead (offset 1 while
  // checking a sign) still finds the byte it is looking at.
  while (next_ + offset >= pending_.size() && !ended_) {
    if (next_ > 0) {  // drop what was consumed, so the buffer holds one reply at most
      pending_.erase(0, next_);
      dropped_ += next_;
      next_ = 0;
    }
    std::array<char, 4096> chunk{};
    const std::ptrdiff_t got = source_.read(chunk.data(), chunk.size());
    if (got <= 0) {
      ended_ = true;
    } else {
      pending_.append(chunk.data(), static_cast<std::size_t>(got));
    }
  }
  if (next_ + offset >= pending_.size()) return -1;
  return static_cast<unsigned char>(pending_[next_ + offset]);
}

void ReplyReader::skipSpace() {
  for (int c = peek(0); c >= 0 && isSpace(static_cast<char>(c)); c = peek(0))
    ++next_;
}

std::string ReplyReader::readName() {
  skipSpace();
  // This runs after skipSpace. With "2x" the name starts at the saved position, but with "2 x" the
  // skipped space moves it on by one, so the name was not left by the number.
  const bool leftByNumber = numberStoppedAt_ == position();
  std::string name;
  for (int c = peek(0); c >= 0 && !isSpace(static_cast<char>(c)); c = peek(0)) {
    name += static_cast<char>(c);
    ++next_;
  }
  nameLeftByNumber_ = leftByNumber && !name.empty();
  nameMissing_ = name.empty();  // only the end of the input leaves a name empty
  return name;
}

std::optional<std::int32_t> ReplyReader::readInteger() {
  skipSpace();
  std::size_t digitsAt = 0;
  const int first = peek(0);
  if (first == '+' || first == '-') digitsAt = 1;
  // With "-x", digitsAt is 1 and peek(1) is 'x', so the sign is left in place for the next reply.
  if (!isDigit(peek(digitsAt))) {  // nothing consumed but whitespace
    numberStoppedAt_ = position();
    return std::nullopt;
  }

  const bool negative = first == '-';
  next_ += digitsAt;
  // Accumulate towards the limit on the number's side; past it, saturate.
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::int64_t magnitude = 0;
  for (int c = peek(0); isDigit(c); c = peek(0)) {
    // For a negative number the limit is 2147483648, so "-2147483648" comes out exact.
    // "99999999999" stops at 2147483647.
    magnitude = std::min(magnitude * 10 + (c - '0'), limit);
    ++next_;
  }
  numberStoppedAt_ = position();
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace kelmor
