// kelmor-prep's files on Windows. The temporary file is created marked for deletion, so that it
// goes whenever its handle closes: on a failed run, and when the process ends in any way before
// the commit (Ctrl-C, Ctrl-Break, closing the console, a crash). The commit clears the mark and
// renames the file through its own handle.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "os/replace_file.h"
#include "os/windows_identity.h"

namespace kelmor {
namespace {

// Both identities must be known; a name that cannot be looked up never counts as the input.
bool isInput(const std::optional<FileIdentity>& file, const std::optional<FileIdentity>& input) {
  return file && input && sameFile(*file, *input);
}

// Trailing line breaks, spaces and periods are trimmed; when no system text is left, the reason is
// "error" and the number.
std::string systemMessage(DWORD error) {
  char text[512] = {};
  const DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, error, 0, text, sizeof text, nullptr);
  std::string message(text, size);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(error) : message;
}

// Either slash separates: "dir\out.txt" gives "dir", "\out.txt" gives the root "\", and a bare
// name gives ".".
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

OutputOpen failed(std::string reason) {
  return {std::nullopt, OpenError::kFailed, std::move(reason)};
}

// The descriptor keeps owning the returned handle.
HANDLE handleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Needs the DELETE access the temporary file is opened with.
bool markForDeletion(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

// Renames the open file over `target`, replacing it.
bool renameOver(HANDLE handle, const std::string& target) {
  // FileRenameInfo without a root directory wants a full path; a path too long for the buffer
  // gives up.
  char full[MAX_PATH * 4] = {};
  const DWORD length = GetFullPathNameA(target.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return false;
  // Counts the wide characters with the terminator; the second call fills them in.
  const int wide = MultiByteToWideChar(CP_ACP, 0, full, -1, nullptr, 0);
  if (wide <= 0) return false;
  const std::size_t bytes =
      sizeof(FILE_RENAME_INFO) + static_cast<std::size_t>(wide) * sizeof(WCHAR);
  std::vector<unsigned char> buffer(bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  // Bytes without the terminator: a 10-character path gives wide 11 and 20 here.
  info->FileNameLength = static_cast<DWORD>((wide - 1) * static_cast<int>(sizeof(WCHAR)));
  MultiByteToWideChar(CP_ACP, 0, full, -1, info->FileName, wide);
  return SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(bytes)) != 0;
}

}  // namespace

void binaryStandardStreams() {
  (void)_setmode(0, _O_BINARY);
  (void)_setmode(1, _O_BINARY);
}

bool writeStandardError(std::string_view text) {
  while (!text.empty()) {
    // _write takes an unsigned count, so the text goes in pieces of at most 2^30 bytes; a zero or
    // failed write gives false.
    const unsigned chunk = text.size() > 1u << 30 ? 1u << 30 : static_cast<unsigned>(text.size());
    const int put = _write(2, text.data(), chunk);
    if (put <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

OutputOpen OutputTarget::openStandardOutput(const std::optional<FileIdentity>& input) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  // Only a disk file can be the input; a console, a pipe or an absent handle skips the check.
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr &&
      GetFileType(handle) == FILE_TYPE_DISK && isInput(identityOf(handle), input)) {
    return {std::nullopt, OpenError::kIsInputFile, {}};
  }
  OutputTarget target;
  target.fd_ = UniqueFd(_dup(1));
  if (target.fd_.get() < 0) return failed(std::strerror(errno));
  return {std::move(target), OpenError::kNone, {}};
}

OutputOpen OutputTarget::open(const std::string& name, const std::optional<FileIdentity>& input) {
  if (!usableFileName(name)) return failed(systemMessage(ERROR_FILE_NOT_FOUND));
  // The input is refused by identity before anything is opened for writing, so any name or link of
  // it is caught.
  if (isInput(identityOfName(name), input)) return {std::nullopt, OpenError::kIsInputFile, {}};
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return failed(systemMessage(ERROR_DIRECTORY));
  }
  OutputTarget target;
  target.input_ = input;
  // A device or a pipe is written as it is; a regular file is replaced.
  const HANDLE existing =
      CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A device or pipe opened here is written directly; a disk file's handle is closed again, and a
  // name that cannot be opened goes on to a temporary file.
  if (existing != INVALID_HANDLE_VALUE) {
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      target.fd_ = UniqueFd(_open_osfhandle(reinterpret_cast<intptr_t>(existing), _O_BINARY));
      if (target.fd_.get() < 0) {
        CloseHandle(existing);
        return failed(std::strerror(errno));
      }
      return {std::move(target), OpenError::kNone, {}};
    }
    CloseHandle(existing);
  }
  target.target_ = name;
  // For "out.txt" in process 4242, the first name is ".\.kelmor-prep-4242-0".
  const std::string stem =
      folderOf(name) + "\\.kelmor-prep-" + std::to_string(GetCurrentProcessId());
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; created == INVALID_HANDLE_VALUE; ++attempt) {
    const std::string temporary = stem + "-" + std::to_string(attempt);
    created =
        CreateFileA(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    // Only ERROR_FILE_EXISTS tries the next number; attempts 0 to 1000 give 1001 tries.
    if (created == INVALID_HANDLE_VALUE && (error != ERROR_FILE_EXISTS || attempt == 1000)) {
      return failed(systemMessage(error));
    }
    if (created != INVALID_HANDLE_VALUE) target.temporary_ = temporary;
  }
  // The mark removes the file if the process ends before the commit; without it, the file is
  // deleted by name at once.
  if (!markForDeletion(created, true)) {
    const DWORD error = GetLastError();
    CloseHandle(created);
    (void)DeleteFileA(target.temporary_.c_str());
    return failed(systemMessage(error));
  }
  target.fd_ = UniqueFd(_open_osfhandle(reinterpret_cast<intptr_t>(created), _O_BINARY));
  // Closing the marked handle removes the file.
  if (target.fd_.get() < 0) {
    CloseHandle(created);
    return failed(std::strerror(errno));
  }
  return {std::move(target), OpenError::kNone, {}};
}

bool OutputTarget::write(std::string_view text) {
  // Writing stops at the first failure, and later calls return false at once.
  while (!failed_ && !text.empty()) {
    const unsigned chunk = text.size() > 1u << 30 ? 1u << 30 : static_cast<unsigned>(text.size());
    const int put = _write(fd_.get(), text.data(), chunk);
    if (put > 0) {
      text.remove_prefix(static_cast<std::size_t>(put));
    } else {
      reason_ = std::strerror(errno);
      failed_ = true;
    }
  }
  return !failed_;
}

bool OutputTarget::commit() {
  // Direct outputs and failed runs only close and discard.
  if (failed_ || temporary_.empty()) {
    if (!failed_ && !fd_.close()) {
      reason_ = std::strerror(errno);
      failed_ = true;
    }
    discard();
    return !failed_;
  }
  // Renaming through the handle moves the file that was written, whatever the folder holds
  // meanwhile.
  const HANDLE handle = handleOf(fd_.get());
  // The name is looked up again, since it may have become the input since the open.
  if (isInput(identityOfName(target_), input_)) {
    reason_ = "it is the input file";
    failed_ = true;
  } else if (!markForDeletion(handle, false) || !renameOver(handle, target_)) {
    reason_ = systemMessage(GetLastError());
    failed_ = true;
    (void)markForDeletion(handle, true);
  } else {
    temporary_.clear();
  }
  // A close error counts only if nothing failed before.
  if (!fd_.close() && !failed_) {
    reason_ = std::strerror(errno);
    failed_ = true;
  }
  discard();
  return !failed_;
}

void OutputTarget::discard() {
  // Marked for deletion: closing it removes it.
  (void)fd_.close();
  // Clearing the name makes replaces() false from here on.
  temporary_.clear();
}

}  // namespace kelmor
