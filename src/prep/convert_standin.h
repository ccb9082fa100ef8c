// Stand-in for the conversion until its own module arrives: amplitudes only (dB, scale, peak).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prep/convert.h"

namespace kelmor::prep {

// Only the three counters this converter fills; summaryLines reports linesWritten alone.
struct ConvertSummary {
  std::int64_t linesTaken = 0;
  std::int64_t linesWritten = 0;
  double totalRms = 0.0;
};

// The same calls as the full Converter: take each line in file order, then finish. After a status
// other than kOk, nothing more is called.
class Converter {
 public:
  enum class Status { kOk, kStopped, kWriteFailed };
  Converter(ConvertOptions options, TextSink& out) : options_(std::move(options)), out_(out) {}
  Status take(const DataLine& line);
  Status finish();
  const std::optional<ConvertError>& error() const { return error_; }
  const ConvertSummary& summary() const { return summary_; }

 private:
  ConvertOptions options_;
  TextSink& out_;
  std::string buffer_;
  // The sum of the written powers, whose square root becomes totalRms in finish.
  double sum_ = 0.0;
  std::optional<ConvertError> error_;
  ConvertSummary summary_;
};

std::vector<std::string> summaryLines(const ConvertOptions& options, const ConvertSummary& summary,
                                      std::string_view destination);

}  // namespace kelmor::prep
