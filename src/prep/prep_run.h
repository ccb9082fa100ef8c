// One start of kelmor-prep: the command line, the files, the reading and the conversion, and
// what it says on standard error, each line prefixed "kelmor-prep: ".
//
// --help and --version print on standard output (status 0). A usage error prints why and
// "Try 'kelmor-prep --help'." (status 2). Otherwise the input is read, converted and written;
// the summary of what was read, what was converted and what was written follows on standard
// error unless --quiet. Status 0 when the output was written, 1 when the input could not be
// converted or a file failed (the error is printed even with --quiet).
#pragma once

#include <span>
#include <string_view>

#include "kelmor/prep_io.h"

namespace kelmor::prep {

// `arguments` without the program's name; `version` as the build sets it ("1.4.0"); the input,
// the output and standard error in `files`.
int runCommand(std::span<const std::string_view> arguments, std::string_view version,
               PrepFiles& files);

}  // namespace kelmor::prep
