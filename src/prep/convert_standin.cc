/*
 * Converts amplitude lines at once as they are taken: a dB level L becomes REF * 10^(L / 20), then
 * it is multiplied by the scale, squared and halved for a peak amplitude. Each line is written as
 * the frequency and sqrt(p) in the shortest to_chars form. The buffer goes to the sink once it
 * grows past 65536 bytes. finish() writes the rest and sets totalRms from the summed powers.
 */
#include "prep/convert_standin.h"

#include <charconv>
#include <cmath>

namespace kelmor::prep {

Converter::Status Converter::take(const DataLine& line) {
  ++summary_.linesTaken;
  double x = line.value;
  if (options_.dbReference) x = *options_.dbReference * std::pow(10.0, x / 20.0);
  x *= options_.scale;
  // A value below zero stops the conversion and names its line.
  if (x < 0) {
    error_ = ConvertError{line.line, "a value below zero"};
    return Status::kStopped;
  }
  double p = x * x;
  if (options_.peak) p /= 2;
  sum_ += p;
  char text[64];
  auto r = std::to_chars(text, text + 64, line.frequency);
  *r.ptr++ = ' ';
  r = std::to_chars(r.ptr, text + 64, std::sqrt(p));
  *r.ptr++ = '\n';
  buffer_.append(text, r.ptr);
  ++summary_.linesWritten;
  // The buffer is flushed only when strictly larger than 65536 bytes.
  if (buffer_.size() > 65536) {
    if (!out_.append(buffer_)) return Status::kWriteFailed;
    buffer_.clear();
  }
  return Status::kOk;
}

Converter::Status Converter::finish() {
  summary_.totalRms = std::sqrt(sum_);
  if (!buffer_.empty() && !out_.append(buffer_)) return Status::kWriteFailed;
  buffer_.clear();
  return Status::kOk;
}

std::vector<std::string> summaryLines(const ConvertOptions&, const ConvertSummary& summary,
                                      std::string_view destination) {
  return {std::to_string(summary.linesWritten) + " lines written to " + std::string(destination)};
}

}  // namespace kelmor::prep
