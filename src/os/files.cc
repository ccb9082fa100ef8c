// The parts of the file edge that do not depend on the platform.
#include "os/files.h"
#include "os/descriptors.h"

#include "os/platform_files.h"

namespace kelmor {

bool usableFileName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  close();
}

bool UniqueFd::close() {
  if (fd_ < 0) return true;
  return closeDescriptor(std::exchange(fd_, -1));
}

std::ptrdiff_t InputFile::read(char* buffer, std::size_t size) {
  const std::ptrdiff_t got = FdSource(fd_.get()).read(buffer, size);
  if (got > 0) read_ += static_cast<std::uint64_t>(got);
  // Some files (under /sys, say) report a size larger than their content that never changes:
  // only a file that is now smaller than at the open was cut short.
  if (got == 0 && read_ < size_) {
    const std::optional<std::uint64_t> now = currentSize();
    if (now && *now < size_) return -1;
  }
  return got;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.device == b.device && a.file == b.file) return true;
  return a.hasTimes && b.hasTimes && a.file == b.file && a.size == b.size &&
         a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
}

bool OutputFile::replaceContents() {
  if (failed_ || !regular_) return !failed_;
  if (!lockExclusive()) failed_ = true;
  if (!failed_ && !nameRefersHere()) {
    Opened<OutputFile> again = OutputFile::open(name_, input_);
    if (again.file) {
      *this = std::move(*again.file);  // releases the old file and its lock
      if (regular_ && !lockExclusive()) failed_ = true;
    } else {
      failed_ = true;
    }
  }
  if (!failed_ && regular_ && !truncateDescriptor(fd_.get())) failed_ = true;
  return !failed_;
}

void OutputFile::discard() {
  if (created_ && regular_) removeIfEmpty();
  fd_.close();
}

bool OutputFile::close() {
  const bool closed = fd_.close();
  return closed && !failed_;
}

}  // namespace kelmor

namespace kelmor {

Opened<SpectrumFile> PlatformFileSystem::openSpectrum(const std::string& name) {
  return InputFile::open(name);
}

Opened<ReportFile> PlatformFileSystem::openReport(const std::string& name,
                                                  const SpectrumFile& spectrum) {
  // The spectrum is always one of this file system's own.
  Opened<OutputFile> opened =
      OutputFile::open(name, dynamic_cast<const InputFile&>(spectrum).identity());
  return {std::move(opened.file), opened.error};
}

}  // namespace kelmor
