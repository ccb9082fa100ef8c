// The file edge of this platform: standard input as a byte source, and the file system the run
// opens the spectrum and the report in (kelmor/io.h). files_posix.cc and files_windows.cc
// implement it. Every failure is reported as a value, never by an exception or errno left
// behind.
#pragma once

#include <cstddef>
#include <string>

#include "kelmor/io.h"

namespace kelmor {

// Reads a descriptor it does not own (standard input). A descriptor in non-blocking mode is
// waited on, not taken as ended.
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

// The spectrum: only a regular file or a pipe is accepted (a directory or a device such as
// /dev/zero fails to open); a named pipe is opened as its readers do, waiting for a writer; the
// file or pipe standard input reads is refused (kIsStandardInput). A regular file that ends
// before the size it had when opened, because it was cut short meanwhile, is a read error.
//
// The report: opened without blocking (a named pipe without a reader fails at once), refused
// when it is the spectrum by any name, link or mount. It is written in place, keeping its
// inode, links, permissions and readers. replaceContents takes an exclusive lock held until
// close (runs writing the same report take turns, each report whole); when the name no longer
// refers to the opened file (replaced or removed meanwhile), it opens the name again by the same
// rules and locks that; then it empties the file. Pipes and devices are written as they are.
class PlatformFileSystem final : public FileSystem {
 public:
  Opened<SpectrumFile> openSpectrum(const std::string& name) override;
  Opened<ReportFile> openReport(const std::string& name, const SpectrumFile& spectrum) override;
  // Symbolic links followed.
  bool exists(const std::string& name) override;
};

}  // namespace kelmor
