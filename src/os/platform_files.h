// The file classes behind PlatformFileSystem (files.h), for the file edge's own use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelmor/io.h"
#include "os/descriptors.h"

namespace kelmor {

class InputFile final : public SpectrumFile {
 public:
  static Opened<SpectrumFile> open(const std::string& name);

  std::ptrdiff_t read(char* buffer, std::size_t size) override;
  void close() override { fd_.close(); }
  const FileIdentity& identity() const { return identity_; }

 private:
  // The file's present size (platform), or nullopt when it cannot be told.
  std::optional<std::uint64_t> currentSize() const;

  UniqueFd fd_;
  std::uint64_t size_ = 0;  // at the open when it is a regular file, else 0
  std::uint64_t read_ = 0;  // bytes read so far
  FileIdentity identity_;
};

class OutputFile final : public ReportFile {
 public:
  // `input`: the identity of the open spectrum, refused by any name.
  static Opened<OutputFile> open(const std::string& name, const FileIdentity& input);

  bool replaceContents() override;
  bool write(std::string_view text) override;
  bool close() override;
  void discard() override;

 private:
  // Platform parts: whether the name still refers to the open file; the exclusive lock
  // (waits for it); removing the file under the name when it is this one and still empty.
  bool nameRefersHere() const;
  bool lockExclusive();
  void removeIfEmpty();

  std::string name_;
  FileIdentity input_;  // the spectrum's, kept for opening the name again
  UniqueFd fd_;
  bool regular_ = false;
  bool created_ = false;  // the name did not exist before this run opened it
  bool failed_ = false;
};

}  // namespace kelmor
