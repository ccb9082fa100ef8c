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
#include "os/windows_identity.h"

namespace kelmor {
namespace {}  // namespace

bool closeDescriptor(int fd) {
  return _close(fd) == 0;
}

std::ptrdiff_t FdSource::read(char* buffer, std::size_t size) {
  // _read takes an unsigned count and returns an int: 1 GiB a call stays within both.
  const unsigned chunk = size > 1u << 30 ? 1u << 30 : static_cast<unsigned>(size);
  return _read(fd_, buffer, chunk);
}

std::optional<FileIdentity> standardInputIdentity() {
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return std::nullopt;
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) return std::nullopt;
  return identityOf(handle);
}

Opened<SpectrumFile> InputFile::open(const std::string& name) {
  if (!usableFileName(name)) return {nullptr, OpenError::kFailed};
  // The replies are read ahead of what each question takes, so the file or pipe they come from
  // cannot also be the spectrum.
  const std::optional<FileIdentity> standardInput = standardInputIdentity();
  if (standardInput && same(identityOfName(name), standardInput)) {
    return {nullptr, OpenError::kIsStandardInput};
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
  file->regular_ = regular;
  file->identity_ = *identity;
  return {std::move(file), OpenError::kNone};
}

std::optional<FileIdentity> InputFile::now() const {
  return identityOfFd(fd_.get());
}

namespace {

// Why the file `identity` may not be the report: it is the input, or a standard stream's file.
OpenError refusal(const std::optional<FileIdentity>& identity, const FileIdentity& input) {
  if (same(identity, input)) return OpenError::kIsInputFile;
  constexpr std::array<std::pair<DWORD, OpenError>, 3> kStreams = {{
      {STD_INPUT_HANDLE, OpenError::kIsStandardInputFile},
      {STD_OUTPUT_HANDLE, OpenError::kIsStandardOutputFile},
      {STD_ERROR_HANDLE, OpenError::kIsStandardErrorFile},
  }};
  for (const auto& [which, error] : kStreams) {
    const HANDLE stream = GetStdHandle(which);
    if (stream != INVALID_HANDLE_VALUE && stream != nullptr &&
        GetFileType(stream) == FILE_TYPE_DISK && same(identity, identityOf(stream))) {
      return error;
    }
  }
  return OpenError::kNone;
}

// The file this run created, for the console's Ctrl-C and close events.
struct CleanUp {
  volatile LONG armed = 0;
  volatile LONG reserved = 0;
  OutputFile* file = nullptr;
};
CleanUp cleanUp;

}  // namespace

Opened<OutputFile> OutputFile::open(const std::string& name, const FileIdentity& input,
                                    ReportOpen how) {
  if (!usableFileName(name)) return {nullptr, OpenError::kFailed};
  if (how == ReportOpen::kCreateOnly &&
      GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return {nullptr, OpenError::kExists};
  }
  if (const OpenError error = refusal(identityOfName(name), input); error != OpenError::kNone) {
    return {nullptr, error};
  }
  auto file = std::make_unique<OutputFile>();
  file->name_ = name;
  file->input_ = input;
  file->how_ = how;
  file->createdPath_ = name;
  constexpr int kFlags = _O_WRONLY | _O_CREAT | _O_TEXT | _O_NOINHERIT;
  file->fd_ = UniqueFd(_open(name.c_str(), kFlags | _O_EXCL, _S_IREAD | _S_IWRITE));
  file->created_ = file->fd_.get() >= 0;
  if (!file->created_ && how == ReportOpen::kCreateOnly) return {nullptr, OpenError::kExists};
  if (!file->created_) file->fd_ = UniqueFd(_open(name.c_str(), kFlags, _S_IREAD | _S_IWRITE));
  if (file->fd_.get() < 0) return {nullptr, OpenError::kFailed};
  struct _stat64 info {};
  if (_fstat64(file->fd_.get(), &info) != 0) return {nullptr, OpenError::kFailed};
  file->regular_ = (info.st_mode & _S_IFMT) == _S_IFREG;
  if (const OpenError error = refusal(identityOfFd(file->fd_.get()), input);
      error != OpenError::kNone) {
    return {nullptr, error};
  }
  if (file->created_ && file->regular_) file->armCleanUp();
  return {std::move(file), OpenError::kNone};
}

bool OutputFile::nameRefersHere() const {
  const std::optional<FileIdentity> named = identityOfName(name_);
  const std::optional<FileIdentity> opened = identityOfFd(fd_.get());
  return named && opened && named->device == opened->device && named->file == opened->file;
}

bool OutputFile::tryLock() {
  OVERLAPPED whole{};
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_.get()));
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole) != 0;
}

bool OutputFile::waitLock() {
  OVERLAPPED whole{};
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_.get()));
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
}

bool OutputFile::reserve(std::string_view report) {
  // Text mode writes each line feed as CR LF: the file's new length counts both.
  const auto length = static_cast<long long>(report.size()) +
                      static_cast<long long>(std::count(report.begin(), report.end(), '\n'));
  struct _stat64 info {};
  if (_fstat64(fd_.get(), &info) != 0) return false;
  if (length <= info.st_size) return true;
  if (_chsize_s(fd_.get(), length) == 0) {
    cleanUp.reserved = armed_ ? 1 : 0;
    return true;
  }
  (void)_chsize_s(fd_.get(), info.st_size);
  return false;
}

bool OutputFile::writeFromStart(std::string_view report) {
  if (regular_ && _lseeki64(fd_.get(), 0, SEEK_SET) != 0) return false;
  while (!report.empty()) {
    // As for _read: 1 GiB a call fits _write's unsigned count and int result.
    const unsigned chunk =
        report.size() > 1u << 30 ? 1u << 30 : static_cast<unsigned>(report.size());
    const int put = _write(fd_.get(), report.data(), chunk);
    if (put <= 0) return false;
    report.remove_prefix(static_cast<std::size_t>(put));
  }
  return !regular_ || _chsize_s(fd_.get(), _telli64(fd_.get())) == 0;
}

void OutputFile::removeCreated() {
  // An open file cannot be removed here: look, close, then remove.
  struct _stat64 info {};
  const bool mine = tryLock() && nameRefersHere() && _fstat64(fd_.get(), &info) == 0 &&
                    (reserved_ || info.st_size == 0);
  fd_.close();
  if (mine) (void)_unlink(createdPath_.c_str());
}

namespace {

BOOL WINAPI onConsoleEvent(DWORD event) {
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) &&
      InterlockedExchange(&cleanUp.armed, 0) != 0 && cleanUp.file != nullptr) {
    cleanUp.file->discard();
  }
  return FALSE;  // then the default: the process ends
}

}  // namespace

void OutputFile::armCleanUp() {
  if (armed_) return;
  armed_ = true;
  cleanUp.file = this;
  cleanUp.armed = 1;
  (void)SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void OutputFile::disarmCleanUp() {
  if (!armed_) return;
  armed_ = false;
  cleanUp.armed = 0;
  cleanUp.file = nullptr;
  (void)SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

}  // namespace kelmor
