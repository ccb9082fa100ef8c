// kelmor-prep's files, the parts that do not depend on the platform.
#include "os/platform_files.h"
#include "os/replace_file.h"

#include <memory>
#include <utility>

namespace kelmor {

// The moved-from target is left with an empty temporary name, so its destructor's discard stops
// before unlinking the file or clearing what the new owner still needs.
OutputTarget::OutputTarget(OutputTarget&& other) noexcept
    : fd_(std::move(other.fd_)),
      temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)),
      input_(other.input_),
      reason_(std::move(other.reason_)),
      failed_(other.failed_) {}

// A target that was never committed loses its temporary file here; after a commit or discard
// temporary_ is already empty, so nothing is removed.
OutputTarget::~OutputTarget() {
  discard();
}

Opened<SpectrumFile> PlatformPrepFiles::openInput(const std::string& name) {
  Opened<SpectrumFile> opened = InputFile::open(name);
  // The file is one of InputFile's own.
  if (opened.file) input_ = static_cast<const InputFile&>(*opened.file).identity();
  return opened;
}

ByteSource& PlatformPrepFiles::standardInput() {
  // Standard input's identity replaces any identity recorded earlier.
  input_ = standardInputIdentity();
  return standardInput_;
}

PrepOutputOpen PlatformPrepFiles::openOutput(const std::optional<std::string>& name) {
  OutputOpen opened =
      name ? OutputTarget::open(*name, input_) : OutputTarget::openStandardOutput(input_);
  // A failed open passes its error kind and reason on; a successful target is moved to the heap
  // and handed over as the caller's PrepOutput.
  if (!opened.target) return {nullptr, opened.error, std::move(opened.reason)};
  return {std::make_unique<OutputTarget>(std::move(*opened.target)), OpenError::kNone, {}};
}

}  // namespace kelmor
