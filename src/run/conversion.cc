#include "run/conversion.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bands/band_levels.h"
#include "bands/band_plan.h"
#include "bands/report.h"
#include "checks/data_checks.h"
#include "kelmor/project.h"
#include "kelmor/spectrum.h"
#include "run/progress_source.h"
#include "run/replies.h"
#include "spectrum/reader.h"

namespace kelmor {
namespace {

constexpr std::string_view kBanner =
    "\n  Kelmor - version 1.4, April 15, 2006 "
    "\n  by Halvane ";
constexpr std::string_view kAbout =
    "\n This program converts a Fourier transform with constant bandwidth"
    "\n to octave or one-third octave format.\n"
    "\n The input file must be frequency(Hz) and amplitude(EU) "
    "\n The format is free. \n"
    "\n Please enter the input filename. \n";
constexpr std::string_view kAskHeaderLines =
    "\n\n Enter the number of input file header lines to skip. \n";
constexpr std::string_view kAskAmplitudeFormat =
    "\n\n Enter input amplitude format:  1=peak  2= RMS \n";
constexpr std::string_view kAskOutputFormat =
    "\n\n Enter output format:  1=octave  2= one-third octave \n";
constexpr std::string_view kAskOutputName = "\n Enter output filename\n";
constexpr std::string_view kOutputIsInput =
    " The output file is the input file; it was left unchanged. \n";
constexpr std::string_view kTypedForANumber =
    " That name was typed where a number was expected; the file was left unchanged. \n";
constexpr std::string_view kOutputIsStandardInput =
    " The output file is the file standard input reads; it was left unchanged. \n";
constexpr std::string_view kOutputIsStandardOutput =
    " The output file is the file standard output writes to; it was left unchanged. \n";
constexpr std::string_view kOutputIsStandardError =
    " The output file is the file standard error writes to; it was left unchanged. \n";
constexpr std::string_view kLockedElsewhere =
    " The output file is locked by another program; waiting for it. \n";
constexpr std::string_view kRepliesEnded =
    " Standard input ended before the file name was given. \n";
constexpr std::string_view kInputChanged = " The input file changed while it was read. \n";
constexpr std::string_view kInputIsStandardInput =
    " The input file is standard input, which holds the replies. \n";
constexpr std::string_view kFormatNote =
    "\n\n Note that output file format is: \n\n  freq (Hz)  amplitude (EU RMS) \n";
constexpr std::string_view kComplete = "\n\n Calculation complete. \n Press any key to exit.";
constexpr std::string_view kPressAnyKey = "\n\n Press any key to exit.";
constexpr std::string_view kOutOfMemory = "\n\n Out of memory. \n";

struct RunSettings {
  std::string inputName;
  std::int32_t headerLines = 0;
  AmplitudeFormat amplitudeFormat = AmplitudeFormat::Rms;
  OutputFormat outputFormat = OutputFormat::OneThirdOctave;
  std::string outputName;
  std::unique_ptr<SpectrumFile> input;
  std::unique_ptr<ReportFile> output;
  bool typedForANumber = false;  // the output name was typed where a number was expected
};

std::string opened(const std::string& name) {
  return "\n\n File: " + name + " opened. \n";
}
std::string failedToOpen(const std::string& name) {
  return " Failed to open file: " + name + " \n";
}

// The line that says why the report was refused, after the failed open; empty when nothing is
// said.
std::string_view whyRefused(OpenError error) {
  switch (error) {
    case OpenError::kIsInputFile:
      return kOutputIsInput;
    case OpenError::kIsStandardInputFile:
      return kOutputIsStandardInput;
    case OpenError::kIsStandardOutputFile:
      return kOutputIsStandardOutput;
    case OpenError::kIsStandardErrorFile:
      return kOutputIsStandardError;
    case OpenError::kExists:
      return kTypedForANumber;
    default:
      return {};
  }
}

// A format reply other than 1 or 2, or none, means 2.
int formatReply(std::optional<std::int32_t> reply) {
  return reply == 1 ? 1 : 2;
}

// Ends a failed run: the caller's message has been printed and the files are closed; prints
// the key prompt and waits for the key (where the console has one).
int failAfterKey(Console& console) {
  console.print(kPressAnyKey);
  console.waitForKey();
  return kExitFailed;
}

// Greets the operator, asks the five questions and opens both files. A reply that does not
// parse leaves its field at the initial value (0 lines; the formats then become 2). When a file
// fails to open, the failure is printed, no further question is asked, whatever was opened is
// closed, and nullopt is returned.
std::optional<RunSettings> askSettings(Console& console, ReplyReader& replies, FileSystem& files) {
  console.print(kBanner);
  console.print(std::string("\n  Email:  ").append(kContactAddress).append(" \n"));
  console.print(kAbout);

  RunSettings settings;
  settings.inputName = replies.readName();
  Opened<SpectrumFile> input = files.openSpectrum(settings.inputName);
  if (!input.file) {
    console.print(failedToOpen(settings.inputName));
    if (input.error == OpenError::kIsStandardInput) console.print(kInputIsStandardInput);
    if (replies.nameMissing()) console.print(kRepliesEnded);
    return std::nullopt;
  }
  settings.input = std::move(input.file);
  console.print(opened(settings.inputName));

  console.print(kAskHeaderLines);
  settings.headerLines = replies.readInteger().value_or(0);
  console.print(kAskAmplitudeFormat);
  settings.amplitudeFormat = static_cast<AmplitudeFormat>(formatReply(replies.readInteger()));
  console.print(kAskOutputFormat);
  settings.outputFormat = static_cast<OutputFormat>(formatReply(replies.readInteger()));

  console.print(kAskOutputName);
  settings.outputName = replies.readName();
  // A name typed where a number was expected (`my data.txt`: `data.txt` failed three numbers)
  // never replaces a file the operator did not name as the output: it is only ever created.
  settings.typedForANumber = replies.nameLeftByNumber();
  Opened<ReportFile> output = files.openReport(
      settings.outputName, *settings.input,
      settings.typedForANumber ? ReportOpen::kCreateOnly : ReportOpen::kCreateOrOpen);
  if (!output.file) {
    console.print(failedToOpen(settings.outputName));
    console.print(whyRefused(output.error));
    if (replies.nameMissing()) console.print(kRepliesEnded);
    return std::nullopt;
  }
  settings.output = std::move(output.file);
  console.print(opened(settings.outputName));
  return settings;
}

}  // namespace

int runConversion(Console& console, ByteSource& replySource, FileSystem& files) {
  ReplyReader replies(replySource);
  std::optional<RunSettings> settings;
  try {
    settings = askSettings(console, replies, files);
  } catch (const std::bad_alloc&) {
    // A reply of gigabytes.
    console.print(kOutOfMemory);
    return failAfterKey(console);
  }
  if (!settings) return failAfterKey(console);

  // The points go to the band sums and the data checks as they are read; none is kept.
  const BandPlan plan = makeBandPlan(settings->outputFormat);
  BandAccumulator bands(plan);
  DataChecks checks(plan, settings->inputName);
  PointTee consumer(bands, checks);
  ProgressSource source(*settings->input, console);
  const SpectrumReadResult read =
      readSpectrum(source, settings->headerLines, settings->amplitudeFormat, consumer, checks);
  console.endProgress();
  // A file that changed while it was read gave a report of neither version.
  const bool changed = settings->input->changed();
  if (read.readError || changed) {
    settings->input->close();
    settings->output->discard();
    console.print(" Failed to read file: " + settings->inputName + " \n");
    if (changed) console.print(kInputChanged);
    return failAfterKey(console);
  }

  const BandLevels levels = bands.levels();
  const std::vector<DataWarning> warnings = checks.warnings(read);
  for (const DataWarning& warning : warnings)
    console.print(warningText(warning));
  std::string report;
  writeBandReport(report, plan, levels);
  // The previous report is replaced only now that the new one is ready, under a lock, at the
  // name the operator gave, whole or not at all.
  const WriteError written =
      settings->output->replace(report, [&console] { console.print(kLockedElsewhere); });
  settings->input->close();
  if (written != WriteError::kNone) settings->output->discard();
  if (written != WriteError::kNone || !settings->output->close()) {
    console.print(" Failed to write file: " + settings->outputName + " \n");
    if (written == WriteError::kNameReplaced) console.print(kTypedForANumber);
    return failAfterKey(console);
  }
  console.print(kFormatNote);
  console.print(kComplete);
  console.waitForKey();
  return warnings.empty() ? kExitDone : kExitWarned;
}

}  // namespace kelmor
