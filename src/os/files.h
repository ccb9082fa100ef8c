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
// when it is the spectrum or a standard stream's regular file by any name, link or mount.
// Creating through a dangling symbolic link creates its target. A regular file is written in
// place, keeping its inode, links, permissions and readers: replace takes an exclusive lock
// held until close (runs writing the same report take turns, each report whole; the wait for
// another program's lock is announced first); when the name no longer refers to the opened file
// (replaced or removed meanwhile), it opens the name again by the same rules and locks that,
// unless the name was create-only; then it makes room for the whole report (posix_fallocate; on
// Windows the file is extended to the larger length) before the old contents are touched, so
// that a full disk or a size limit leaves them as they were; writes it from the start and cuts
// the file after it. Pipes and devices are written as they are.
//
// A file this run created is removed on a failure before the report is whole (discard), and
// on SIGINT, SIGTERM, SIGHUP or SIGQUIT (each unless inherited as ignored; the run then ends by
// that signal; on Windows, the console's Ctrl-C and close events), only while no other program
// holds its lock, the name still refers to it and, until room was made in it, it is empty.
class PlatformFileSystem final : public FileSystem {
 public:
  Opened<SpectrumFile> openSpectrum(const std::string& name) override;
  Opened<ReportFile> openReport(const std::string& name, const SpectrumFile& spectrum,
                                ReportOpen how) override;
};

}  // namespace kelmor
