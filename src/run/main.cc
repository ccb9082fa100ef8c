// Entry point: wires standard input, standard output, the terminal and the file system of this
// platform to one run.
#include "os/files.h"
#include "os/process.h"
#include "os/terminal_console.h"
#include "run/conversion.h"

int main() {
  kelmor::openStandardDescriptors();
  kelmor::ignoreWriteSignals();
  kelmor::TerminalConsole console;
  kelmor::FdSource standardInput(0);
  kelmor::PlatformFileSystem files;
  return kelmor::runConversion(console, standardInput, files);
}
