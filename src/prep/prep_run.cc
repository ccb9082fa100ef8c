/*
 * Runs one start of the tool: runCommand parses the arguments and then prints help or the version,
 * reports a usage error, or hands the options to Run. Run opens the input (a named file or
 * standard input) and then the output. It streams each data line from readDataLines through a
 * ConvertingTaker into a Converter, whose OutputSink writes straight to the output. The output is
 * committed only after the conversion succeeded and is discarded otherwise, and the summary
 * gathered during the conversion is printed after the commit.
 */
#include "prep/prep_run.h"

#include <new>
#include <string>
#include <vector>

#include "checks/unit_words.h"
#include "kelmor/prep_io.h"
#include "prep/convert.h"
#include "prep/options.h"
#include "prep/reading.h"

namespace kelmor::prep {
namespace {

constexpr std::string_view kPrefix = "kelmor-prep: ";
constexpr std::string_view kTryHelp = "Try 'kelmor-prep --help'.\n";
constexpr std::string_view kForKelmor = "for kelmor: 0 header lines, amplitude format 2 (RMS)";

// Writes the converted text straight to the output.
class OutputSink final : public TextSink {
 public:
  explicit OutputSink(PrepOutput& output) : output_(output) {}
  // The write's result passes through unchanged, so a failed write reaches the converter as a
  // false append.
  bool append(std::string_view text) override { return output_.write(text); }

 private:
  PrepOutput& output_;
};

// Hands each data line to the conversion and keeps its verdict.
class ConvertingTaker final : public DataLineTaker {
 public:
  explicit ConvertingTaker(Converter& converter) : converter_(converter) {}
  // Returning false for any status but kOk makes readDataLines stop at this line; the kept status
  // lets convert skip finish after such a stop.
  bool take(const DataLine& line) override {
    status_ = converter_.take(line);
    return status_ == Converter::Status::kOk;
  }
  Converter::Status status() const { return status_; }

 private:
  Converter& converter_;
  Converter::Status status_ = Converter::Status::kOk;
};

class Run {
 public:
  // outputName_ reads toStandardOutput_, which works only because that field is declared before
  // it.
  Run(const PrepOptions& options, PrepFiles& files)
      : options_(options),
        files_(files),
        inputName_(options.input == "-" ? "standard input" : options.input),
        toStandardOutput_(!options.output || *options.output == "-"),
        outputName_(toStandardOutput_ ? "standard output" : *options.output) {}

  int run() {
    if (!openInput()) return 1;
    PrepOutputOpen opened = files_.openOutput(toStandardOutput_ ? std::nullopt : options_.output);
    if (!opened.output) {
      if (opened.error == OpenError::kIsInputFile) {
        say(outputName_ + ": is the input file; it was left unchanged");
      } else {
        say(outputName_ + ": cannot be written: " + opened.reason);
      }
      return 1;
    }
    PrepOutput& output = *opened.output;
    // This is taken before commit or discard can change the output; when it is true, a failure
    // adds a line saying nothing was written.
    const bool replaces = output.replaces();
    if (convert(output) && output.commit()) {
      if (!options_.quiet) printSummary();
      return 0;
    }
    // convert has already said why a reading or conversion failed; the output's own reason is
    // added only when it is non-empty.
    if (!output.reason().empty()) say(outputName_ + ": write error: " + output.reason());
    output.discard();
    if (replaces) say("nothing was written to " + outputName_);
    return 1;
  }

 private:
  bool openInput() {
    if (options_.input != "-") {
      Opened<SpectrumFile> opened = files_.openInput(options_.input);
      if (opened.file) {
        file_ = std::move(opened.file);
        input_ = file_.get();
        return true;
      }
      // The file standard input reads: read it there.
      if (opened.error != OpenError::kIsStandardInput) {
        say(inputName_ + ": cannot be opened for reading");
        return false;
      }
    }
    input_ = &files_.standardInput();
    return true;
  }

  // A failed write to standard error is ignored.
  void say(std::string_view line) {
    (void)files_.writeError(std::string(kPrefix) + std::string(line) + "\n");
  }

  // Reads and converts into `output`; false after saying why it failed (a write error is said
  // by the caller, from the output's reason).
  bool convert(PrepOutput& output) {
    OutputSink sink(output);
    Converter converter(options_.convert, sink);
    ConvertingTaker taker(converter);
    // The converter writes through the sink as lines arrive, so the output may already hold text
    // when a later line fails.
    reading_ = readDataLines(*input_, options_.reading, taker);
    if (!reading_.failure.empty()) {
      // Only the first failure line names the input; the lines after it are hints printed bare.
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
    // The summary is built while the converter still exists; printSummary runs only after the
    // commit.
    convertSummary_ = summaryLines(options_.convert, converter.summary(), outputName_);
    return true;
  }

  void printSummary() {
    // readingSummary returns at least two lines; only the first carries the input name.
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
  PrepFiles& files_;
  const std::string inputName_;
  const bool toStandardOutput_;
  const std::string outputName_;
  std::unique_ptr<SpectrumFile> file_;
  ByteSource* input_ = nullptr;  // the file, or standard input
  ReadingResult reading_;
  std::vector<std::string> convertSummary_;
};

int usageError(PrepFiles& files, std::string_view why) {
  std::string text(kPrefix);
  text.append(why).append("\n").append(kTryHelp);
  (void)files.writeError(text);
  return 2;
}

// Status 0 only if standard output opened, took the text and committed.
int printOut(PrepFiles& files, std::string_view text) {
  PrepOutputOpen out = files.openOutput(std::nullopt);
  return out.output && out.output->write(text) && out.output->commit() ? 0 : 1;
}

}  // namespace

int runCommand(std::span<const std::string_view> arguments, std::string_view version,
               PrepFiles& files) {
  // An allocation failure anywhere in parsing or the run ends with one line and status 1.
  try {
    const Command command = parseCommandLine(arguments);
    switch (command.action) {
      case CommandAction::kHelp:
        return printOut(files, helpText());
      case CommandAction::kVersion:
        return printOut(files, "kelmor-prep " + std::string(version) + "\n");
      case CommandAction::kUsageError:
        return usageError(files, command.error);
      case CommandAction::kRun:
        break;
    }
    return Run(command.options, files).run();
  } catch (const std::bad_alloc&) {
    (void)files.writeError(std::string(kPrefix) + "out of memory\n");
    return 1;
  }
}

}  // namespace kelmor::prep
