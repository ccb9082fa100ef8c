// kelmor-prep's files at the platform edge: its output, written whole or not at all, and the
// standard streams. replace_file_posix.cc and replace_file_windows.cc implement it.
//
// A regular file (or a name that does not exist yet) is written to a new temporary file in the
// folder of the file it names (a symbolic link is followed), which is renamed over the name when
// the run succeeds: the name holds the whole new text or, after any failure, what it held
// before. The temporary file is removed on every way out: a failed run (discard, or the
// destructor), and a terminating signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows the
// file is deleted when the process ends without committing). A replaced file keeps its
// permissions; a new one gets those of a newly created file. A named pipe, a device and
// standard output are written directly (a named pipe's open waits for its reader).
// Every output is refused when it is the input file, by any name, link or mount.
// Bytes are written unchanged (no CR LF on Windows either).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kelmor/prep_io.h"
#include "os/descriptors.h"
#include "os/files.h"

namespace kelmor {

// Sets standard input and output to binary mode where the platform has a text mode.
void binaryStandardStreams();

// Writes all of `text` to standard error; false on failure.
bool writeStandardError(std::string_view text);

class OutputTarget;

struct OutputOpen;

class OutputTarget final : public PrepOutput {
 public:
  // Standard output, written directly.
  static OutputOpen openStandardOutput(const std::optional<FileIdentity>& input);
  // The file `name`: a temporary file beside a regular file, or the pipe or device itself.
  static OutputOpen open(const std::string& name, const std::optional<FileIdentity>& input);

  OutputTarget(OutputTarget&& other) noexcept;
  OutputTarget& operator=(OutputTarget&&) = delete;
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;
  ~OutputTarget() override;

  bool write(std::string_view text) override;
  // Closes the file and renames the temporary file over the name (checking once more that the
  // name is not the input); on failure the temporary file is removed.
  bool commit() override;
  void discard() override;
  const std::string& reason() const override { return reason_; }
  bool replaces() const override { return !temporary_.empty(); }

 private:
  OutputTarget() = default;

  UniqueFd fd_;
  std::string temporary_;  // empty when written directly
  std::string target_;     // the file the temporary one replaces
  std::optional<FileIdentity> input_;
  std::string reason_;
  bool failed_ = false;
};

struct OutputOpen {
  std::optional<OutputTarget> target;
  OpenError error = OpenError::kNone;  // kFailed or kIsInputFile
  std::string reason;                  // with kFailed: the system's words for it
};

}  // namespace kelmor

namespace kelmor {

// kelmor-prep's files on this platform (kelmor/prep_io.h).
class PlatformPrepFiles final : public PrepFiles {
 public:
  Opened<SpectrumFile> openInput(const std::string& name) override;
  // From now on the input is standard input: the output may not be its file.
  ByteSource& standardInput() override;
  PrepOutputOpen openOutput(const std::optional<std::string>& name) override;
  bool writeError(std::string_view text) override { return writeStandardError(text); }

 private:
  FdSource standardInput_{0};
  std::optional<FileIdentity> input_;  // the input's, once it is known
};

}  // namespace kelmor
