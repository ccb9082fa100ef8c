// Nothing lost: the previous report survives a full disk, a size limit, a changed input and a
// signal; the report never goes to a standard stream's file, to a typed name that was replaced,
// or into another run's file. The real binary, without a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"
#include "transcript.h"

namespace kelmor {
namespace {

namespace fs = std::filesystem;
using test::banner;
using test::kPressAnyKey;
using test::opened;
using test::questionsAndOutput;
using test::readFile;
using test::runKelmor;
using test::TempDir;
using test::writeFile;

constexpr auto kWait = std::chrono::seconds(10);
const std::string kSpectrum = "100 1\n150 1\n";
const std::string kOldReport = "OLD REPORT KEEP ME";

const std::string kLockNotice = " The output file is locked by another program; waiting for it. \n";
// The octave report of kSpectrum.
const std::string kReport = [] {
  std::string report;
  for (const char* centre : {"2.00", "4.00", "8.00", "16.00", "31.50", "63.00"})
    report += test::reportRecord(centre, "0.0000e+000");
  return report + test::reportRecord("125.00", "1.4142e+000");
}();

std::string failedToWrite(const std::string& name) {
  return " Failed to write file: " + name + " \n" + kPressAnyKey;
}

// A run that writes its report where a limit stops it: the old report stays byte for byte.
TEST(ReportSafety, SizeLimitKeepsThePreviousReport) {
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  writeFile(dir / "out.txt", kOldReport);
  test::ChildProgram child(test::kelmorBinary(), dir.path(), {.fileSize = 100});
  child.send("in.txt 0 2 1 out.txt");
  const auto run = child.finish();
  EXPECT_TRUE(run.output.ends_with(failedToWrite("out.txt"))) << run.output;
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(readFile(dir / "out.txt"), kOldReport);
}

// The same on a small file system of 1 KiB blocks that is full: the old report holds one block,
// the new one needs two.
TEST(ReportSafety, FullFileSystemKeepsThePreviousReport) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  TempDir dir;
  fs::create_directory(dir / "small");
  const std::string image = (dir / "image").string();
  const std::string make = "dd if=/dev/zero of=" + image + " bs=1k count=128 2>/dev/null && " +
                           "mkfs.ext2 -q -b 1024 -m 0 " + image + " && mount -o loop " + image +
                           " " + (dir / "small").string() + " 2>/dev/null";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no loop-mounted file system here";
  writeFile(dir / "in.txt", "100 1\n20000 1\n");
  writeFile(dir / "small/out.txt", kOldReport);
  const int filler = ::open((dir / "small/filler").c_str(), O_WRONLY | O_CREAT, 0600);
  const std::string block(1024, 'x');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  ::close(filler);
  const auto run = runKelmor("in.txt 0 2 2 small/out.txt", dir.path());
  const std::string after = readFile(dir / "small/out.txt");
  (void)std::system(("umount " + (dir / "small").string()).c_str());
  EXPECT_TRUE(run.output.ends_with(failedToWrite("small/out.txt"))) << run.output;
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(after, kOldReport);
}

// The output named as a standard stream's file: refused when the stream is a regular file,
// written as usual into a pipe.
struct StreamCase {
  const char* name;
  const char* redirections;    // of the shell that starts the run
  const char* output;          // the output name
  const char* why;             // the line after the failed open, or "" when the report is written
  bool dialogueToLog = false;  // standard output is the log
};

void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

class StreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, RefusedWhenARegularFile) {
  const StreamCase& c = GetParam();
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  const std::string replies = std::string("in.txt 0 2 1 ") + c.output + "\n";
  writeFile(dir / "replies.txt", replies);
  const std::string log = "200 earlier lines\n";
  writeFile(dir / "session.log", log);
  writeFile(dir / "run.sh",
            "#!/bin/sh\n" + std::string(test::kelmorBinary()) + " " + c.redirections + "\n");
  fs::permissions(dir / "run.sh", fs::perms::owner_all);
  const auto run = test::runProgram((dir / "run.sh").string(), "", dir.path());
  EXPECT_EQ(readFile(dir / "replies.txt"), replies);
  EXPECT_EQ(readFile(dir / "in.txt"), kSpectrum);
  if (std::string(c.why).empty()) {
    // Into the pipe: the report follows the dialogue's "opened" line.
    EXPECT_NE(run.output.find(opened(c.output) + "\n \t       2.00"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.exitStatus, 0);
    return;
  }
  const std::string expected =
      banner() + opened("in.txt") +
      questionsAndOutput(" Failed to open file: " + std::string(c.output) + " \n" + c.why) +
      kPressAnyKey;
  EXPECT_EQ(run.exitStatus, 1);
  const std::string logged = readFile(dir / "session.log");
  if (c.dialogueToLog) {
    EXPECT_EQ(logged, log + expected);  // both texts of the log intact
  } else {
    EXPECT_EQ(logged, log);
    EXPECT_EQ(run.output, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamTest,
    testing::Values(
        StreamCase{"StandardOutputFile", "< replies.txt >> session.log", "/dev/stdout",
                   " The output file is the file standard output writes to; it was left "
                   "unchanged. \n",
                   true},
        StreamCase{"StandardOutputByDescriptor", "< replies.txt >> session.log", "/proc/self/fd/1",
                   " The output file is the file standard output writes to; it was left "
                   "unchanged. \n",
                   true},
        StreamCase{"StandardOutputLogByName", "< replies.txt >> session.log", "session.log",
                   " The output file is the file standard output writes to; it was left "
                   "unchanged. \n",
                   true},
        StreamCase{"StandardInputFile", "< replies.txt", "/dev/stdin",
                   " The output file is the file standard input reads; it was left unchanged. \n"},
        StreamCase{"StandardErrorFile", "< replies.txt 2>> session.log", "/dev/stderr",
                   " The output file is the file standard error writes to; it was left "
                   "unchanged. \n"},
        StreamCase{"StandardOutputPipe", "< replies.txt", "/dev/stdout", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// A name typed where a number was expected ("1data.txt") is only ever created: a dangling link
// under it is refused, and a file saved over it by rename while the spectrum is read is left.
TEST(ReportSafety, TypedNameThatIsADanglingLinkIsRefused) {
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  fs::create_symlink("nowhere.txt", dir / "data.txt");
  const auto run = runKelmor("in.txt 0 2 1data.txt", dir.path());
  EXPECT_EQ(run.output,
            banner() + opened("in.txt") +
                questionsAndOutput(" Failed to open file: data.txt \n That name was typed where a "
                                   "number was expected; the file was left unchanged. \n") +
                kPressAnyKey);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
}

TEST(ReportSafety, TypedNameReplacedWhileReadingIsLeft) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "in.fifo").c_str(), 0600), 0);
  test::ChildProgram child(test::kelmorBinary(), dir.path());
  child.send("in.fifo 0 2 1data.txt\n");
  const int writer = test::openFifoWriter(dir / "in.fifo", kWait);
  ASSERT_GE(writer, 0);
  ASSERT_TRUE(child.awaitOutputEnding(opened("data.txt"), kWait));
  writeFile(dir / "saved.txt", "saved by another program");
  fs::rename(dir / "saved.txt", dir / "data.txt");
  ASSERT_TRUE(test::writeAll(writer, kSpectrum));
  ::close(writer);
  const auto run = child.finish();
  EXPECT_TRUE(
      run.output.ends_with(" Failed to write file: data.txt \n That name was typed where a "
                           "number was expected; the file was left unchanged. \n" +
                           kPressAnyKey))
      << run.output;
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(readFile(dir / "data.txt"), "saved by another program");
}

// SIGTERM while a slow input is read: a report file this run created is removed, unless another
// program holds its lock (another run that took it over); an existing report is kept.
struct SignalCase {
  const char* name;
  bool existed;   // out.txt held a report before the run
  bool lockedBy;  // the test holds out.txt's lock, as another run would
  bool remains;   // out.txt exists after the run
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class SignalCleanUpTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalCleanUpTest, CreatedReportRemoved) {
  const SignalCase& c = GetParam();
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "in.fifo").c_str(), 0600), 0);
  if (c.existed) writeFile(dir / "out.txt", kOldReport);
  test::ChildProgram child(test::kelmorBinary(), dir.path());
  child.send("in.fifo 0 2 1 out.txt\n");
  const int writer = test::openFifoWriter(dir / "in.fifo", kWait);
  ASSERT_GE(writer, 0);
  ASSERT_TRUE(child.awaitOutputEnding(opened("out.txt"), kWait));
  int held = -1;
  if (c.lockedBy) {
    held = ::open((dir / "out.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
  }
  ASSERT_TRUE(test::writeAll(writer, "100 1\n"));
  child.signal(SIGTERM);
  const auto run = child.finish();
  ::close(writer);
  if (held >= 0) ::close(held);
  EXPECT_EQ(run.exitStatus, -1) << "ended by the signal";
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(fs::exists(dir / "out.txt"), c.remains);
  if (c.existed) {
    EXPECT_EQ(readFile(dir / "out.txt"), kOldReport);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalCleanUpTest,
                         testing::Values(SignalCase{"CreatedIsRemoved", false, false, false},
                                         SignalCase{"LockedByAnotherIsLeft", false, true, true},
                                         SignalCase{"ExistingIsKept", true, false, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// A report locked by another program: said once, then waited for.
TEST(ReportSafety, LockHeldElsewhereIsSaid) {
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  writeFile(dir / "out.txt", kOldReport);
  const int held = ::open((dir / "out.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  test::ChildProgram child(test::kelmorBinary(), dir.path());
  child.send("in.txt 0 2 1 out.txt\n");
  const bool said = child.awaitOutputEnding(kLockNotice, kWait);
  EXPECT_EQ(readFile(dir / "out.txt"), kOldReport);
  ::close(held);
  const auto run = child.finish();
  EXPECT_TRUE(said) << run.output;
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(readFile(dir / "out.txt"), kOldReport);
}

// The name replaced while the spectrum is read by a file another program holds locked: the file
// opened again is locked too, so that the two take turns; the report waits for it.
TEST(ReportSafety, FileOpenedAgainIsLockedToo) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "in.fifo").c_str(), 0600), 0);
  writeFile(dir / "out.txt", kOldReport);
  test::ChildProgram child(test::kelmorBinary(), dir.path());
  child.send("in.fifo 0 2 1 out.txt\n");
  const int writer = test::openFifoWriter(dir / "in.fifo", kWait);
  ASSERT_GE(writer, 0);
  ASSERT_TRUE(child.awaitOutputEnding(opened("out.txt"), kWait));
  const std::string saved = "saved by another program";
  writeFile(dir / "saved.txt", saved);
  const int held = ::open((dir / "saved.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  fs::rename(dir / "saved.txt", dir / "out.txt");
  ASSERT_TRUE(test::writeAll(writer, kSpectrum));
  ::close(writer);
  const bool said = child.awaitOutputEnding(kLockNotice, kWait);
  EXPECT_EQ(readFile(dir / "out.txt"), saved) << "written while another held the lock";
  ::close(held);
  const auto run = child.finish();
  EXPECT_TRUE(said) << run.output;
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(readFile(dir / "out.txt"), kReport);
}

// The name changed just after the open (by the fault-injection helper) to something the report
// may not be written to: opening it again fails, a failure to write, and the report is not left
// in the file that no name refers to any more.
struct ReopenCase {
  const char* name;
  const char* swap;  // what becomes of out.txt after its open (swap_preload.cc)
};

void PrintTo(const ReopenCase& c, std::ostream* os) {
  *os << c.name;
}

class ReopenFailureTest : public testing::TestWithParam<ReopenCase> {};

TEST_P(ReopenFailureTest, IsAFailureToWrite) {
  TempDir dir;
  writeFile(dir / "in.txt", kSpectrum);
  writeFile(dir / "out.txt", kOldReport);
  test::ChildProgram child(test::kelmorBinary(), dir.path(),
                           {.environment = test::swapAtOpen("out.txt", GetParam().swap)});
  child.send("in.txt 0 2 1 out.txt");
  const auto run = child.finish();
  EXPECT_EQ(run.output, banner() + opened("in.txt") + questionsAndOutput(opened("out.txt")) +
                            failedToWrite("out.txt"));
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(readFile(dir / "in.txt"), kSpectrum);
}

INSTANTIATE_TEST_SUITE_P(Reopens, ReopenFailureTest,
                         testing::Values(ReopenCase{"ReplacedByADirectory", "after:dir"},
                                         ReopenCase{"ReplacedByALinkToTheInput",
                                                    "after:link:in.txt"}),
                         [](const auto& row) { return std::string(row.param.name); });

// A read that fails (this process's memory at address 0) removes only an empty report file this
// run created and still finds under the name: an empty file that was there before, one another
// writer filled meanwhile and one renamed over the name meanwhile (both just after the open, by
// the fault-injection helper) are kept.
struct ReadFailureCase {
  const char* name;
  const char* before;  // out.txt before the run, or nullptr for none
  const char* swap;    // what is done to out.txt after its open, or nullptr for nothing
  const char* after;   // out.txt after the run
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadFailureTest : public testing::TestWithParam<ReadFailureCase> {};

TEST_P(ReadFailureTest, KeepsWhatIsNotItsOwn) {
  const ReadFailureCase& c = GetParam();
  TempDir dir;
  if (c.before != nullptr) writeFile(dir / "out.txt", c.before);
  writeFile(dir / "saved.txt", "saved by another program");
  test::ChildProgram child(test::kelmorBinary(), dir.path(),
                           {.environment = c.swap != nullptr ? test::swapAtOpen("out.txt", c.swap)
                                                             : std::vector<std::string>{}});
  child.send("/proc/self/mem 0 2 1 out.txt");
  const auto run = child.finish();
  EXPECT_EQ(run.output, banner() + opened("/proc/self/mem") +
                            questionsAndOutput(opened("out.txt")) +
                            " Failed to read file: /proc/self/mem \n" + kPressAnyKey);
  EXPECT_EQ(run.exitStatus, 1);
  ASSERT_TRUE(fs::is_regular_file(dir / "out.txt"));
  EXPECT_EQ(readFile(dir / "out.txt"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    ReadFailures, ReadFailureTest,
    testing::Values(ReadFailureCase{"EmptyReportThatExisted", "", nullptr, ""},
                    ReadFailureCase{"FilledByAnotherWriter", nullptr,
                                    "after:fill:written by another", "written by another"},
                    ReadFailureCase{"RenamedOverTheName", nullptr, "after:rename:saved.txt",
                                    "saved by another program"}),
    [](const auto& row) { return std::string(row.param.name); });

// The input changed between the open and the end of reading: neither version's report. The file
// is changed after the first reply opened it, before the others start the reading.
struct ChangeCase {
  const char* name;
  bool sameSize;  // rewritten to the same size (else cut to half)
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class InputChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(InputChangeTest, IsAReadFailureAndKeepsTheOldReport) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 100000; ++i)
    text += "100 1\n";
  writeFile(dir / "in.txt", text);
  // An old modification time, so that the rewrite's differs whatever the clock's resolution.
  const struct timespec old[2] = {{0, UTIME_OMIT}, {946684800, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "in.txt").c_str(), old, 0), 0);
  writeFile(dir / "out.txt", kOldReport);
  test::ChildProgram child(test::kelmorBinary(), dir.path());
  child.send("in.txt\n");
  ASSERT_TRUE(child.awaitOutputEnding("header lines to skip. \n", kWait));
  if (GetParam().sameSize) {
    std::string other = text;
    other.replace(0, 6, "200 2\n");
    writeFile(dir / "in.txt", other);
  } else {
    fs::resize_file(dir / "in.txt", text.size() / 2);
  }
  child.send("0 2 1 out.txt\n");
  const auto run = child.finish();
  EXPECT_TRUE(
      run.output.ends_with(" Failed to read file: in.txt \n The input file changed while "
                           "it was read. \n" +
                           kPressAnyKey))
      << run.output;
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(readFile(dir / "out.txt"), kOldReport);
}

INSTANTIATE_TEST_SUITE_P(Changes, InputChangeTest,
                         testing::Values(ChangeCase{"CutShort", false},
                                         ChangeCase{"RewrittenToTheSameSize", true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelmor
