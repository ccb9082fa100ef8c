// What a run needs of the world: the console, a source of bytes and the files. The run (src/run/)
// is written against these; the platform (src/os/) implements them, and main wires the two;
// tests supply their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
  // How far reading the spectrum has come: `bytesRead`, of `total` when known. Shown, where
  // someone can see it, beside the dialogue and never in it; by default nowhere.
  virtual void showProgress(std::uint64_t /*bytesRead*/, std::optional<std::uint64_t> /*total*/) {}
  // Reading ended: whatever showProgress drew is erased, before the next message.
  virtual void endProgress() {}
};

// The spectrum file, open for reading, bytes unchanged (binary mode).
class SpectrumFile : public ByteSource {
 public:
  // Whether a regular file changed since it was opened: cut short, or another size or
  // modification time now. Always false for a pipe.
  virtual bool changed() const = 0;
  // The size of a regular file at the open; nullopt for a pipe.
  virtual std::optional<std::uint64_t> size() const { return std::nullopt; }
  virtual void close() = 0;
};

// How the report is opened.
enum class ReportOpen {
  kCreateOrOpen,  // created when missing, else opened as it is
  kCreateOnly,    // created, never opened: a name typed where a number was expected
};

// Why the report was not written.
enum class WriteError {
  kNone,
  kFailed,        // no room, a write or the lock failed, the name could not be opened again
  kNameReplaced,  // a create-only name no longer refers to the file this run created
};

// The report file, open for writing in text mode (a line feed becomes the platform's line end).
// Opening it leaves an existing file's contents: they are replaced only when the report is ready
// (replace), so a run that fails before that keeps the previous report.
class ReportFile {
 public:
  virtual ~ReportFile() = default;
  // Replaces the contents by `report`, whole or not at all where the platform can tell in
  // advance: under a lock, at the name given, with room made first. `lockWaiting` is called once
  // when another program holds the lock, before waiting for it.
  virtual WriteError replace(std::string_view report, const std::function<void()>& lockWaiting) = 0;
  // Closes the file; false when the close failed.
  virtual bool close() = 0;
  // The run failed before the report was written whole: a file this run created is removed
  // again, while no other program holds its lock and the name still refers to it. Then closes
  // it.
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
  // The report named is the regular file behind a standard stream, by any name; left untouched.
  kIsStandardInputFile,
  kIsStandardOutputFile,
  kIsStandardErrorFile,
  kExists,  // a create-only report: something exists under the name (a dangling link too)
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
  // Opens the report, which must not be `spectrum` (a file this file system opened) nor the
  // regular file behind standard input, output or error, by any name; checked in that order.
  // The empty name, and one with a NUL byte, fail.
  virtual Opened<ReportFile> openReport(const std::string& name, const SpectrumFile& spectrum,
                                        ReportOpen how) = 0;
};

}  // namespace kelmor
