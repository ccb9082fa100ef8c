// Running kelmor-prep's conversion in memory, for the tests of its steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "prep/convert.h"

namespace kelmor::prep::test {

// Keeps what it is given; refuses everything once `fail` is set.
class StringSink final : public TextSink {
 public:
  bool append(std::string_view text) override {
    if (fail) return false;
    text_ += text;
    return true;
  }
  std::string text_;
  bool fail = false;
};

struct Run {
  Converter::Status status;
  std::string output;
  std::optional<ConvertError> error;
  ConvertSummary summary;
};

inline Run convert(const ConvertOptions& options, const std::vector<DataLine>& lines) {
  StringSink sink;
  Converter converter(options, sink);
  Converter::Status status = Converter::Status::kOk;
  for (const DataLine& line : lines) {
    status = converter.take(line);
    if (status != Converter::Status::kOk) break;
  }
  if (status == Converter::Status::kOk) status = converter.finish();
  return {status, sink.text_, converter.error(), converter.summary()};
}

// Data lines numbered from `first` on, in the order given.
inline std::vector<DataLine> numbered(std::vector<std::pair<double, double>> pairs,
                                      std::int64_t first = 1) {
  std::vector<DataLine> lines;
  for (const auto& [frequency, value] : pairs)
    lines.push_back({first++, frequency, value});
  return lines;
}

}  // namespace kelmor::prep::test
