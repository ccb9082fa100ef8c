// What a run needs of the world: the console, a source of bytes and the files. The run (src/run/)
// is written against these; the platform (src/os/) implements them, and main wires the two;
// tests supply their own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kelmor {

// A pull interface for bytes, so that parsers run over files, pipes and strings alike.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`. Returns the number of bytes read (at least 1),
  // 0 at the end of the input, or -1 after a read error. Blocks only until some bytes arrive.
  virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
};

class Console {
 public:
  virtual ~Console() = default;
  // Writes `text` to standard output; it is visible (flushed) when this returns.
  virtual void print(std::string_view text) = 0;
  // Waits for one key press on the console keyboard, not on standard input. Returns at once
  // when there is no console to read.
  virtual void waitForKey() = 0;
};

// The spectrum file, open for reading, bytes unchanged (binary mode).
class SpectrumFile : public ByteSource {
 public:
  virtual void close() = 0;
};

// The report file, open for writing in text mode (a line feed becomes the platform's line end).
// Opening it leaves an existing file's contents: they are replaced only when the report is ready
// (replaceContents), so a run that fails before that keeps the previous report.
class ReportFile {
 public:
  virtual ~ReportFile() = default;
  // Makes the file ready for the report (locked, at the name given, emptied). False on failure,
  // which counts as a write failure.
  virtual bool replaceContents() = 0;
  // Writes all of `text`; false on any error. After an error further writes are skipped.
  virtual bool write(std::string_view text) = 0;
  // Closes the file; false when a write or the close failed.
  virtual bool close() = 0;
  // The run failed before the report: a file this run created is removed again, while it is
  // still the empty file it created. Then closes it.
  virtual void discard() = 0;
};

// Why an open failed.
enum class OpenError {
  kNone,
  kFailed,           // cannot be opened; for the spectrum also: not a regular file or a pipe
  kIsStandardInput,  // the spectrum named is the file or pipe standard input reads: refused, as
                     // the replies read ahead of it
  kIsInputFile,      // the report named is the open spectrum (any path or link to it); left
                     // untouched
};

template <typename File>
struct Opened {
  std::unique_ptr<File> file;  // null when the open failed
  OpenError error = OpenError::kNone;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens the spectrum. The empty name, and one with a NUL byte, fail.
  virtual Opened<SpectrumFile> openSpectrum(const std::string& name) = 0;
  // Opens (creating when missing) the report, which must not be `spectrum`, a file this file
  // system opened, by any name. The empty name, and one with a NUL byte, fail.
  virtual Opened<ReportFile> openReport(const std::string& name, const SpectrumFile& spectrum) = 0;
  // Whether something exists under `name`.
  virtual bool exists(const std::string& name) = 0;
};

}  // namespace kelmor
