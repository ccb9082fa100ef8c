#include "spectrum/reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "spectrum/column_census.h"
#include "spectrum/unit_words.h"
#include "text/characters.h"
#include "text/data_number.h"
#include "text/shown_text.h"

namespace kelmor {
namespace {

// isSpace as a table: one load a byte in the parsing loop instead of six comparisons.
constexpr std::array<bool, 256> kSpaceTable = [] {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c)
    table[c] = isSpace(static_cast<char>(c));
  return table;
}();

inline bool space(char c) {
  return kSpaceTable[static_cast<unsigned char>(c)];
}

// Counts in runs of at most 255 bytes with a byte-sized counter, which compilers vectorise
// well (std::count widens every comparison to the size of its result).
std::int64_t countLineFeeds(const char* first, const char* last) {
  std::int64_t total = 0;
  while (first != last) {
    const std::size_t run = std::min<std::size_t>(255, static_cast<std::size_t>(last - first));
    unsigned char count = 0;
    for (std::size_t i = 0; i < run; ++i) {
      count = static_cast<unsigned char>(count + (first[i] == '\n' ? 1 : 0));
    }
    total += count;
    first += run;
  }
  return total;
}

// A window on the input: bytes [begin_, end_) of buf_ are read but not yet consumed.
class Scanner {
 public:
  // At least 16 bytes, so that a number's look-ahead (kDataNumberLookahead) always fits beside
  // the bytes being decided, whatever block size a test asks for.
  Scanner(ByteSource& source, std::size_t blockSize)
      : source_(source), buf_(blockSize < 16 ? 16 : blockSize) {}

  bool ended() const { return ended_; }
  bool failed() const { return failed_; }
  std::int64_t line() const { return newlines_ + 1; }
  std::uint64_t consumed() const { return consumedBefore_ + begin_; }
  const char* first() const { return buf_.data() + begin_; }
  const char* last() const { return buf_.data() + end_; }

  // From now on the consumed bytes are shown to `census` too, while it is active.
  void startCensus(ColumnCensus& census) { census_ = &census; }

  // Consumes up to `p`, within [first(), last()]. Line feeds are counted here, a window at a
  // time, rather than byte by byte in the parsing loop.
  void consumeTo(const char* p) {
    newlines_ += countLineFeeds(first(), p);
    if (census_ != nullptr && census_->active()) census_->count(first(), p);
    begin_ = static_cast<std::size_t>(p - buf_.data());
  }

  // Makes at least `count` unconsumed bytes available unless the input ends first.
  // Returns the number available. Moves the window: pointers from first()/last() go stale.
  std::size_t want(std::size_t count) {
    while (end_ - begin_ < count && !ended_) {
      if (begin_ > 0 && (end_ == buf_.size() || buf_.size() - begin_ < count)) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        consumedBefore_ += begin_;
        end_ -= begin_;
        begin_ = 0;
      }
      if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // one number longer than a block
      const std::ptrdiff_t got = source_.read(buf_.data() + end_, buf_.size() - end_);
      if (got > 0) {
        end_ += static_cast<std::size_t>(got);
      } else {
        ended_ = true;
        failed_ = got < 0;
      }
    }
    return end_ - begin_;
  }

  // Consumes one line, through its line feed or to the end of the input. Its first
  // kHeaderLookBytes bytes (without the line feed) are kept in `look`.
  void skipLine(std::string& look) {
    look.clear();
    while (want(1) > 0) {
      const char* from = first();
      const void* feed = std::memchr(from, '\n', end_ - begin_);
      const char* to = feed != nullptr ? static_cast<const char*>(feed) : last();
      const auto room = kHeaderLookBytes - look.size();
      look.append(from, std::min(room, static_cast<std::size_t>(to - from)));
      if (feed != nullptr) {
        consumeTo(to + 1);
        return;
      }
      consumeTo(last());
    }
  }

  // The token at the current position as the stop report shows it.
  std::string shownToken() {
    std::string token;
    while (want(1) > 0 && !space(*first()) && token.size() <= kShownBytes) {
      token += *first();
      ++begin_;
    }
    return shownText(token);
  }

 private:
  ByteSource& source_;
  ColumnCensus* census_ = nullptr;
  std::vector<char> buf_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t consumedBefore_ = 0;  // bytes dropped from the front of buf_
  std::int64_t newlines_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// The points as they are read, peak amplitudes scaled to RMS, handed on a batch at a time.
class PointSink {
 public:
  PointSink(AmplitudeFormat format, PointConsumer& consumer)
      : scale_(format == AmplitudeFormat::Peak ? std::sqrt(2.0) / 2.0 : 1.0), consumer_(consumer) {}

  void add(double frequency, double amplitude) {
    batch_[size_++] = {frequency, amplitude * scale_};
    if (size_ == batch_.size()) flush();
  }

  // Hands on what is held; returns the points handed on in all.
  std::uint64_t flush() {
    if (size_ > 0) consumer_.take(std::span<const SpectrumPoint>(batch_.data(), size_));
    total_ += size_;
    size_ = 0;
    return total_;
  }

 private:
  double scale_;
  PointConsumer& consumer_;
  std::array<SpectrumPoint, kPointBatch> batch_{};
  std::size_t size_ = 0;
  std::uint64_t total_ = 0;
};

// A frequency read at the end of a window, waiting for its amplitude.
struct Pending {
  double frequency = 0.0;
  bool waiting = false;
};

enum class WindowEnd {
  kMore,  // all that could be decided was taken; the rest needs more input (or has ended)
  kBad,   // a token that is not a number stands at the returned position
};

// Takes the points from [p, last). Stops where a number might go on past the window, unless
// the input has `ended`. On return `p` is where reading goes on.
WindowEnd takePoints(const char*& p, const char* last, bool ended, Pending& pending,
                     PointSink& sink) {
  for (;;) {
    while (p != last && space(*p))
      ++p;
    if (p == last) return WindowEnd::kMore;
    const DataNumber n = parseDataNumber(p, last);
    if (!ended && last - (n.ok ? n.end : p) < kDataNumberLookahead) return WindowEnd::kMore;
    if (!n.ok) return WindowEnd::kBad;
    p = n.end;
    if (pending.waiting) {
      pending.waiting = false;
      sink.add(pending.frequency, n.value);
      continue;
    }
    // Most often the amplitude follows in the same window: take the pair in one go.
    const char* q = p;
    while (q != last && space(*q))
      ++q;
    const DataNumber a = parseDataNumber(q, last);
    if (q == last || !a.ok || (!ended && last - a.end < kDataNumberLookahead)) {
      pending = {n.value, true};  // the amplitude is taken, or found bad, on the next turn
      continue;
    }
    sink.add(n.value, a.value);
    p = a.end;
  }
}

// Skips the header lines; returns the unit word of the last one that is not blank.
std::optional<std::string> skipHeader(Scanner& scan, std::int32_t headerLines) {
  std::optional<std::string> word;
  std::string look;
  // A count far beyond the file's lines stops at its end rather than skipping nothing 2^31 times.
  for (std::int32_t i = 0; i < headerLines && scan.want(1) > 0; ++i) {
    scan.skipLine(look);
    if (std::all_of(look.begin(), look.end(), isSpace)) continue;
    const std::optional<std::string_view> unit = unitWord(look);
    word = unit ? std::optional(shownText(*unit)) : std::nullopt;
  }
  return word;
}

void readPoints(Scanner& scan, PointSink& sink, SpectrumReadResult& result) {
  ColumnCensus census;
  scan.startCensus(census);
  Pending pending;
  for (;;) {
    const char* p = scan.first();
    const char* const last = scan.last();
    const bool ended = scan.ended();
    const WindowEnd end = takePoints(p, last, ended, pending, sink);
    scan.consumeTo(p);
    if (end == WindowEnd::kBad) {
      pending.waiting = false;  // its amplitude is the bad token
      const std::int64_t line = scan.line();
      result.stop = ReadStop{line, scan.shownToken()};
      census.readingStopped();
      break;
    }
    if (ended) {
      census.inputEnded();
      break;
    }
    // What is left is the start of a number. Asking for twice as much lets a number longer
    // than the window grow it geometrically, so it is parsed again a few times, not once per
    // read (a pipe hands out 64 KiB a read): reading stays linear in the input's size.
    const auto left = static_cast<std::size_t>(last - p);
    scan.want(std::max(2 * left, left + 1));
  }
  if (pending.waiting) sink.add(pending.frequency, 0.0);
  result.numbersPerLine = census.uniformCount();
}

}  // namespace

SpectrumReadResult readSpectrum(ByteSource& input, std::int32_t headerLines, AmplitudeFormat format,
                                PointConsumer& consumer, std::size_t blockSize) {
  SpectrumReadResult result;
  PointSink sink(format, consumer);
  try {
    Scanner scan(input, blockSize);
    result.headerUnitWord = skipHeader(scan, headerLines);
    readPoints(scan, sink, result);
    result.readError = scan.failed();
  } catch (const std::bad_alloc&) {
    result.readError = true;  // a single number longer than memory
  }
  result.points = sink.flush();
  return result;
}

}  // namespace kelmor
