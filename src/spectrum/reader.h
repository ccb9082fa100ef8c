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
// - The census of column_census.h looks at the first data lines as they are read: see
//   `numbersPerLine`. The last skipped header line that is not blank is looked at for a unit
//   (unit_words.h): see `headerUnitWord`.
// - The input is read once, in blocks of `blockSize` bytes. Memory holds one block, one batch
//   of points and the census, whatever the size of the input (and a number, only when one is
//   longer than a block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "kelmor/spectrum.h"
#include "spectrum/byte_source.h"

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
  // The count of numbers that every data line holds (the first kCensusLines such lines, not the
  // line where reading stopped), when there are at least two and all agree; otherwise 0.
  std::int64_t numbersPerLine = 0;
  // The word of the last non-blank skipped header line that names a level or a density, as
  // shown (shown_text.h); nullopt when that line names none, or no such line was skipped.
  std::optional<std::string> headerUnitWord;
};

SpectrumReadResult readSpectrum(ByteSource& input, std::int32_t headerLines, AmplitudeFormat format,
                                PointConsumer& consumer, std::size_t blockSize = kReadBlockSize);

}  // namespace kelmor
