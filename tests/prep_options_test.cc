/*
 * Tests parseCommandLine in two ways. A table of bad command lines must each give kUsageError with
 * an exact message. Single cases check the PrepOptions a valid command line produces. The table
 * covers GNU-style option errors, value ranges, missing or extra operands, and options that
 * exclude or need each other. The single cases cover bundled short options, operands after "--",
 * the last repeated option winning, --help and --version taking effect only when reached before an
 * error, and helpText naming every option.
 */
#include "prep/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmor::prep {
namespace {

// The list holds no program name: the first argument is already an option or INPUT, as "--bogus"
// in the table is reported as an option.
Command parse(std::vector<std::string_view> arguments) {
  return parseCommandLine(arguments);
}

// One row of the usage table: the arguments given and the whole message expected in
// Command::error.
struct UsageCase {
  std::vector<std::string_view> arguments;
  const char* error;
};

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

// The message is compared word for word, so rewording a message in the parser means changing its
// row here too.
TEST_P(UsageErrorTest, SaysWhy) {
  const Command command = parse(GetParam().arguments);
  EXPECT_EQ(command.action, CommandAction::kUsageError);
  EXPECT_EQ(command.error, GetParam().error);
}

// "--d" matches four long options, listed in the order shown. "--db 1" with nothing after it says
// no INPUT given, so the value was taken as the argument of --db. "1e300/1e-300" overflows, so it
// fails as not finite. --loglog needs --grid even when --psd and --df are given. The pairs of
// excluding options are named in the order the messages show, not in the order given on the
// command line.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrorTest,
    testing::Values(
        UsageCase{{"--bogus", "in"}, "unrecognized option '--bogus'"},
        UsageCase{{"-x", "in"}, "invalid option -- 'x'"},
        UsageCase{{"--d", "in"},
                  "option '--d' is ambiguous; possibilities: '--decimal-comma' '--decimal-point' "
                  "'--db' '--df'"},
        UsageCase{{"in", "--db"}, "option '--db' requires an argument"},
        UsageCase{{"in", "-c"}, "option requires an argument -- 'c'"},
        UsageCase{{"--peak=1", "in"}, "option '--peak' doesn't allow an argument"},
        UsageCase{{"--skip", "-1", "in"},
                  "invalid value '-1' for --skip: a count of lines, 0 or more"},
        UsageCase{{"--skip=x", "in"}, "invalid value 'x' for --skip: a count of lines, 0 or more"},
        UsageCase{{"-c", "0,2", "in"},
                  "invalid value '0,2' for -c: F,A or F,RE,IM, fields counted from 1"},
        UsageCase{{"--columns=1", "in"},
                  "invalid value '1' for --columns: F,A or F,RE,IM, fields counted from 1"},
        UsageCase{{"--columns=1,2,3,4", "in"},
                  "invalid value '1,2,3,4' for --columns: F,A or F,RE,IM, fields counted from 1"},
        UsageCase{{"--separator=colon", "in"},
                  "invalid value 'colon' for --separator: auto, space, tab, comma or semicolon"},
        UsageCase{{"--db", "0", "in"},
                  "invalid value '0' for --db: a reference, a finite number above 0"},
        UsageCase{{"--db", "1e999", "in"},
                  "invalid value '1e999' for --db: a reference, a finite number above 0"},
        UsageCase{{"--psd", "--df", "-0.5", "in"},
                  "invalid value '-0.5' for --df: a bandwidth in Hz, a finite number above 0"},
        UsageCase{{"--psd", "--grid", "nan", "in"},
                  "invalid value 'nan' for --grid: a step in Hz, a finite number above 0"},
        UsageCase{{"--nyquist", "0", "in"},
                  "invalid value '0' for --nyquist: a frequency in Hz, a finite number above 0"},
        UsageCase{{"--enbw", "inf", "in"},
                  "invalid value 'inf' for --enbw: a noise bandwidth in lines, a finite number "
                  "above 0"},
        UsageCase{
            {"--scale", "1/0", "in"},
            "invalid value '1/0' for --scale: a number or a quotient A/B, finite and above 0"},
        UsageCase{{"--scale", "-2", "in"},
                  "invalid value '-2' for --scale: a number or a quotient A/B, finite and above 0"},
        UsageCase{
            {"--scale", "1e300/1e-300", "in"},
            "invalid value '1e300/1e-300' for --scale: a number or a quotient A/B, finite and "
            "above 0"},
        UsageCase{{"--window", "kaiser", "in"},
                  "invalid value 'kaiser' for --window: hann, hamming, blackman or flattop"},
        UsageCase{{}, "no INPUT given"}, UsageCase{{"--db", "1"}, "no INPUT given"},
        UsageCase{{"a", "b", "c"}, "extra operand 'c'"},
        UsageCase{{"--peak", "--psd", "in"},
                  "--peak cannot be used with --psd: a density is not a peak amplitude"},
        UsageCase{{"--asd", "--peak", "in"},
                  "--peak cannot be used with --asd: a density is not a peak amplitude"},
        UsageCase{{"--psd", "--asd", "in"}, "--psd cannot be used with --asd"},
        UsageCase{{"--df", "1", "in"}, "--df needs --psd or --asd"},
        UsageCase{{"--grid", "1", "in"}, "--grid needs --psd or --asd"},
        UsageCase{{"--psd", "--df", "1", "--grid", "1", "in"}, "--df cannot be used with --grid"},
        UsageCase{{"--loglog", "in"}, "--loglog needs --grid"},
        UsageCase{{"--psd", "--loglog", "--df", "1", "in"}, "--loglog needs --grid"},
        UsageCase{{"--psd", "--enbw", "1.5", "in"},
                  "--enbw cannot be used with --psd: a density is already per hertz"},
        UsageCase{{"--window", "hann", "--asd", "in"},
                  "--window cannot be used with --asd: a density is already per hertz"},
        UsageCase{{"--enbw", "1.5", "--window", "hann", "in"},
                  "--enbw cannot be used with --window"},
        UsageCase{{"-c", "1,2,3", "--db", "1", "in"},
                  "three columns F,RE,IM cannot be used with --db"},
        UsageCase{{"--two-sided", "--nyquist", "100", "in"},
                  "--two-sided cannot be used with --nyquist"},
        UsageCase{{"--decimal-point", "--decimal-comma", "in"},
                  "--decimal-comma cannot be used with --decimal-point"}));

// "-qc4,5" bundles -q with -c, and the rest of the word, "4,5", is the argument of -c. "--sep" is
// taken as --separator. After "--", "-" is an operand and becomes OUTPUT. Giving --db both stores
// the reference and sets reading.dbLevels.
TEST(CommandLine, GnuForms) {
  const Command command =
      parse({"-qc4,5", "in.csv", "--sep=semicolon", "--db", "0.5", "--skip", "3", "--", "-"});
  ASSERT_EQ(command.action, CommandAction::kRun) << command.error;
  const PrepOptions& options = command.options;
  EXPECT_TRUE(options.quiet);
  EXPECT_EQ(options.reading.columns.field[0], 4);
  EXPECT_EQ(options.reading.columns.field[1], 5);
  EXPECT_EQ(options.reading.columns.count, 2);
  EXPECT_EQ(options.reading.separator, Separator::kSemicolon);
  EXPECT_EQ(options.reading.skip, 3);
  EXPECT_EQ(options.convert.dbReference, 0.5);
  EXPECT_TRUE(options.reading.dbLevels);
  EXPECT_EQ(options.input, "in.csv");
  EXPECT_EQ(options.output, "-");
}

// After "--", every argument is an operand even if it looks like an option. With INPUT and OUTPUT
// already taken, the fourth argument is an extra operand.
TEST(CommandLine, TooManyOperandsAfterTheEnd) {
  EXPECT_EQ(parse({"a", "--", "-", "--separator=tab"}).error, "extra operand '--separator=tab'");
}

// A repeated option replaces its earlier value instead of being an error. "--separator=auto"
// leaves the separator as nullopt, so the reader chooses it. --scale keeps both the value of the
// quotient and the text as written.
TEST(CommandLine, TheLastWins) {
  const Command command = parse({"--separator", "tab", "--separator=auto", "--window", "hann",
                                 "--window=flattop", "--scale", "2", "--scale", "1/4096", "in"});
  ASSERT_EQ(command.action, CommandAction::kRun) << command.error;
  EXPECT_EQ(command.options.reading.separator, std::nullopt);
  // Choosing a window also sets enbw, the noise bandwidth in lines. The value must equal the
  // literal 3.770 exactly.
  EXPECT_EQ(command.options.convert.enbw, 3.770);
  EXPECT_EQ(command.options.convert.windowName, "flattop");
  EXPECT_EQ(command.options.convert.scale, 1.0 / 4096);
  EXPECT_EQ(command.options.convert.scaleText, "1/4096");
}

// Two valid density setups. Three columns F,RE,IM are allowed here because only --db excludes
// them.
TEST(CommandLine, DensitiesAndFolding) {
  Command command = parse({"--asd", "--grid", "0.01", "--loglog", "--nyquist=4096", "in", "out"});
  ASSERT_EQ(command.action, CommandAction::kRun) << command.error;
  EXPECT_EQ(command.options.convert.density, Density::kAsd);
  EXPECT_EQ(command.options.convert.grid, 0.01);
  EXPECT_EQ(command.options.convert.gridText, "0.01");
  EXPECT_TRUE(command.options.convert.loglog);
  EXPECT_EQ(command.options.convert.folding, Folding::kNyquist);
  EXPECT_EQ(command.options.convert.nyquist, 4096);
  EXPECT_EQ(command.options.output, "out");
  command = parse({"--psd", "--df=0.5", "--two-sided", "-c", "2,1,3", "in"});
  ASSERT_EQ(command.action, CommandAction::kRun) << command.error;
  EXPECT_EQ(command.options.convert.df, 0.5);
  EXPECT_EQ(command.options.convert.folding, Folding::kTwoSided);
  EXPECT_EQ(command.options.reading.columns.count, 3);
}

// Help and version take effect where they are reached. --help before --bogus wins, and -qh carries
// -h in a bundle. "--vers" is an unambiguous abbreviation. --bogus before --help stops with a
// usage error first.
TEST(CommandLine, HelpAndVersionWhereTheyStand) {
  EXPECT_EQ(parse({"--help", "--bogus"}).action, CommandAction::kHelp);
  EXPECT_EQ(parse({"-qh"}).action, CommandAction::kHelp);
  EXPECT_EQ(parse({"--vers"}).action, CommandAction::kVersion);
  EXPECT_EQ(parse({"--bogus", "--help"}).action, CommandAction::kUsageError);
}

TEST(CommandLine, HelpListsEveryOption) {
  for (const char* option : {"-c, --columns F,A",
                             "--columns F,RE,IM",
                             "--separator SEP",
                             "--decimal-comma",
                             "--decimal-point",
                             "--skip N",
                             "--db REF",
                             "--peak",
                             "--scale S",
                             "--psd",
                             "--asd",
                             "--df HZ",
                             "--grid HZ",
                             "--loglog",
                             "--two-sided",
                             "--nyquist HZ",
                             "--enbw B",
                             "--window NAME",
                             "-q, --quiet",
                             "-h, --help",
                             "--version"}) {
    // Only the presence of each spelling is checked, not its order or its description.
    EXPECT_NE(helpText().find(option), std::string_view::npos) << option;
  }
}

}  // namespace
}  // namespace kelmor::prep
