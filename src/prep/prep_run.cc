#include "prep/prep_run.h"

#include <new>
#include <string>
#include <vector>

#include "os/files.h"
#include "os/replace_file.h"
#include "prep/convert.h"
#include "prep/options.h"
#include "prep/reading.h"
#include "spectrum/unit_words.h"

namespace kelmor::prep {
namespace {

constexpr std::string_view kPrefix = "kelmor-prep: ";
constexpr std::string_view kTryHelp = "Try 'kelmor-prep --help'.\n";
constexpr std::string_view kForKelmor = "for kelmor: 0 header lines, amplitude format 2 (RMS)";

void say(std::string_view line) {
  (void)writeStandardError(std::string(kPrefix) + std::string(line) + "\n");
}

// Writes the converted text straight to the output.
class OutputSink final : public TextSink {
 public:
  explicit OutputSink(OutputTarget& target) : target_(target) {}
  bool append(std::string_view text) override { return target_.write(text); }

 private:
  OutputTarget& target_;
};

// Hands each data line to the conversion and keeps its verdict.
class ConvertingTaker final : public DataLineTaker {
 public:
  explicit ConvertingTaker(Converter& converter) : converter_(converter) {}
  bool take(const DataLine& line) override {
    status_ = converter_.take(line);
    return status_ == Converter::Status::kOk;
  }
  Converter::Status status() const { return status_; }

 private:
  Converter& converter_;
  Converter::Status status_ = Converter::Status::kOk;
};

// The input as it was opened: a file, or standard input.
struct Input {
  std::optional<InputFile> file;
  FdSource standardInput{0};
  std::optional<FileIdentity> identity;
  ByteSource& source() { return file ? static_cast<ByteSource&>(*file) : standardInput; }
};

class Run {
 public:
  explicit Run(const PrepOptions& options)
      : options_(options),
        inputName_(options.input == "-" ? "standard input" : options.input),
        toStandardOutput_(!options.output || *options.output == "-"),
        outputName_(toStandardOutput_ ? "standard output" : *options.output) {}

  int run() {
    if (!openInput()) return 1;
    OutputOpen opened = toStandardOutput_ ? OutputTarget::openStandardOutput(input_.identity)
                                          : OutputTarget::open(*options_.output, input_.identity);
    if (!opened.target) {
      if (opened.error == OpenError::kIsInputFile) {
        say(outputName_ + ": is the input file; it was left unchanged");
      } else {
        say(outputName_ + ": cannot be written: " + opened.reason);
      }
      return 1;
    }
    OutputTarget& output = *opened.target;
    const bool replaces = output.replaces();
    if (convert(output) && output.commit()) {
      if (!options_.quiet) printSummary();
      return 0;
    }
    if (!output.reason().empty()) say(outputName_ + ": write error: " + output.reason());
    output.discard();
    if (replaces) say("nothing was written to " + outputName_);
    return 1;
  }

 private:
  bool openInput() {
    if (options_.input != "-") {
      Opened<InputFile> opened = InputFile::open(options_.input);
      if (opened.file) {
        input_.identity = opened.file->identity();
        input_.file = std::move(opened.file);
        return true;
      }
      // The file standard input reads: read it there.
      if (opened.error != OpenError::kIsStandardInput) {
        say(inputName_ + ": cannot be opened for reading");
        return false;
      }
    }
    input_.identity = standardInputIdentity();
    return true;
  }

  // Reads and converts into `output`; false after saying why it failed (a write error is said
  // by the caller, from the output's reason).
  bool convert(OutputTarget& output) {
    OutputSink sink(output);
    Converter converter(options_.convert, sink);
    ConvertingTaker taker(converter);
    reading_ = readDataLines(input_.source(), options_.reading, taker);
    if (!reading_.failure.empty()) {
      say(inputName_ + ": " + reading_.failure.front());
      for (std::size_t i = 1; i < reading_.failure.size(); ++i)
        say(reading_.failure[i]);
      return false;
    }
    Converter::Status status = taker.status();
    if (status == Converter::Status::kOk) status = converter.finish();
    if (status == Converter::Status::kStopped && converter.error()) {
      const ConvertError& error = *converter.error();
      const std::string line = error.line ? "line " + std::to_string(*error.line) + ": " : "";
      say(inputName_ + ": " + line + error.message);
    }
    if (status != Converter::Status::kOk) return false;
    convertSummary_ = summaryLines(options_.convert, converter.summary(), outputName_);
    return true;
  }

  void printSummary() {
    say(inputName_ + ": " + readingSummary(reading_.facts, options_.reading).front());
    const std::vector<std::string> reading = readingSummary(reading_.facts, options_.reading);
    for (std::size_t i = 1; i < reading.size(); ++i)
      say(reading[i]);
    for (const std::string& line : convertSummary_)
      say(line);
    if (!toStandardOutput_ && nameSaysDensity(*options_.output)) {
      say("the name " + std::string(ownName(*options_.output)) +
          " makes kelmor warn that the file holds a density: name it otherwise");
    }
    say(kForKelmor);
  }

  const PrepOptions& options_;
  const std::string inputName_;
  const bool toStandardOutput_;
  const std::string outputName_;
  Input input_;
  ReadingResult reading_;
  std::vector<std::string> convertSummary_;
};

int usageError(std::string_view why) {
  (void)writeStandardError(std::string(kPrefix) + std::string(why) + "\n" + std::string(kTryHelp));
  return 2;
}

int printOut(std::string_view text) {
  OutputOpen out = OutputTarget::openStandardOutput(std::nullopt);
  return out.target && out.target->write(text) && out.target->commit() ? 0 : 1;
}

}  // namespace

int runCommand(std::span<const std::string_view> arguments, std::string_view version) {
  try {
    const Command command = parseCommandLine(arguments);
    switch (command.action) {
      case CommandAction::kHelp:
        return printOut(helpText());
      case CommandAction::kVersion:
        return printOut("kelmor-prep " + std::string(version) + "\n");
      case CommandAction::kUsageError:
        return usageError(command.error);
      case CommandAction::kRun:
        break;
    }
    return Run(command.options).run();
  } catch (const std::bad_alloc&) {
    say("out of memory");
    return 1;
  }
}

}  // namespace kelmor::prep
