// The spectrum as the reader reads it, telling the console how far reading has come after each
// read (Console::showProgress); the console decides whether and when to show it.
#pragma once

#include <cstdint>
#include <optional>

#include "kelmor/io.h"

namespace kelmor {

class ProgressSource final : public ByteSource {
 public:
  ProgressSource(SpectrumFile& file, Console& console) : file_(file), console_(console) {
    console_.showProgress(0, file_.size());  // reading starts
  }

  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    const std::ptrdiff_t got = file_.read(buffer, size);
    if (got > 0) {
      bytesRead_ += static_cast<std::uint64_t>(got);
      console_.showProgress(bytesRead_, file_.size());
    }
    return got;
  }

 private:
  SpectrumFile& file_;
  Console& console_;
  std::uint64_t bytesRead_ = 0;
};

}  // namespace kelmor
