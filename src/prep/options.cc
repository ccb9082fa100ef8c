/*
 * Parses kelmor-prep's command line into a Command. Parser::run walks the arguments and sends each
 * option through longOption or shortOptions to apply, which checks and stores its value and marks
 * the option as given. The first usage error ends the walk, and so do help and version. The
 * operands then become the input and output, and checkTogether refuses options that cannot be
 * combined. The value readers return nullopt for anything that is not wholly valid.
 */
#include "prep/options.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "text/characters.h"
#include "text/data_number.h"

namespace kelmor::prep {
namespace {

constexpr std::string_view kHelpText =
    "Usage: kelmor-prep [OPTION]... INPUT [OUTPUT]\n"
    "Write the amplitude spectrum that kelmor converts (FREQUENCY AMPLITUDE lines, RMS\n"
    "amplitudes) from an exported spectrum: levels in dB, peak values, densities, two-sided\n"
    "or whole FFTs, complex columns, CSV files with decimal commas. What was read and\n"
    "assumed is said on standard error; then run kelmor with 0 header lines and amplitude\n"
    "format 2 (RMS).\n"
    "INPUT - is standard input; without OUTPUT, or with -, the spectrum goes to standard\n"
    "output. A file OUTPUT is written whole or not at all, and is never the input.\n"
    "\n"
    "Reading:\n"
    "  -c, --columns F,A        fields of the frequency and the value (default 1,2)\n"
    "  -c, --columns F,RE,IM    the value is the magnitude sqrt(RE^2 + IM^2)\n"
    "      --separator SEP      auto (default), space (runs of spaces and tabs), tab,\n"
    "                           comma or semicolon (each ends a field; empty fields\n"
    "                           count; \"quoted\" fields as in CSV)\n"
    "      --decimal-comma      numbers have a decimal comma (a point is then refused)\n"
    "      --decimal-point      numbers have a decimal point; default: chosen with the\n"
    "                           separator from the first 200 lines that are neither\n"
    "                           blank nor comments (#, %, *, !)\n"
    "      --skip N             skip the first N lines before anything else (default 0)\n"
    "\n"
    "Values:\n"
    "      --db REF             the values are levels in dB re REF: REF*10^(L/20);\n"
    "                           a level -inf gives 0\n"
    "      --peak               the values are peak amplitudes: divided by sqrt(2)\n"
    "      --scale S            multiply each value (after --db) by S, a number or A/B\n"
    "      --psd                the values are a power spectral density (unit^2/Hz)\n"
    "      --asd                the values are an amplitude spectral density (unit/sqrt(Hz));\n"
    "                           with --db: levels in dB re REF/sqrt(Hz)\n"
    "      --df HZ              the bandwidth of each line of a density\n"
    "      --grid HZ            resample a density onto the frequencies k*HZ, each point\n"
    "                           carrying the exact integral over its cell\n"
    "      --loglog             with --grid: interpolate linearly in log frequency and log\n"
    "                           density (breakpoint test profiles)\n"
    "      --two-sided          the file holds negative frequencies too: -f merged into f\n"
    "      --nyquist HZ         the file holds a whole FFT from 0 to 2*HZ: f above HZ\n"
    "                           merged into 2*HZ - f\n"
    "      --enbw B             divide each line's power by the window's noise bandwidth\n"
    "                           B in lines (tone-corrected lines, broadband signals)\n"
    "      --window NAME        the same for hann (1.5), hamming (1.363), blackman\n"
    "                           (1.727) or flattop (3.770)\n"
    "\n"
    "Other:\n"
    "  -q, --quiet              no summary (errors are still printed)\n"
    "  -h, --help               print this help and exit\n"
    "      --version            print the version and exit\n"
    "\n"
    "Exit status: 0 written, 1 the input could not be converted or a file failed,\n"
    "2 a usage error.\n";

// Each Id's value indexes given_, and the array is sized from kVersion, so kVersion must stay the
// last enumerator.
enum class Id {
  kColumns,
  kSeparator,
  kDecimalComma,
  kDecimalPoint,
  kSkip,
  kDb,
  kPeak,
  kScale,
  kPsd,
  kAsd,
  kDf,
  kGrid,
  kLoglog,
  kTwoSided,
  kNyquist,
  kEnbw,
  kWindow,
  kQuiet,
  kHelp,
  kVersion,
};

struct OptionEntry {
  std::string_view name;
  char shortName;
  bool takesValue;
  Id id;
};

// Long-option lookup walks this table in order. An exact name wins at once, while an abbreviation
// counts every entry it begins. For example, "--d" matches decimal-comma, decimal-point, db and
// df, and is reported as ambiguous.
constexpr OptionEntry kOptionEntries[] = {
    {"columns", 'c', true, Id::kColumns},
    {"separator", 0, true, Id::kSeparator},
    {"decimal-comma", 0, false, Id::kDecimalComma},
    {"decimal-point", 0, false, Id::kDecimalPoint},
    {"skip", 0, true, Id::kSkip},
    {"db", 0, true, Id::kDb},
    {"peak", 0, false, Id::kPeak},
    {"scale", 0, true, Id::kScale},
    {"psd", 0, false, Id::kPsd},
    {"asd", 0, false, Id::kAsd},
    {"df", 0, true, Id::kDf},
    {"grid", 0, true, Id::kGrid},
    {"loglog", 0, false, Id::kLoglog},
    {"two-sided", 0, false, Id::kTwoSided},
    {"nyquist", 0, true, Id::kNyquist},
    {"enbw", 0, true, Id::kEnbw},
    {"window", 0, true, Id::kWindow},
    {"quiet", 'q', false, Id::kQuiet},
    {"help", 'h', false, Id::kHelp},
    {"version", 0, false, Id::kVersion},
};

// A whole number of digits only, or nullopt (also beyond the range).
std::optional<std::int64_t> count(std::string_view text) {
  std::int64_t value = 0;
  // Requiring a leading digit keeps a sign out: from_chars would accept "-3" as a value.
  if (text.empty() || !isDigit(text.front())) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text such as "3x", or a value beyond the range of int64, gives nullopt.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A finite number, all of `text`, or nullopt.
std::optional<double> finiteNumber(std::string_view text) {
  const char* last = text.data() + text.size();
  const DataNumber n = parseDataNumber(text.data(), last);
  // The number must fill the whole text and be finite; trailing characters or an infinite value
  // give nullopt.
  if (!n.ok || n.end != last || !std::isfinite(n.value)) return std::nullopt;
  return n.value;
}

std::optional<double> positive(std::string_view text) {
  const std::optional<double> value = finiteNumber(text);
  // Written as !(v > 0) so that zero and negatives are both refused.
  if (!value || !(*value > 0.0)) return std::nullopt;
  return value;
}

std::optional<Columns> columnList(std::string_view text) {
  Columns columns;
  columns.count = 0;
  for (;;) {
    const std::size_t comma = text.find(',');
    // Example: "3,1,2" gives fields 3, 1 and 2 with count 3. An empty part ("1,,2" or "1,"), a 0,
    // a fourth field or a lone field is refused.
    const std::optional<std::int64_t> field = count(text.substr(0, comma));
    if (!field || *field < 1 || columns.count == 3) return std::nullopt;
    columns.field[static_cast<std::size_t>(columns.count++)] = *field;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (columns.count < 2) return std::nullopt;
  return columns;
}

std::optional<double> scaleValue(std::string_view text) {
  const std::size_t slash = text.find('/');
  // Without a slash, the scale must be a positive number. With one, both sides must be finite, the
  // divisor nonzero and the quotient finite and above 0. For example, "1/1000" gives 0.001, while
  // "1e308/1e-10" overflows and is refused.
  if (slash == std::string_view::npos) return positive(text);
  const std::optional<double> a = finiteNumber(text.substr(0, slash));
  const std::optional<double> b = finiteNumber(text.substr(slash + 1));
  if (!a || !b || *b == 0.0) return std::nullopt;
  const double s = *a / *b;
  if (!std::isfinite(s) || !(s > 0.0)) return std::nullopt;
  return s;
}

// What the command line gave, before the checks that look at several options.
class Parser {
 public:
  Command run(std::span<const std::string_view> arguments) {
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const std::string_view arg = arguments[i];
      // An argument of one character, "-" included, is an operand, so "-" can name standard input
      // or output. After "--", every argument is an operand.
      if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
        operands.push_back(arg);
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg.starts_with("--")) {
        longOption(arg.substr(2), arguments, i);
      } else {
        shortOptions(arg.substr(1), arguments, i);
      }
      // Any error, help or version returns at once without reading further arguments, so "--help
      // --bogus" still prints help.
      if (command_.action != CommandAction::kRun) return command_;
    }
    if (operands.empty()) return fail("no INPUT given");
    // Example: "in out more" fails with extra operand 'more'.
    if (operands.size() > 2) return fail("extra operand '" + std::string(operands[2]) + "'");
    command_.options.input = std::string(operands[0]);
    if (operands.size() == 2) command_.options.output = std::string(operands[1]);
    checkTogether();
    return command_;
  }

 private:
  Command& fail(std::string error) {
    // Only the first failure is kept. A later message cannot replace an earlier error, and help or
    // version already chosen is not turned into an error.
    if (command_.action == CommandAction::kRun) {
      command_.action = CommandAction::kUsageError;
      command_.error = std::move(error);
    }
    return command_;
  }

  // The value of an option given as its own argument; the index moves past it.
  std::optional<std::string_view> nextValue(std::span<const std::string_view> arguments,
                                            std::size_t& i) {
    // At the last argument there is no value and the caller reports it. Otherwise i moves past the
    // value so run() does not take it for an operand.
    if (i + 1 >= arguments.size()) return std::nullopt;
    return arguments[++i];
  }

  void longOption(std::string_view text, std::span<const std::string_view> arguments,
                  std::size_t& i) {
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const OptionEntry* found = nullptr;
    std::string possibilities;
    int matches = 0;
    for (const OptionEntry& entry : kOptionEntries) {
      if (entry.name == name) {
        found = &entry;
        matches = 1;
        break;
      }
      // Every entry this name begins is counted and listed; `found` is used only when exactly one
      // matched.
      if (entry.name.starts_with(name)) {
        found = &entry;
        ++matches;
        possibilities += " '--" + std::string(entry.name) + "'";
      }
    }
    if (matches == 0) {
      fail("unrecognized option '--" + std::string(name) + "'");
      return;
    }
    if (matches > 1) {
      fail("option '--" + std::string(name) + "' is ambiguous; possibilities:" + possibilities);
      return;
    }
    const std::string shown = "--" + std::string(found->name);
    if (!found->takesValue) {
      // A flag written with a value, as in "--peak=1", is refused.
      if (equals != std::string_view::npos) {
        fail("option '" + shown + "' doesn't allow an argument");
        return;
      }
      apply(*found, {}, shown);
      return;
    }
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      // "--skip=" passes an empty value, which the option's own check then refuses.
      value = text.substr(equals + 1);
    } else {
      value = nextValue(arguments, i);
    }
    if (!value) {
      fail("option '" + shown + "' requires an argument");
      return;
    }
    apply(*found, *value, shown);
  }

  void shortOptions(std::string_view letters, std::span<const std::string_view> arguments,
                    std::size_t& i) {
    // Letters may be grouped. "-qc1,2" sets quiet and then columns 1,2. A letter that takes a
    // value uses the rest of the group, or the next argument when nothing follows it, and ends the
    // group.
    for (std::size_t j = 0; j < letters.size(); ++j) {
      const OptionEntry* found = nullptr;
      for (const OptionEntry& entry : kOptionEntries) {
        if (entry.shortName != 0 && entry.shortName == letters[j]) found = &entry;
      }
      if (found == nullptr) {
        fail("invalid option -- '" + std::string(1, letters[j]) + "'");
        return;
      }
      const std::string shown = std::string("-").append(1, letters[j]);
      if (!found->takesValue) {
        apply(*found, {}, shown);
        if (command_.action != CommandAction::kRun) return;
        continue;
      }
      std::optional<std::string_view> value = letters.substr(j + 1);
      if (value->empty()) value = nextValue(arguments, i);
      if (!value) {
        fail("option requires an argument -- '" + std::string(1, letters[j]) + "'");
        return;
      }
      apply(*found, *value, shown);
      return;
    }
  }

  void invalid(std::string_view shown, std::string_view value, std::string_view expected) {
    // Example message: "invalid value 'x' for --skip: a count of lines, 0 or more".
    fail("invalid value '" + std::string(value) + "' for " + std::string(shown) + ": " +
         std::string(expected));
  }

  // Sets a positive finite number, or reports it.
  void setPositive(std::optional<double>& target, std::string_view value, std::string_view shown,
                   std::string_view expected) {
    target = positive(value);
    if (!target) invalid(shown, value, expected);
  }

  void apply(const OptionEntry& option, std::string_view value, const std::string& shown) {
    PrepOptions& options = command_.options;
    ConvertOptions& convert = options.convert;
    ReadingOptions& reading = options.reading;
    // Conflicts are judged on given_ rather than on the stored values, so giving an option with
    // its default value still counts as giving it.
    given_[static_cast<std::size_t>(option.id)] = true;
    switch (option.id) {
      case Id::kColumns:
        if (const std::optional<Columns> columns = columnList(value)) {
          reading.columns = *columns;
        } else {
          invalid(shown, value, "F,A or F,RE,IM, fields counted from 1");
        }
        break;
      case Id::kSeparator:
        if (value == "auto") {
          reading.separator.reset();
        } else if (value == "space") {
          reading.separator = Separator::kSpace;
        } else if (value == "tab") {
          reading.separator = Separator::kTab;
        } else if (value == "comma") {
          reading.separator = Separator::kComma;
        } else if (value == "semicolon") {
          reading.separator = Separator::kSemicolon;
        } else {
          invalid(shown, value, "auto, space, tab, comma or semicolon");
        }
        break;
      case Id::kDecimalComma:
        reading.decimal = DecimalMark::kComma;
        break;
      case Id::kDecimalPoint:
        reading.decimal = DecimalMark::kPoint;
        break;
      case Id::kSkip:
        if (const std::optional<std::int64_t> lines = count(value)) {
          reading.skip = *lines;
        } else {
          invalid(shown, value, "a count of lines, 0 or more");
        }
        break;
      case Id::kDb:
        setPositive(convert.dbReference, value, shown, "a reference, a finite number above 0");
        // dbLevels lets the line reader accept -infinity in the value field.
        reading.dbLevels = true;
        break;
      case Id::kPeak:
        convert.peak = true;
        break;
      case Id::kScale:
        if (const std::optional<double> scale = scaleValue(value)) {
          convert.scale = *scale;
          // The text is kept as typed for the message shown when a value becomes infinite.
          convert.scaleText = std::string(value);
        } else {
          invalid(shown, value, "a number or a quotient A/B, finite and above 0");
        }
        break;
      case Id::kPsd:
        convert.density = Density::kPsd;
        break;
      case Id::kAsd:
        convert.density = Density::kAsd;
        break;
      case Id::kDf:
        setPositive(convert.df, value, shown, "a bandwidth in Hz, a finite number above 0");
        break;
      case Id::kGrid:
        setPositive(convert.grid, value, shown, "a step in Hz, a finite number above 0");
        // The step's text is kept as typed beside its double.
        convert.gridText = std::string(value);
        break;
      case Id::kLoglog:
        convert.loglog = true;
        break;
      case Id::kTwoSided:
        convert.folding = Folding::kTwoSided;
        break;
      case Id::kNyquist: {
        std::optional<double> nyquist;
        setPositive(nyquist, value, shown, "a frequency in Hz, a finite number above 0");
        convert.folding = Folding::kNyquist;
        // A refused frequency leaves 0 here, but the error has already been recorded and run()
        // returns it before anything reads nyquist.
        convert.nyquist = nyquist.value_or(0.0);
        break;
      }
      case Id::kEnbw:
        setPositive(convert.enbw, value, shown,
                    "a noise bandwidth in lines, a finite number above 0");
        // --enbw and --window both set enbw. Clearing the name keeps a window name only when
        // --window supplied the value.
        convert.windowName.clear();
        break;
      case Id::kWindow:
        // A name without a known bandwidth is reported with the four accepted names.
        if (const std::optional<double> enbw = windowNoiseBandwidth(value)) {
          convert.enbw = *enbw;
          convert.windowName = std::string(value);
        } else {
          invalid(shown, value, "hann, hamming, blackman or flattop");
        }
        break;
      case Id::kQuiet:
        options.quiet = true;
        break;
      case Id::kHelp:
        // Setting the action makes run() return before the operands and the combination checks.
        command_.action = CommandAction::kHelp;
        break;
      case Id::kVersion:
        command_.action = CommandAction::kVersion;
        break;
    }
  }

  bool given(Id id) const { return given_[static_cast<std::size_t>(id)]; }

  // The options that do not go together, in a fixed order: the first found is reported.
  void checkTogether() {
    const ConvertOptions& convert = command_.options.convert;
    const bool psd = given(Id::kPsd);
    const bool asd = given(Id::kAsd);
    // The density name appears only in messages reached with psd or asd set. When both are given,
    // the peak message names --psd.
    const std::string density = psd ? "--psd" : "--asd";
    // The first conflict in this order is the only one reported. For example, "--peak --psd --asd"
    // reports --peak with --psd, not --psd with --asd.
    if (given(Id::kPeak) && (psd || asd)) {
      fail("--peak cannot be used with " + density + ": a density is not a peak amplitude");
    } else if (psd && asd) {
      fail("--psd cannot be used with --asd");
    } else if ((given(Id::kDf) || given(Id::kGrid)) && !psd && !asd) {
      fail(std::string(given(Id::kDf) ? "--df" : "--grid") + " needs --psd or --asd");
    } else if (given(Id::kDf) && given(Id::kGrid)) {
      fail("--df cannot be used with --grid");
    } else if (given(Id::kLoglog) && !given(Id::kGrid)) {
      fail("--loglog needs --grid");
    } else if ((given(Id::kEnbw) || given(Id::kWindow)) && (psd || asd)) {
      fail(std::string(given(Id::kEnbw) ? "--enbw" : "--window") + " cannot be used with " +
           density + ": a density is already per hertz");
    } else if (given(Id::kEnbw) && given(Id::kWindow)) {
      fail("--enbw cannot be used with --window");
    } else if (command_.options.reading.columns.count == 3 && convert.dbReference) {
      fail("three columns F,RE,IM cannot be used with --db");
    } else if (given(Id::kTwoSided) && given(Id::kNyquist)) {
      fail("--two-sided cannot be used with --nyquist");
    } else if (given(Id::kDecimalComma) && given(Id::kDecimalPoint)) {
      fail("--decimal-comma cannot be used with --decimal-point");
    }
  }

  Command command_;
  // One flag per Id, set by apply whenever an option is seen.
  std::array<bool, static_cast<std::size_t>(Id::kVersion) + 1> given_{};
};

}  // namespace

Command parseCommandLine(std::span<const std::string_view> arguments) {
  // A fresh Parser per call, so nothing from an earlier parse carries over.
  return Parser().run(arguments);
}

std::string_view helpText() {
  return kHelpText;
}

}  // namespace kelmor::prep
