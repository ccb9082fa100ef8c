// A file system in memory, for driving the run without touching the disk: files are names with
// contents; the report is written into its entry, replaced only by replaceContents.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kelmor/io.h"

namespace kelmor::test {

// Spectra read a copy of an entry's contents taken at open. Reports write back into files through
// a reference, so this object must outlive every Report it returns.
class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  Opened<SpectrumFile> openSpectrum(const std::string& name) override {
    const auto file = files.find(name);
    if (file == files.end()) return {nullptr, OpenError::kFailed};
    return {std::make_unique<Spectrum>(name, file->second), OpenError::kNone};
  }

  Opened<ReportFile> openReport(const std::string& name, const SpectrumFile& spectrum,
                                ReportOpen how) override {
    if (name.empty()) return {nullptr, OpenError::kFailed};
    // The checks run in a fixed order: an empty name, then a create-only collision, then a clash
    // with the input. A create-only open naming the existing input therefore gets kExists, not
    // kIsInputFile.
    if (how == ReportOpen::kCreateOnly && files.contains(name)) {
      return {nullptr, OpenError::kExists};
    }
    // The cast to a reference throws std::bad_cast if the spectrum was not opened by this class.
    if (name == dynamic_cast<const Spectrum&>(spectrum).name) {
      return {nullptr, OpenError::kIsInputFile};
    }
    // Adds an empty entry only if the name is absent. created records whether this open made the
    // entry, which discard relies on.
    const bool created = files.try_emplace(name).second;
    return {std::make_unique<Report>(*this, name, created), OpenError::kNone};
  }

 private:
  struct Spectrum final : SpectrumFile {
    Spectrum(std::string fileName, std::string text)
        : name(std::move(fileName)), content(std::move(text)) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
      // offset never passes the size, so n is 0 once the text is used up, and that zero marks the
      // end of input.
      const std::size_t n = std::min(size, content.size() - offset);
      std::memcpy(buffer, content.data() + offset, n);
      offset += n;
      return static_cast<std::ptrdiff_t>(n);
    }
    bool changed() const override { return false; }
    void close() override {}
    std::string name;
    std::string content;  // as it was at the open
    std::size_t offset = 0;
  };

  struct Report final : ReportFile {
    Report(MemoryFileSystem& fileSystem, std::string fileName, bool createdHere)
        : files(fileSystem), name(std::move(fileName)), created(createdHere) {}
    WriteError replace(std::string_view report,
                       const std::function<void()>& /*lockWaiting*/) override {
      // Overwrites the whole entry at once and never calls lockWaiting.
      files.files[name] = report;
      return WriteError::kNone;
    }
    bool close() override { return true; }
    void discard() override {
      // Erases the entry only if this Report created it and it is still empty. A file that existed
      // before the open, or one already written, is kept.
      if (created && files.files[name].empty()) files.files.erase(name);
    }
    MemoryFileSystem& files;
    std::string name;
    bool created;
  };
};

}  // namespace kelmor::test
