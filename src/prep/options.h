// kelmor-prep's command line, GNU style: `--opt=value` or `--opt value`, a long option may be
// shortened to any prefix that names it alone, `-c VALUE`, `-cVALUE` and `-qc VALUE`, options and
// operands in any order, `--` ends the options, `-` is an operand (standard input or output).
// A repeated option: the last wins. --help and --version act where they stand: an error in an
// argument before them is reported instead.
//
// A usage error (an unknown option, a missing or malformed value, a wrong count of operands,
// options that do not go together) is one line saying why, without the program's prefix.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "prep/convert.h"
#include "prep/reading.h"

namespace kelmor::prep {

struct PrepOptions {
  ReadingOptions reading;
  ConvertOptions convert;
  bool quiet = false;
  std::string input;                  // "-": standard input
  std::optional<std::string> output;  // none or "-": standard output
};

enum class CommandAction { kRun, kHelp, kVersion, kUsageError };

struct Command {
  CommandAction action = CommandAction::kRun;
  PrepOptions options;
  std::string error;  // with kUsageError
};

// `arguments` without the program's name.
Command parseCommandLine(std::span<const std::string_view> arguments);

// The --help text: the usage and every option.
std::string_view helpText();

}  // namespace kelmor::prep
