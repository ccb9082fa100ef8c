// Reads the spectrum file: skips the header lines, then takes numbers two at a time
// (frequency in Hz, amplitude in EU) until the input ends, and hands the points to a consumer.
//
// - A header line is skipped whole, whatever its length: one skip consumes the bytes up to and
//   including the next line feed, or up to the end of the input. A count <= 0 skips nothing.
// - Data numbers are separated by the C locale's whitespace; line structure has no meaning.
//   Only a line feed ends a line (for the line numbers of the stop report).
// - A frequency with no amplitude before the end of the input becomes a point of amplitude 0.
// - Peak amplitudes are handed on as RMS: multiplied by sqrt(2.0) / 2.0.
// - A token that is not a number where a number is expected stops reading. The points before
//   it are kept; a frequency whose amplitude is the bad token is dropped.
// - An observer sees the file's structure as it is met (ReadObserver): the skipped header
//   lines and the data bytes consumed, for the data checks.
// - The input is read once, in blocks of `blockSize` bytes. Memory holds one block and one
//   batch of points, whatever the size of the input: a number longer than a quarter of a block
//   is read a piece at a time (long_number.h) and shown to the observer as "0".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelmor/io.h"
#include "kelmor/spectrum.h"

namespace kelmor {

inline constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;
// Points handed to the consumer at a time: 64 KiB, which stays in the cache between the two.
inline constexpr std::size_t kPointBatch = 4096;
// Bytes of a header line looked at for a unit; the rest of a longer line is skipped unseen.
inline constexpr std::size_t kHeaderLookBytes = std::size_t{64} << 10;

struct ReadStop {
  std::int64_t line;  // line of the bad token, counted from 1 at the top of the file
  std::string token;  // the bad token as shown (shown_text.h)
};

struct SpectrumReadResult {
  std::uint64_t points = 0;      // points handed to the consumer
  std::optional<ReadStop> stop;  // set when a token that is not a number stopped reading
  bool readError = false;        // the source failed, or a number did not fit in memory
};

// What the reader meets besides the points, in file order.
class ReadObserver {
 public:
  virtual ~ReadObserver() = default;
  // A skipped header line: its first kHeaderLookBytes bytes, without the line feed.
  virtual void headerLine(std::string_view start) = 0;
  // Bytes of the data section as they are consumed: only whitespace and whole numbers that
  // were parsed (a frequency dropped for a bad amplitude included), never a bad token.
  virtual void dataBytes(std::string_view bytes) = 0;
  // The data ended: at the end of the input, or (`stopped`) at a bad token on the current line.
  virtual void dataEnded(bool stopped) = 0;
};

SpectrumReadResult readSpectrum(ByteSource& input, std::int32_t headerLines, AmplitudeFormat format,
                                PointConsumer& consumer, ReadObserver& observer,
                                std::size_t blockSize = kReadBlockSize);

}  // namespace kelmor
