/*
 * Splits a byte source into lines held in one buffer. next() searches for a line feed in the part
 * not yet scanned, calling fill() to compact the buffer and read more. A line longer than the
 * maximum is cut, and skipRest() drops its remainder on the following call. The first call also
 * checks the opening bytes for a byte-order mark. Returned text points into the buffer, which
 * fill() moves, so it is only good until the next call.
 */
#include "prep/line_reader.h"

#include <cstring>

namespace kelmor::prep {

LineReader::LineReader(ByteSource& source, std::size_t blockSize, std::size_t maxLine)
    : source_(source), buf_(blockSize < 4 ? 4 : blockSize), maxLine_(maxLine < 1 ? 1 : maxLine) {}

bool LineReader::fill() {
  if (ended_) return false;
  // Shifting the held bytes to the front keeps each line contiguous from index 0. scanned_ counts
  // from begin_, so it stays valid across the shift.
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // The buffer fills completely only when a single line is longer than the current block, so only
  // then does it double.
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // a line longer than a block
  const std::ptrdiff_t got = source_.read(buf_.data() + end_, buf_.size() - end_);
  if (got > 0) {
    end_ += static_cast<std::size_t>(got);
    return true;
  }
  ended_ = true;
  // A read of 0 just ends the input; a negative result also records a failure.
  failed_ = got < 0;
  return false;
}

bool LineReader::skipRest() {
  for (;;) {
    const void* feed = std::memchr(buf_.data() + begin_, '\n', end_ - begin_);
    if (feed != nullptr) {
      begin_ = static_cast<std::size_t>(static_cast<const char*>(feed) - buf_.data()) + 1;
      skipping_ = false;
      return true;
    }
    begin_ = end_;
    if (!fill()) return false;
  }
}

std::optional<Line> LineReader::next() {
  if (!started_) {
    started_ = true;
    // Reads until three bytes are held or the input ends, so a mark split across short reads is
    // still recognised.
    while (end_ < 3 && fill()) {
    }
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(buf_[i]); };
    if (end_ >= 2 &&
        ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
      utf16_ = true;
      // On UTF-16 the held bytes are discarded and the input marked ended, so the line search
      // finds nothing held and returns nullopt.
      ended_ = true;
      end_ = 0;
    } else if (end_ >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
      begin_ = 3;
    }
  }
  if (skipping_ && !skipRest()) return std::nullopt;
  std::size_t length = 0;
  std::size_t after = 0;
  bool cut = false;
  for (;;) {
    const std::size_t held = end_ - begin_;
    const char* first = buf_.data() + begin_;
    const void* feed = std::memchr(first + scanned_, '\n', held - scanned_);
    if (feed != nullptr) {
      length = static_cast<std::size_t>(static_cast<const char*>(feed) - first);
      after = begin_ + length + 1;
      break;
    }
    scanned_ = held;
    // With no line feed and more than maxLine_ bytes held, the line is cut there, and `after`
    // points inside the line. Example: maxLine 4 and "abcdefg\n" yield "abcd" marked cut; the next
    // call skips "efg\n" before reading on.
    if (held > maxLine_) {
      length = maxLine_;
      after = begin_ + maxLine_;
      cut = true;
      skipping_ = true;
      break;
    }
    if (!fill()) {
      // A last line without a line feed is still returned at the end of the input, but not after a
      // read error.
      if (failed_ || held == 0) return std::nullopt;
      length = held;
      after = end_;
      break;
    }
  }
  // The line feed lies beyond maxLine_ bytes, but the whole line is already held, so it is cut
  // here without any skipping.
  if (length > maxLine_) {  // found whole, but longer than a line may be
    length = maxLine_;
    cut = true;
  }
  std::string_view text(buf_.data() + begin_, length);
  // A cut line keeps a trailing carriage return, since that byte is not at the line's end.
  if (!cut && !text.empty() && text.back() == '\r') text.remove_suffix(1);
  begin_ = after;
  scanned_ = 0;
  return Line{text, ++lines_, cut};
}

}  // namespace kelmor::prep
