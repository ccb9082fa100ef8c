// File identities on Windows (descriptors.h), for the Windows file edges.
#pragma once

#include <io.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "os/descriptors.h"

namespace kelmor {

inline std::optional<FileIdentity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  // The size and last write time are kept for the changed-input check (the time in the 100 ns
  // units Windows has, compared only with itself); without POSIX's change time they do not take
  // part in telling files apart (hasTimes false).
  FileIdentity identity;
  identity.device = info.dwVolumeSerialNumber;
  identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  identity.modifiedNs =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  return identity;
}

inline std::optional<FileIdentity> identityOfFd(int fd) {
  return identityOf(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

// The identity of an existing file, looked up without opening it for reading or writing.
inline std::optional<FileIdentity> identityOfName(const std::string& name) {
  HANDLE handle =
      CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identityOf(handle);
  CloseHandle(handle);
  return identity;
}

// Both known and the same file.
inline bool same(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
  return a && b && sameFile(*a, *b);
}

}  // namespace kelmor
