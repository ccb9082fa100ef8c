// A file system in memory, for driving the run without touching the disk: files are names with
// contents; the report is written into its entry, replaced only by replaceContents.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "kelmor/io.h"

namespace kelmor::test {

class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  Opened<SpectrumFile> openSpectrum(const std::string& name) override {
    const auto file = files.find(name);
    if (file == files.end()) return {nullptr, OpenError::kFailed};
    return {std::make_unique<Spectrum>(name, file->second), OpenError::kNone};
  }

  Opened<ReportFile> openReport(const std::string& name, const SpectrumFile& spectrum) override {
    if (name.empty()) return {nullptr, OpenError::kFailed};
    if (name == dynamic_cast<const Spectrum&>(spectrum).name) {
      return {nullptr, OpenError::kIsInputFile};
    }
    const bool created = files.try_emplace(name).second;
    return {std::make_unique<Report>(*this, name, created), OpenError::kNone};
  }

  bool exists(const std::string& name) override { return files.contains(name); }

 private:
  struct Spectrum final : SpectrumFile {
    Spectrum(std::string fileName, std::string text)
        : name(std::move(fileName)), content(std::move(text)) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
      const std::size_t n = std::min(size, content.size() - offset);
      std::memcpy(buffer, content.data() + offset, n);
      offset += n;
      return static_cast<std::ptrdiff_t>(n);
    }
    void close() override {}
    std::string name;
    std::string content;  // as it was at the open
    std::size_t offset = 0;
  };

  struct Report final : ReportFile {
    Report(MemoryFileSystem& fileSystem, std::string fileName, bool createdHere)
        : files(fileSystem), name(std::move(fileName)), created(createdHere) {}
    bool replaceContents() override {
      files.files[name].clear();
      return true;
    }
    bool write(std::string_view text) override {
      files.files[name] += text;
      return true;
    }
    bool close() override { return true; }
    void discard() override {
      if (created && files.files[name].empty()) files.files.erase(name);
    }
    MemoryFileSystem& files;
    std::string name;
    bool created;
  };
};

}  // namespace kelmor::test
