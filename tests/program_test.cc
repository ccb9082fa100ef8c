// End-to-end runs of the real binary: whole console transcript, report file, exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "run/conversion.h"
#include "test_support.h"
#include "transcript.h"

namespace kelmor {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::runKelmor;
using test::TempDir;
using test::writeFile;

using test::banner;
using test::kClosing;
using test::kPressAnyKey;
using test::opened;
using test::questionsAndOutput;
using test::recordedConsole;

// The octave report of two RMS lines of 1 at 100 and 150 Hz (kSpectrum): six empty bands, then
// both lines in the 125 Hz band.
const std::string kSpectrum = "100 1\n150 1\n";
const std::string kTwoPointReport = [] {
  std::string report;
  for (const char* centre : {"2.00", "4.00", "8.00", "16.00", "31.50", "63.00"})
    report += test::reportRecord(centre, "0.0000e+000");
  return report + test::reportRecord("125.00", "1.4142e+000");
}();

TEST(Program, RecordedOctaveSession) {
  TempDir dir;
  fs::copy_file(test::testData("session-octave/spectrum.txt"), dir / "spectrum.txt");
  const auto run = runKelmor(readFile(test::testData("session-octave/replies.txt")), dir.path());
  EXPECT_EQ(run.output, recordedConsole());
  EXPECT_EQ(readFile(dir / "bands.txt"), readFile(test::testData("session-octave/bands.txt")));
  EXPECT_EQ(run.exitStatus, kExitDone);
}

TEST(Program, OneThirdOctaveSessionOnOneLine) {
  TempDir dir;
  writeFile(dir / "in.txt", "0.5 1\n10 3\n10.5 4\n30 2\n");
  const auto run = runKelmor("in.txt 0 2 2 out.txt", dir.path());
  EXPECT_EQ(run.output,
            banner() + opened("in.txt") + questionsAndOutput(opened("out.txt")) + kClosing);
  std::string expected;
  for (const char* centre : {"1.00", "1.25", "1.60", "2.00", "2.50", "3.15", "4.00", "5.00", "6.30",
                             "8.00", "10.00", "12.50", "16.00", "20.00", "25.00", "31.50"}) {
    const std::string c = centre;
    const char* level = c == "10.00"   ? " 5.0000e+000"
                        : c == "31.50" ? " 2.0000e+000"
                                       : " 0.0000e+000";
    expected += "\n \t " + std::string(10 - c.size(), ' ') + c + " \t " + level;
  }
  EXPECT_EQ(readFile(dir / "out.txt"), expected);
  EXPECT_EQ(run.exitStatus, kExitDone);
}

TEST(Program, StopsAtTextAndWarns) {
  TempDir dir;
  writeFile(dir / "in.txt", "header\n100 1\n150 1\n200 n/a\n");
  const auto run = runKelmor("in.txt 1 2 1 out.txt\n", dir.path());
  EXPECT_EQ(run.output,
            banner() + opened("in.txt") + questionsAndOutput(opened("out.txt")) +
                "\n\n Warning: reading stopped at line 4, where \"n/a\" is not a number. \n"
                " Points used: 2 \n" +
                kClosing);
  EXPECT_EQ(readFile(dir / "out.txt"), kTwoPointReport);
  EXPECT_EQ(run.exitStatus, kExitWarned);
}

// Failures: the whole transcript from the first reply on, the exit status, and what is left.
struct FailureCase {
  const char* name;
  const char* replies;
  std::string afterBanner;
  bool reportExists;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class FailureTest : public testing::TestWithParam<FailureCase> {};

const std::string kIsStandardInput =
    " The input file is standard input, which holds the replies. \n";
const std::string kLongName(600, 'L');
const std::string kRepliesEnded = " Standard input ended before the file name was given. \n";

TEST_P(FailureTest, EndsWithStatusOne) {
  const FailureCase& c = GetParam();
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  fs::create_directory(dir / "adir");
  fs::create_symlink("in.txt", dir / "link1");
  fs::create_symlink("link1", dir / "link2");
  fs::create_hard_link(dir / "in.txt", dir / "hard.txt");
  ASSERT_EQ(::mkfifo((dir / "afifo").c_str(), 0600), 0);
  writeFile(dir / "my", kSpectrum);
  writeFile(dir / "data.txt", "precious\n");
  // "{dir}" stands for the test's directory, which is known only now.
  auto expand = [&dir](std::string text) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
      text.replace(at, 5, dir.path().string());
    }
    return text;
  };
  const auto run = runKelmor(expand(c.replies), dir.path());
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.output, banner() + expand(c.afterBanner));
  EXPECT_EQ(run.exitStatus, kExitFailed);
  EXPECT_EQ(readFile(dir / "in.txt"), kSpectrum) << "the input must be left unchanged";
  EXPECT_EQ(readFile(dir / "data.txt"), "precious\n");
  EXPECT_TRUE(fs::is_directory(dir / "adir"));
  EXPECT_EQ(fs::exists(dir / "out.txt"), c.reportExists);
}

// A name typed where a number was expected, naming a file that exists.
std::string typedForANumber(const std::string& input, const std::string& name) {
  return opened(input) +
         questionsAndOutput(" Failed to open file: " + name +
                            " \n That name was typed where a number was "
                            "expected; the file was left unchanged. \n") +
         kPressAnyKey;
}

std::string refusedOutput(const std::string& name) {
  return opened("in.txt") +
         questionsAndOutput(" Failed to open file: " + name +
                            " \n The output file is the input file; it was left unchanged. \n") +
         kPressAnyKey;
}

std::string failedOutput(const std::string& name) {
  return opened("in.txt") + questionsAndOutput(" Failed to open file: " + name + " \n") +
         kPressAnyKey;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FailureTest,
    testing::Values(
        FailureCase{"MissingInput", "nosuch.txt 0 2 1 out.txt",
                    " Failed to open file: nosuch.txt \n" + kPressAnyKey, false},
        FailureCase{"DirectoryInput", "adir 0 2 1 out.txt",
                    " Failed to open file: adir \n" + kPressAnyKey, false},
        FailureCase{"DeviceInput", "/dev/zero 0 2 1 out.txt",
                    " Failed to open file: /dev/zero \n" + kPressAnyKey, false},
        FailureCase{"NoReplies", "", " Failed to open file:  \n" + kRepliesEnded + kPressAnyKey,
                    false},
        FailureCase{"LongNameShownWhole", kLongName.c_str(),
                    " Failed to open file: " + kLongName + " \n" + kPressAnyKey, false},
        FailureCase{"SameName", "in.txt 0 2 1 in.txt", refusedOutput("in.txt"), false},
        FailureCase{"DotSlash", "in.txt 0 2 1 ./in.txt", refusedOutput("./in.txt"), false},
        FailureCase{"AbsolutePath", "in.txt 0 2 1 {dir}/in.txt", refusedOutput("{dir}/in.txt"),
                    false},
        FailureCase{"SymbolicLink", "in.txt 0 2 1 link1", refusedOutput("link1"), false},
        FailureCase{"OtherPath", "in.txt 0 2 1 adir/../in.txt", refusedOutput("adir/../in.txt"),
                    false},
        FailureCase{"HardLink", "in.txt 0 2 1 hard.txt", refusedOutput("hard.txt"), false},
        FailureCase{"SymbolicLinkChain", "in.txt 0 2 1 link2", refusedOutput("link2"), false},
        FailureCase{"OutputIsADirectory", "in.txt 0 2 1 adir", failedOutput("adir"), false},
        FailureCase{"OutputInMissingDirectory", "in.txt 0 2 1 none/out.txt",
                    failedOutput("none/out.txt"), false},
        FailureCase{"NoOutputName", "in.txt 0 2 1",
                    opened("in.txt") +
                        questionsAndOutput(" Failed to open file:  \n" + kRepliesEnded) +
                        kPressAnyKey,
                    false},
        FailureCase{"FifoOutputWithoutReader", "in.txt 0 2 1 afifo", failedOutput("afifo"), false},
        FailureCase{"StandardInputPipe", "/dev/stdin 0 2 1 out.txt",
                    " Failed to open file: /dev/stdin \n" + kIsStandardInput + kPressAnyKey, false},
        FailureCase{"StandardInputByDescriptor", "/proc/self/fd/0 0 2 1 out.txt",
                    " Failed to open file: /proc/self/fd/0 \n" + kIsStandardInput + kPressAnyKey,
                    false},
        // `my data.txt`: data.txt fails three numbers and would become the output.
        FailureCase{"NameWithASpace", "my data.txt", typedForANumber("my", "data.txt"), false},
        FailureCase{"InputNameTwice", "in.txt in.txt", typedForANumber("in.txt", "in.txt"), false},
        FailureCase{"RestOfANumberReply", "in.txt 0 2 1adir", typedForANumber("in.txt", "adir"),
                    false},
        FailureCase{"FullDevice", "in.txt 0 2 1 /dev/full",
                    opened("in.txt") + questionsAndOutput(opened("/dev/full")) +
                        " Failed to write file: /dev/full \n" + kPressAnyKey,
                    false}),
    [](const auto& row) { return std::string(row.param.name); });

// A name changed by another program between the look at it and its open, forced at the exact
// open by the fault-injection helper: the output name switched to a link to the input is
// refused with the input left as it was; the input name replaced by a named pipe fails to open
// (it would have been opened without waiting for a writer).
struct SwapCase {
  const char* name;
  const char* path;  // the name changed at its open
  const char* swap;  // what is done to it (swap_preload.cc)
  std::string afterBanner;
  bool inputKept;  // in.txt is still the spectrum after the run
};

void PrintTo(const SwapCase& c, std::ostream* os) {
  *os << c.name;
}

class SwapAtOpenTest : public testing::TestWithParam<SwapCase> {};

TEST_P(SwapAtOpenTest, EndsWithStatusOne) {
  const SwapCase& c = GetParam();
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  writeFile(dir / "out.txt", "old report");
  test::ChildProgram child(test::kelmorBinary(), dir.path(),
                           {.environment = test::swapAtOpen(c.path, c.swap)});
  child.send("in.txt 0 2 1 out.txt");
  const auto run = child.finish();
  EXPECT_EQ(run.output, banner() + c.afterBanner);
  EXPECT_EQ(run.exitStatus, kExitFailed);
  if (c.inputKept) {
    EXPECT_EQ(readFile(dir / "in.txt"), kSpectrum);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwapAtOpenTest,
    testing::Values(SwapCase{"OutputBecomesALinkToTheInput", "out.txt", "before:link:in.txt",
                             refusedOutput("out.txt"), true},
                    SwapCase{"InputBecomesANamedPipe", "in.txt", "before:fifo",
                             " Failed to open file: in.txt \n" + kPressAnyKey, false}),
    [](const auto& row) { return std::string(row.param.name); });

const std::string kOldReport = "\n \t       2.00 \t  1.0000e+000";

TEST(Program, ReadErrorIsAFailureAndKeepsTheOldReport) {
  // Reading this process's memory at address 0 fails with an I/O error.
  TempDir dir;
  writeFile(dir / "out.txt", kOldReport);
  const auto run = runKelmor("/proc/self/mem 0 2 1 out.txt", dir.path());
  EXPECT_EQ(run.output, banner() + opened("/proc/self/mem") +
                            questionsAndOutput(opened("out.txt")) +
                            " Failed to read file: /proc/self/mem \n" + kPressAnyKey);
  EXPECT_EQ(run.exitStatus, kExitFailed);
  EXPECT_EQ(readFile(dir / "out.txt"), kOldReport);
  // A report file that did not exist before the run is removed again.
  const auto fresh = runKelmor("/proc/self/mem 0 2 1 new.txt", dir.path());
  EXPECT_EQ(fresh.exitStatus, kExitFailed);
  EXPECT_FALSE(fs::exists(dir / "new.txt"));
}

// The spectrum is cut short after it was opened (at the first reply), before it is read.
// Standard input redirected from a file that is then named as the spectrum.
TEST(Program, StandardInputFileIsRefusedAsTheSpectrum) {
  TempDir dir;
  writeFile(dir / "replies.txt", "replies.txt 0 2 1 out.txt\n");
  writeFile(dir / "run.sh",
            "#!/bin/sh\nexec " + std::string(test::kelmorBinary()) + " < replies.txt\n");
  fs::permissions(dir / "run.sh", fs::perms::owner_all);
  const auto run = test::runProgram((dir / "run.sh").string(), "", dir.path());
  EXPECT_EQ(run.output,
            banner() + " Failed to open file: replies.txt \n" + kIsStandardInput + kPressAnyKey);
  EXPECT_EQ(run.exitStatus, kExitFailed);
  EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

// A named pipe as the spectrum: the open waits for the writer, which starts a second later and
// sends its lines in two parts (a descriptor left non-blocking would fail between them).
TEST(Program, FifoInputWaitsForItsWriter) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "in.fifo").c_str(), 0600), 0);
  std::thread writer([&dir] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int fd = test::openFifoWriter(dir / "in.fifo", std::chrono::seconds(10));
    if (fd < 0) return;
    (void)!::write(fd, "100 1\n", 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    (void)!::write(fd, "150 1\n", 6);
    ::close(fd);
  });
  const auto run = runKelmor("in.fifo 0 2 1 out.txt", dir.path());
  writer.join();
  EXPECT_TRUE(run.output.ends_with(kClosing)) << run.output;
  EXPECT_EQ(run.exitStatus, kExitDone);
  EXPECT_EQ(readFile(dir / "out.txt"), kTwoPointReport);
}

// As a user who may not write the input: the refusal must come from the look before opening,
// not from a failed open for writing.
TEST(Program, ReadOnlyInputAsTheOutputIsRefusedForAUser) {
  const bool root = ::geteuid() == 0;
  if (root && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is needed as root";
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  writeFile(dir / "in.txt", kSpectrum);
  fs::permissions(dir / "in.txt",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  writeFile(dir / "run.sh",
            std::string("#!/bin/sh\nexec ") +
                (root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                test::kelmorBinary() + "\n");
  fs::permissions(dir / "run.sh",
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const auto run = test::runProgram((dir / "run.sh").string(), "in.txt 0 2 1 in.txt", dir.path());
  EXPECT_EQ(run.output, banner() + refusedOutput("in.txt"));
  EXPECT_EQ(run.exitStatus, kExitFailed);
}

TEST(Program, OverwritesAnotherExistingReport) {
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  writeFile(dir / "out.txt", std::string(10000, 'o'));
  const auto run = runKelmor("in.txt 0 2 1 out.txt", dir.path());
  EXPECT_EQ(run.exitStatus, kExitDone);
  EXPECT_EQ(readFile(dir / "out.txt"), kTwoPointReport);
}

}  // namespace
}  // namespace kelmor

namespace kelmor {
namespace {

// Each reply is sent only after its prompt has arrived through the pipe: a prompt held back in
// a buffer would stall this test instead of passing. A parent may also leave standard input
// non-blocking: the replies are waited for all the same.
class PromptByPromptTest : public testing::TestWithParam<test::ChildProgram::Input> {};

TEST_P(PromptByPromptTest, ShowsEachPromptBeforeItsReplyIsAwaited) {
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  test::ChildProgram child(test::kelmorBinary(), dir.path(), {.input = GetParam()});
  const std::pair<const char*, const char*> steps[] = {
      {"Please enter the input filename. \n", "in.txt\n"},
      {"header lines to skip. \n", "0\n"},
      {"1=peak  2= RMS \n", "2\n"},
      {"2= one-third octave \n", "1\n"},
      {"Enter output filename\n", "out.txt\n"},
  };
  for (const auto& [prompt, reply] : steps) {
    ASSERT_TRUE(child.awaitOutputEnding(prompt, std::chrono::seconds(10))) << prompt;
    child.send(reply);
  }
  ASSERT_TRUE(child.awaitOutputEnding(kClosing, std::chrono::seconds(10)));
  const auto run = child.finish();
  EXPECT_EQ(run.output,
            banner() + opened("in.txt") + questionsAndOutput(opened("out.txt")) + kClosing);
  EXPECT_EQ(run.exitStatus, kExitDone);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PromptByPromptTest,
                         testing::Values(test::ChildProgram::Input::kPipe,
                                         test::ChildProgram::Input::kNonBlockingPipe),
                         [](const auto& row) {
                           return row.param == test::ChildProgram::Input::kPipe ? "Pipe"
                                                                                : "NonBlockingPipe";
                         });

// Tests that limit the program's memory cannot run under AddressSanitizer's shadow memory.
constexpr bool kAddressSanitizer = KELMOR_SANITIZED;

// Runs under a limit or without standard input: how each ends.
struct LimitCase {
  const char* name;
  test::ChildProgram::Options options;
  std::string replies;
  std::string ending;              // the end of the transcript
  bool needsAddressSpace = false;  // limits the memory, which AddressSanitizer cannot live with
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class LimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, EndsWithStatusOne) {
  const LimitCase& c = GetParam();
  if (c.needsAddressSpace && kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more";
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  test::ChildProgram child(test::kelmorBinary(), dir.path(), c.options);
  // Built here, not in the table: every start of the test program would build it.
  child.send(c.replies == "96 MiB of n" ? std::string(std::size_t{96} << 20, 'n') : c.replies);
  const auto run = child.finish();
  EXPECT_TRUE(run.output.ends_with(c.ending)) << run.output.substr(0, 2000);
  EXPECT_EQ(run.exitStatus, kExitFailed);
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitTest,
                         testing::Values(LimitCase{"FileSizeLimit",
                                                   {.fileSize = 100},
                                                   "in.txt 0 2 1 out.txt",
                                                   " Failed to write file: out.txt \n" +
                                                       kPressAnyKey},
                                         // One 96 MB file name under a 64 MiB limit.
                                         LimitCase{"ReplyBeyondMemory",
                                                   {.addressSpace = std::size_t{64} << 20},
                                                   "96 MiB of n",
                                                   "\n\n Out of memory. \n" + kPressAnyKey,
                                                   true},
                                         LimitCase{"ClosedStandardInput",
                                                   {.input = test::ChildProgram::Input::kClosed},
                                                   "",
                                                   banner() + " Failed to open file:  \n" +
                                                       kRepliesEnded + kPressAnyKey}),
                         [](const auto& row) { return std::string(row.param.name); });

// The points are not kept: 6 000 000 of them (96 MB as doubles, 24 MB of text) convert under a
// 64 MiB memory limit.
TEST(Program, LargeSpectrumInLittleMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more than the memory limit";
  TempDir dir;
  std::string text;
  for (int i = 0; i < 6000000; ++i)
    text += "100 1\n";
  writeFile(dir / "big.txt", text);
  test::ChildProgram child(test::kelmorBinary(), dir.path(),
                           {.addressSpace = std::size_t{64} << 20});
  child.send("big.txt 0 2 1 out.txt");
  const auto run = child.finish();
  EXPECT_TRUE(run.output.ends_with(kClosing)) << run.output;
  EXPECT_EQ(run.exitStatus, kExitDone);
  std::string expected;
  for (const char* centre : {"2.00", "4.00", "8.00", "16.00", "31.50", "63.00"})
    expected += test::reportRecord(centre, "0.0000e+000");
  // sqrt(6e6) = 2449.489742783178...
  EXPECT_EQ(readFile(dir / "out.txt"), expected + test::reportRecord("125.00", "2.4495e+003"));
}

// A number of 300 million digits from a pipe is read right in constant memory: a benchmark-style
// row that measures memory, not time.
TEST(Program, LongNumberFromAPipeInConstantMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's memory is not the program's";
  // The child's peak counts the pages it shared with this process until it started kelmor: only
  // a small test process (one test at a time, as ctest runs them) lets it tell kelmor's memory.
  if (test::residentKiB() > 8 * 1024) GTEST_SKIP() << "this test process is too large to measure";
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "in.fifo").c_str(), 0600), 0);
  std::thread writer([&dir] {
    const int fd = test::openFifoWriter(dir / "in.fifo", std::chrono::seconds(10));
    if (fd < 0) return;
    const std::string zeros(std::size_t{1} << 20, '0');
    bool written = ::write(fd, "1", 1) == 1;
    for (int i = 0; i < 300 && written; ++i)
      written = test::writeAll(fd, zeros);
    const std::string rest = "e-314572800 5\n150 1\n";
    if (written) (void)test::writeAll(fd, rest);
    ::close(fd);
  });
  const auto run = runKelmor("in.fifo 0 2 1 out.txt", dir.path());
  writer.join();
  EXPECT_TRUE(run.output.ends_with(kClosing)) << run.output;
  EXPECT_EQ(run.exitStatus, kExitDone);
  // 1 Hz lies below the octave bands; 150 Hz alone in the 125 Hz band.
  std::string expected;
  for (const char* centre : {"2.00", "4.00", "8.00", "16.00", "31.50", "63.00"})
    expected += test::reportRecord(centre, "0.0000e+000");
  EXPECT_EQ(readFile(dir / "out.txt"), expected + test::reportRecord("125.00", "1.0000e+000"));
  EXPECT_LT(run.peakMemoryKiB, 16 * 1024);
}

// The console's reader goes away before the last reply (`kelmor < replies | head -n 3`): the
// run goes on and writes the whole report.
TEST(Program, ConsoleReaderGoneStillWritesTheReport) {
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  test::ChildProgram child(test::kelmorBinary(), dir.path());
  child.send("in.txt 0 2 1\n");
  ASSERT_TRUE(child.awaitOutputEnding("Enter output filename\n", std::chrono::seconds(10)));
  child.closeOutput();
  child.send("out.txt\n");
  const auto run = child.finish();
  EXPECT_EQ(run.exitStatus, kExitDone);
  EXPECT_EQ(readFile(dir / "out.txt"), kTwoPointReport);
}

// A report into a named pipe whose reader has gone by the time it is written. The spectrum
// comes from another named pipe, so that the run waits for the test between the two.
TEST(Program, ReportIntoAPipeWithoutReaderIsAFailureToWrite) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "in.fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "out.fifo").c_str(), 0600), 0);
  const int reader = ::open((dir / "out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  test::ChildProgram child(test::kelmorBinary(), dir.path());
  child.send("in.fifo 0 2 1 out.fifo\n");
  const int writer = test::openFifoWriter(dir / "in.fifo", std::chrono::seconds(10));
  ASSERT_GE(writer, 0);
  EXPECT_TRUE(child.awaitOutputEnding(opened("out.fifo"), std::chrono::seconds(10)));
  ::close(reader);
  EXPECT_EQ(::write(writer, kSpectrum.data(), kSpectrum.size()),
            static_cast<ssize_t>(kSpectrum.size()));
  ::close(writer);
  const auto run = child.finish();
  EXPECT_TRUE(run.output.ends_with(" Failed to write file: out.fifo \n" + kPressAnyKey))
      << run.output;
  EXPECT_EQ(run.exitStatus, kExitFailed);
}

// Outputs that are not regular files are written, not emptied first: /dev/null, and a named
// pipe whose reader (here: this test, reading after the run) takes the report.
TEST(Program, NonRegularOutputsAreWritten) {
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  const auto toNull = runKelmor("in.txt 0 2 1 /dev/null", dir.path());
  EXPECT_TRUE(toNull.output.ends_with(kClosing)) << toNull.output;
  EXPECT_EQ(toNull.exitStatus, kExitDone);

  ASSERT_EQ(::mkfifo((dir / "out.fifo").c_str(), 0600), 0);
  const int reader = ::open((dir / "out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const auto toFifo = runKelmor("in.txt 0 2 1 out.fifo", dir.path());
  EXPECT_TRUE(toFifo.output.ends_with(kClosing)) << toFifo.output;
  EXPECT_EQ(toFifo.exitStatus, kExitDone);
  std::string report(1024, '\0');
  const ssize_t got = ::read(reader, report.data(), report.size());
  ::close(reader);
  report.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  EXPECT_EQ(report, kTwoPointReport);
}

// Reports through a symbolic link and to a hard-linked file are written in place: the link stays
// a link, and every name of the file shows the report.
TEST(Program, LinkedOutputsAreWrittenInPlace) {
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  writeFile(dir / "target.txt", "old");
  fs::create_symlink("target.txt", dir / "link.txt");
  EXPECT_EQ(runKelmor("in.txt 0 2 1 link.txt", dir.path()).exitStatus, kExitDone);
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(readFile(dir / "target.txt"), kTwoPointReport);

  writeFile(dir / "report.txt", "old");
  fs::create_hard_link(dir / "report.txt", dir / "other-name.txt");
  EXPECT_EQ(runKelmor("in.txt 0 2 1 report.txt", dir.path()).exitStatus, kExitDone);
  EXPECT_EQ(readFile(dir / "other-name.txt"), kTwoPointReport);
}

// How many flock requests wait on the file with inode `inode` (/proc/locks marks them "->").
int lockWaiters(ino_t inode) {
  const std::string locks = readFile("/proc/locks");
  const std::string tail = ":" + std::to_string(inode) + " ";
  int waiters = 0;
  std::size_t start = 0;
  while (start < locks.size()) {
    const std::size_t end = locks.find('\n', start);
    const std::string line = locks.substr(start, end - start);
    if (line.find("->") != std::string::npos && line.find(tail) != std::string::npos) ++waiters;
    start = end == std::string::npos ? locks.size() : end + 1;
  }
  return waiters;
}

// Two runs on one report take turns: while this test holds the lock, neither empties the file;
// once it is released, the report is one of theirs, whole.
TEST(Program, RunsOnOneReportTakeTurns) {
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  writeFile(dir / "out.txt", kOldReport);
  const int held = ::open((dir / "out.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  struct stat info {};
  ASSERT_EQ(::stat((dir / "out.txt").c_str(), &info), 0);
  test::ChildProgram thirds(test::kelmorBinary(), dir.path());
  test::ChildProgram octaves(test::kelmorBinary(), dir.path());
  thirds.send("in.txt 0 2 2 out.txt\n");
  octaves.send("in.txt 0 2 1 out.txt\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (lockWaiters(info.st_ino) < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(lockWaiters(info.st_ino), 2) << "both runs must wait for the lock";
  EXPECT_EQ(readFile(dir / "out.txt"), kOldReport) << "emptied while another held the lock";
  ::close(held);
  EXPECT_EQ(thirds.finish().exitStatus, kExitDone);
  EXPECT_EQ(octaves.finish().exitStatus, kExitDone);
  std::string thirdsReport;
  for (const char* centre :
       {"1.00",  "1.25",  "1.60",  "2.00",  "2.50",  "3.15",  "4.00",  "5.00",  "6.30",  "8.00",
        "10.00", "12.50", "16.00", "20.00", "25.00", "31.50", "40.00", "50.00", "63.00", "80.00"})
    thirdsReport += test::reportRecord(centre, "0.0000e+000");
  thirdsReport += test::reportRecord("100.00", "1.0000e+000") +
                  test::reportRecord("125.00", "0.0000e+000") +
                  test::reportRecord("160.00", "1.0000e+000");
  const std::string report = readFile(dir / "out.txt");
  EXPECT_TRUE(report == kTwoPointReport || report == thirdsReport) << report;
}

// The report's name replaced (an editor saving by rename) or removed while a slow input is
// read: the report goes to the name, not to the file that was there at the fifth question.
struct RenameCase {
  const char* name;
  bool removed;  // removed rather than replaced
};

void PrintTo(const RenameCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportNameTest : public testing::TestWithParam<RenameCase> {};

TEST_P(ReportNameTest, ReportGoesToTheName) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "in.fifo").c_str(), 0600), 0);
  writeFile(dir / "out.txt", kOldReport);
  test::ChildProgram child(test::kelmorBinary(), dir.path());
  child.send("in.fifo 0 2 1 out.txt\n");
  const int writer = test::openFifoWriter(dir / "in.fifo", std::chrono::seconds(10));
  ASSERT_GE(writer, 0);
  ASSERT_TRUE(child.awaitOutputEnding(opened("out.txt"), std::chrono::seconds(10)));
  ASSERT_EQ(::write(writer, "100 1\n", 6), 6);
  if (GetParam().removed) {
    fs::remove(dir / "out.txt");
  } else {
    writeFile(dir / "saved.txt", "saved by an editor");
    fs::rename(dir / "saved.txt", dir / "out.txt");
  }
  ASSERT_EQ(::write(writer, "150 1\n", 6), 6);
  ::close(writer);
  const auto run = child.finish();
  EXPECT_TRUE(run.output.ends_with(kClosing)) << run.output;
  EXPECT_EQ(run.exitStatus, kExitDone);
  EXPECT_EQ(readFile(dir / "out.txt"), kTwoPointReport);
}

INSTANTIATE_TEST_SUITE_P(Names, ReportNameTest,
                         testing::Values(RenameCase{"Replaced", false},
                                         RenameCase{"Removed", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// Through an overlay mount one file has another device number under the merged directory than
// under its upper layer: still the input, refused.
TEST(Program, InputSeenThroughAnOverlayIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting an overlay needs root";
  TempDir dir;
  for (const char* sub : {"lower", "upper", "work", "merged"})
    fs::create_directory(dir / sub);
  writeFile(dir / "upper/data.txt", kSpectrum);
  const std::string mount = "mount -t overlay overlay -o lowerdir=" + (dir / "lower").string() +
                            ",upperdir=" + (dir / "upper").string() +
                            ",workdir=" + (dir / "work").string() + " " +
                            (dir / "merged").string() + " 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no overlay mount here";
  struct stat upper {};
  struct stat merged {};
  ::stat((dir / "upper/data.txt").c_str(), &upper);
  ::stat((dir / "merged/data.txt").c_str(), &merged);
  const bool devicesDiffer = upper.st_dev != merged.st_dev;
  const auto run = runKelmor("upper/data.txt 0 2 1 merged/data.txt", dir.path());
  const auto reverse = runKelmor("merged/data.txt 0 2 1 upper/data.txt", dir.path());
  (void)std::system(("umount " + (dir / "merged").string()).c_str());
  if (!devicesDiffer) GTEST_SKIP() << "this overlay shows one device number";
  EXPECT_TRUE(run.output.ends_with(" The output file is the input file; it was left unchanged. \n" +
                                   kPressAnyKey))
      << run.output;
  EXPECT_EQ(run.exitStatus, kExitFailed);
  EXPECT_EQ(reverse.exitStatus, kExitFailed);
  EXPECT_EQ(readFile(dir / "upper/data.txt"), kSpectrum);
}

// Some files report a size larger than their content that never changes (under /sys): read as
// a normal file, not as one cut short.
TEST(Program, SizeAboveTheContentIsNotACutFile) {
  const fs::path online = "/sys/devices/system/cpu/online";
  std::error_code error;
  const auto size = fs::file_size(online, error);
  if (error || size <= readFile(online).size()) {
    GTEST_SKIP() << online << " is missing or does not overstate its size here";
  }
  TempDir dir;
  const auto run = runKelmor(online.string() + " 0 2 1 out.txt", dir.path());
  EXPECT_TRUE(run.output.ends_with(kClosing)) << run.output;
  EXPECT_NE(run.exitStatus, kExitFailed);
}

// A sparse file that claims 2 EiB: the points are not reserved for all of it, and the run ends
// normally where the data ends (the hole reads as NUL bytes, which are not numbers).
TEST(Program, SparseFileOfTwoExbibytes) {
  for (const fs::path& parent : {fs::temp_directory_path(), fs::path("/dev/shm")}) {
    if (!fs::is_directory(parent)) continue;
    TempDir dir(parent);
    std::string text;
    for (int i = 0; i < 5000; ++i)
      text += "100 1\n";
    writeFile(dir / "in.txt", text);
    std::error_code error;
    fs::resize_file(dir / "in.txt", std::uintmax_t{1} << 61, error);
    if (error) continue;
    const auto run = runKelmor("in.txt 0 2 1 out.txt", dir.path());
    EXPECT_NE(run.output.find(" Points used: 5000 \n"), std::string::npos) << run.output;
    EXPECT_EQ(run.exitStatus, kExitWarned);
    return;
  }
  GTEST_SKIP() << "no file system here takes a file of 2 EiB";
}

}  // namespace
}  // namespace kelmor
