// Descriptors and file identities, for the file edge's own use (src/os/ only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kelmor {

// A name with a NUL byte would open a shorter name than the one typed, so it is refused, and so
// is the empty name.
bool usableFileName(const std::string& name);

// Closes a descriptor (platform); false when the close reported an error.
bool closeDescriptor(int fd);

// Owns a file descriptor; closes it on destruction unless closed before.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  // Closes now; false when the close reported an error (for a written file: data may be lost).
  bool close();

 private:
  int fd_ = -1;
};

// Which file an open descriptor refers to, whatever the path or link it was opened by.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;  // inode number, or Windows file index
  // Known on POSIX only: an overlay mount shows one file under two device numbers, so the size
  // and times (to the nanosecond) tell it apart from another file of the same inode number.
  bool hasTimes = false;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
};

// The file standard input reads, when it is a regular file or a pipe (platform).
std::optional<FileIdentity> standardInputIdentity();

// The same device and file number; or, where the devices differ, the same file number, size,
// modification and change time (one file seen through an overlay mount and under its layer).
bool sameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace kelmor
