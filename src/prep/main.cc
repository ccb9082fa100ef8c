// Entry point of kelmor-prep: the process settings, then one run over the command line with this
// platform's files.
#include <string_view>
#include <vector>

#include "kelmor/project.h"
#include "os/process.h"
#include "os/replace_file.h"
#include "prep/prep_run.h"

int main(int argc, char** argv) {
  kelmor::openStandardDescriptors();
  kelmor::ignoreWriteSignals();
  kelmor::binaryStandardStreams();
  kelmor::PlatformPrepFiles files;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return kelmor::prep::runCommand(arguments, kelmor::kProjectVersion, files);
}
