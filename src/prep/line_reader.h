// The lines of an input, read in blocks: memory holds one block, or one line when a line is
// longer than a block.
//
// A line ends at a line feed, or at the end of the input; a carriage return before the line
// feed (or before the end) is not part of it. A UTF-8 byte-order mark at the start of the input
// is dropped; a UTF-16 one (FF FE or FE FF) is reported and nothing is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "spectrum/byte_source.h"

namespace kelmor::prep {

inline constexpr std::size_t kLineBlockSize = std::size_t{1} << 20;

struct Line {
  std::string_view text;  // valid until the next call of next()
  std::int64_t number;    // counted from 1 at the top of the input
};

class LineReader {
 public:
  explicit LineReader(ByteSource& source, std::size_t blockSize = kLineBlockSize);

  // The next line, or nullopt at the end of the input, after a read error or on UTF-16.
  std::optional<Line> next();
  bool failed() const { return failed_; }
  bool utf16() const { return utf16_; }

 private:
  // Reads more after the bytes held; false when nothing more came.
  bool fill();

  ByteSource& source_;
  std::vector<char> buf_;
  std::size_t begin_ = 0;    // the next line starts here
  std::size_t scanned_ = 0;  // bytes from begin_ on known to hold no line feed
  std::size_t end_ = 0;
  std::int64_t lines_ = 0;
  bool started_ = false;
  bool ended_ = false;
  bool failed_ = false;
  bool utf16_ = false;
};

}  // namespace kelmor::prep
