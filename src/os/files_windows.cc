// The file edge on Windows: the CRT's descriptors, with the file identity taken from the
// volume serial number and the file index.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <utility>

#include "os/files.h"
#include "os/platform_files.h"

namespace kelmor {
namespace {

std::optional<FileIdentity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> identityOfFd(int fd) {
  return identityOf(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

// The identity of an existing file, looked up without opening it for reading or writing.
std::optional<FileIdentity> identityOfName(const std::string& name) {
  HANDLE handle =
      CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identityOf(handle);
  CloseHandle(handle);
  return identity;
}

// Both known and the same file.
bool same(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
  return a && b && sameFile(*a, *b);
}

}  // namespace

bool closeDescriptor(int fd) {
  return _close(fd) == 0;
}

std::ptrdiff_t FdSource::read(char* buffer, std::size_t size) {
  // _read takes an unsigned count and returns an int: 1 GiB a call stays within both.
  const unsigned chunk = size > 1u << 30 ? 1u << 30 : static_cast<unsigned>(size);
  return _read(fd_, buffer, chunk);
}

Opened<SpectrumFile> InputFile::open(const std::string& name) {
  if (!usableFileName(name)) return {nullptr, OpenError::kFailed};
  // The replies are read ahead of what each question takes, so the file or pipe they come from
  // cannot also be the spectrum.
  const HANDLE standardInput = GetStdHandle(STD_INPUT_HANDLE);
  const DWORD standardType =
      standardInput == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(standardInput);
  if (standardType == FILE_TYPE_DISK || standardType == FILE_TYPE_PIPE) {
    const std::optional<FileIdentity> named = identityOfName(name);
    if (same(named, identityOf(standardInput))) {
      return {nullptr, OpenError::kIsStandardInput};
    }
  }
  auto file = std::make_unique<InputFile>();
  file->fd_ = UniqueFd(_open(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
  struct _stat64 info {};
  if (file->fd_.get() < 0 || _fstat64(file->fd_.get(), &info) != 0) {
    return {nullptr, OpenError::kFailed};
  }
  const bool regular = (info.st_mode & _S_IFMT) == _S_IFREG;
  if (!regular && (info.st_mode & _S_IFMT) != _S_IFIFO) return {nullptr, OpenError::kFailed};
  const std::optional<FileIdentity> identity = identityOfFd(file->fd_.get());
  if (!identity) return {nullptr, OpenError::kFailed};
  file->size_ = regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  file->identity_ = *identity;
  return {std::move(file), OpenError::kNone};
}

std::optional<std::uint64_t> InputFile::currentSize() const {
  struct _stat64 info {};
  if (_fstat64(fd_.get(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

bool truncateDescriptor(int fd) {
  return _chsize_s(fd, 0) == 0;
}

Opened<OutputFile> OutputFile::open(const std::string& name, const FileIdentity& input) {
  if (!usableFileName(name)) return {nullptr, OpenError::kFailed};
  if (same(identityOfName(name), input)) return {nullptr, OpenError::kIsInputFile};
  auto file = std::make_unique<OutputFile>();
  file->name_ = name;
  file->input_ = input;
  constexpr int kFlags = _O_WRONLY | _O_CREAT | _O_TEXT | _O_NOINHERIT;
  file->fd_ = UniqueFd(_open(name.c_str(), kFlags | _O_EXCL, _S_IREAD | _S_IWRITE));
  file->created_ = file->fd_.get() >= 0;
  if (!file->created_) file->fd_ = UniqueFd(_open(name.c_str(), kFlags, _S_IREAD | _S_IWRITE));
  if (file->fd_.get() < 0) return {nullptr, OpenError::kFailed};
  if (same(identityOfFd(file->fd_.get()), input)) {
    return {nullptr, OpenError::kIsInputFile};
  }
  struct _stat64 info {};
  if (_fstat64(file->fd_.get(), &info) != 0) return {nullptr, OpenError::kFailed};
  file->regular_ = (info.st_mode & _S_IFMT) == _S_IFREG;
  return {std::move(file), OpenError::kNone};
}

bool OutputFile::write(std::string_view text) {
  while (!failed_ && !text.empty()) {
    // As for _read: 1 GiB a call fits _write's unsigned count and int result.
    const unsigned chunk = text.size() > 1u << 30 ? 1u << 30 : static_cast<unsigned>(text.size());
    const int put = _write(fd_.get(), text.data(), chunk);
    if (put > 0) {
      text.remove_prefix(static_cast<std::size_t>(put));
    } else {
      failed_ = true;
    }
  }
  return !failed_;
}

bool OutputFile::nameRefersHere() const {
  const std::optional<FileIdentity> named = identityOfName(name_);
  const std::optional<FileIdentity> opened = identityOfFd(fd_.get());
  return named && opened && named->device == opened->device && named->file == opened->file;
}

bool OutputFile::lockExclusive() {
  OVERLAPPED whole{};
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_.get()));
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
}

void OutputFile::removeIfEmpty() {
  // An open file cannot be removed here: look, close, then remove.
  struct _stat64 info {};
  const bool empty = nameRefersHere() && _fstat64(fd_.get(), &info) == 0 && info.st_size == 0;
  fd_.close();
  if (empty) (void)_unlink(name_.c_str());
}

bool PlatformFileSystem::exists(const std::string& name) {
  return usableFileName(name) && GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace kelmor
