// The lines of an input, read in blocks: memory holds one block, or one line when a line is
// longer than a block, up to kMaxLineBytes.
//
// A line ends at a line feed, or at the end of the input; a carriage return before the line
// feed (or before the end) is not part of it. A longer line is cut after kMaxLineBytes bytes
// and the rest of it skipped unseen. A UTF-8 byte-order mark at the start of the input is
// dropped; a UTF-16 one (FF FE or FE FF) is reported and nothing is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kelmor/io.h"

namespace kelmor::prep {

inline constexpr std::size_t kLineBlockSize = std::size_t{1} << 20;
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

struct Line {
  std::string_view text;  // valid until the next call of next()
  std::int64_t number;    // counted from 1 at the top of the input
  bool cut = false;       // the line was longer than the text
};

class LineReader {
 public:
  explicit LineReader(ByteSource& source, std::size_t blockSize = kLineBlockSize,
                      std::size_t maxLine = kMaxLineBytes);

  // The next line, or nullopt at the end of the input, after a read error or on UTF-16.
  std::optional<Line> next();
  bool failed() const { return failed_; }
  bool utf16() const { return utf16_; }

 private:
  // Reads more after the bytes held; false when nothing more came.
  bool fill();
  // Drops the rest of a cut line, through its line feed; false when the input ended first.
  bool skipRest();

  ByteSource& source_;
  std::vector<char> buf_;
  std::size_t maxLine_;
  std::size_t begin_ = 0;    // the next line starts here
  std::size_t scanned_ = 0;  // bytes from begin_ on known to hold no line feed
  std::size_t end_ = 0;
  std::int64_t lines_ = 0;
  bool started_ = false;
  bool skipping_ = false;  // the last line was cut: its rest comes first
  bool ended_ = false;
  bool failed_ = false;
  bool utf16_ = false;
};

}  // namespace kelmor::prep
