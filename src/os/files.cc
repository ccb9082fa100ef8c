// The parts of the file edge that do not depend on the platform.
#include "os/files.h"

#include <utility>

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
  if (got == 0 && regular_ && read_ < identity_.size) {
    const std::optional<FileIdentity> present = now();
    if (present && present->size < identity_.size) {
      cutShort_ = true;
      return -1;
    }
  }
  return got;
}

bool InputFile::changed() const {
  if (!regular_) return false;
  if (cutShort_) return true;
  const std::optional<FileIdentity> present = now();
  return present &&
         (present->size != identity_.size || present->modifiedNs != identity_.modifiedNs);
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.device == b.device && a.file == b.file) return true;
  return a.hasTimes && b.hasTimes && a.file == b.file && a.size == b.size &&
         a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
}

OutputFile::OutputFile(OutputFile&& other) noexcept {
  *this = std::move(other);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    disarmCleanUp();
    const bool armed = other.armed_;
    other.disarmCleanUp();
    name_ = std::move(other.name_);
    input_ = other.input_;
    how_ = other.how_;
    fd_ = std::move(other.fd_);
    regular_ = other.regular_;
    created_ = other.created_;
    createdPath_ = std::move(other.createdPath_);
    reserved_ = other.reserved_;
    if (armed) armCleanUp();
  }
  return *this;
}

OutputFile::~OutputFile() {
  disarmCleanUp();
}

bool OutputFile::lock(const std::function<void()>& lockWaiting) {
  if (tryLock()) return true;
  lockWaiting();
  return waitLock();
}

bool OutputFile::openAgain(const std::function<void()>& lockWaiting) {
  Opened<OutputFile> again = OutputFile::open(name_, input_, ReportOpen::kCreateOrOpen);
  if (!again.file) return false;
  *this = std::move(*again.file);  // releases the old file and its lock
  return !regular_ || lock(lockWaiting);
}

WriteError OutputFile::replace(std::string_view report, const std::function<void()>& lockWaiting) {
  if (!regular_) return writeFromStart(report) ? WriteError::kNone : WriteError::kFailed;
  // The lock first: runs writing the same report take turns, each report whole. Said once.
  bool said = false;
  const std::function<void()> sayOnce = [&said, &lockWaiting] {
    if (!std::exchange(said, true)) lockWaiting();
  };
  if (!lock(sayOnce)) return WriteError::kFailed;
  // The name may have been replaced or removed while the spectrum was read. A name typed where
  // a number was expected is never opened again: only the file this run created may be written.
  if (!nameRefersHere()) {
    if (how_ == ReportOpen::kCreateOnly) return WriteError::kNameReplaced;
    if (!openAgain(sayOnce)) return WriteError::kFailed;
  }
  // Room first, so that a full disk or a size limit leaves the previous report as it was.
  if (!reserve(report)) return WriteError::kFailed;
  reserved_ = true;
  if (!writeFromStart(report)) return WriteError::kFailed;
  disarmCleanUp();
  return WriteError::kNone;
}

void OutputFile::discard() {
  if (created_ && regular_) removeCreated();
  disarmCleanUp();
  fd_.close();
}

bool OutputFile::close() {
  disarmCleanUp();
  return fd_.close();
}

Opened<SpectrumFile> PlatformFileSystem::openSpectrum(const std::string& name) {
  return InputFile::open(name);
}

Opened<ReportFile> PlatformFileSystem::openReport(const std::string& name,
                                                  const SpectrumFile& spectrum, ReportOpen how) {
  // The spectrum is always one of this file system's own.
  Opened<OutputFile> opened =
      OutputFile::open(name, dynamic_cast<const InputFile&>(spectrum).identity(), how);
  return {std::move(opened.file), opened.error};
}

}  // namespace kelmor
