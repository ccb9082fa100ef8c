// The file classes behind PlatformFileSystem (files.h), for the file edge's own use.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kelmor/io.h"
#include "os/descriptors.h"

namespace kelmor {

class InputFile final : public SpectrumFile {
 public:
  static Opened<SpectrumFile> open(const std::string& name);

  // As FdSource::read; and a read error when a regular file ends before the size it had when
  // opened because it has been cut short meanwhile.
  std::ptrdiff_t read(char* buffer, std::size_t size) override;
  bool changed() const override;
  std::optional<std::uint64_t> size() const override {
    return regular_ ? std::optional(identity_.size) : std::nullopt;
  }
  void close() override { fd_.close(); }
  const FileIdentity& identity() const { return identity_; }

 private:
  // The file's present identity (platform), or nullopt when it cannot be told.
  std::optional<FileIdentity> now() const;

  UniqueFd fd_;
  bool regular_ = false;
  bool cutShort_ = false;
  std::uint64_t read_ = 0;  // bytes read so far
  FileIdentity identity_;   // at the open: size and modification time included on POSIX
};

class OutputFile final : public ReportFile {
 public:
  // `input`: the identity of the open spectrum, refused by any name.
  static Opened<OutputFile> open(const std::string& name, const FileIdentity& input,
                                 ReportOpen how);
  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override;

  WriteError replace(std::string_view report, const std::function<void()>& lockWaiting) override;
  bool close() override;
  void discard() override;

 private:
  // The lock on the open file, taken at once when it can be, else after `lockWaiting`.
  bool lock(const std::function<void()>& lockWaiting);
  // Opens the name again after it was replaced or removed, and locks what it finds.
  bool openAgain(const std::function<void()>& lockWaiting);

  // Platform parts. Whether the name still refers to the open file; the exclusive lock, without
  // waiting (false when another program holds it) or waiting; room for `bytes` of report in the
  // file (its size may grow; on failure it is as before); writing `report` from the start and
  // cutting the file after it; removing the file this run created, when it may.
  bool nameRefersHere() const;
  bool tryLock();
  bool waitLock();
  bool reserve(std::string_view report);
  bool writeFromStart(std::string_view report);
  void removeCreated();
  // The clean-up on ending signals (or console events) for a file this run created: set up
  // while such a file may need to go, dropped when the report is whole or the file is gone.
  void armCleanUp();
  void disarmCleanUp();

  std::string name_;
  FileIdentity input_;  // the spectrum's, kept for opening the name again
  ReportOpen how_ = ReportOpen::kCreateOrOpen;
  UniqueFd fd_;
  bool regular_ = false;
  bool created_ = false;     // this run created the file: at the name, or a dangling link's target
  std::string createdPath_;  // the path it was created at
  bool reserved_ = false;    // room was made: it may hold more than nothing now
  bool armed_ = false;
};

}  // namespace kelmor
