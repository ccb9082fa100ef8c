// Spectrum reader against the reference reader. Input: byte 0 picks the header count (-1..2),
// byte 1 the amplitude format, block size and read size; the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "reference_reader.h"
#include "spectrum/reader.h"
#include "string_source.h"
#include "test_support.h"

namespace {

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // data[0] % 4 is 0..3, so the header count runs from -1 to 2; for example, byte 5 gives 5 % 4 -
  // 1 = 0.
  const int headerLines = data[0] % 4 - 1;
  const bool peak = (data[1] & 1) != 0;
  // The block size runs from 16 to 16 + 127 * 5 = 651 and the read size from 1 to 13; for example,
  // byte 20 gives Rms, a block of 66 and reads of 8.
  const std::size_t block = 16 + (data[1] >> 1) * 5u;
  const std::size_t chunk = 1 + data[1] % 13u;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  kelmor::StringSource source(text, chunk);
  const kelmor::test::WholeRead got = kelmor::test::readWhole(
      source, headerLines, peak ? kelmor::AmplitudeFormat::Peak : kelmor::AmplitudeFormat::Rms,
      block);
  const kelmor::test::ReferenceRead want = kelmor::test::referenceRead(text, headerLines, peak);

  // Reading from in-memory text must never report a read error.
  check(!got.readError);
  check(got.spectrum.points.size() == want.points.size());
  for (std::size_t i = 0; i < want.points.size(); ++i) {
    check(sameBits(got.spectrum.points[i].frequency, want.points[i].first));
    check(sameBits(got.spectrum.points[i].amplitude, want.points[i].second));
  }
  check(got.stop.has_value() == want.stopped);
  check(got.numbersPerLine == want.numbersPerLine);
  if (got.stop) {
    // A text with no newline has one line, so the reported stop line must fall between 1 and the
    // newline count plus one.
    long lines = 1;
    for (const char c : text)
      lines += c == '\n' ? 1 : 0;
    check(got.stop->line >= 1 && got.stop->line <= lines);
    check(got.stop->line == want.line);
    check(got.stop->token == kelmor::test::shownToken(want.token));
  }
  return 0;
}
