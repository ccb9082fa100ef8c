// What kelmor-prep needs of the world: its input, its output written whole or not at all, and
// standard error. kelmor-prep's road (src/prep/) is written against these; the platform (src/os/)
// implements them, and kelmor-prep's main wires the two.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelmor/io.h"

namespace kelmor {

// The output as it is being written.
class PrepOutput {
 public:
  virtual ~PrepOutput() = default;
  // Writes all of `text`; false on any error, after which nothing more is written.
  virtual bool write(std::string_view text) = 0;
  // The run succeeded: the output is put in place (a temporary file renamed over the name).
  // False when that fails; nothing is then left of it.
  virtual bool commit() = 0;
  // The run failed: the name keeps what it held before, and no temporary file is left.
  virtual void discard() = 0;
  // The system's words for the last failure of write or commit.
  virtual const std::string& reason() const = 0;
  // Whether a temporary file stands for the name (until commit or discard).
  virtual bool replaces() const = 0;
};

struct PrepOutputOpen {
  std::unique_ptr<PrepOutput> output;  // null when the open failed
  OpenError error = OpenError::kNone;  // kFailed or kIsInputFile
  std::string reason;                  // with kFailed: the system's words for it
};

class PrepFiles {
 public:
  virtual ~PrepFiles() = default;
  // The input file `name`. kIsStandardInput when it is the file or pipe standard input reads:
  // then it is read there, from standardInput().
  virtual Opened<SpectrumFile> openInput(const std::string& name) = 0;
  virtual ByteSource& standardInput() = 0;
  // The output: `name`, or standard output when nullopt. Refused (kIsInputFile) when it is the
  // input by any name: the file openInput opened, or standard input's when none was.
  virtual PrepOutputOpen openOutput(const std::optional<std::string>& name) = 0;
  // Writes all of `text` to standard error; false on failure.
  virtual bool writeError(std::string_view text) = 0;
};

}  // namespace kelmor
