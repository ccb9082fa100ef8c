// Entry point: wires standard input, standard output and the terminal to one run.
#include "os/files.h"
#include "os/process.h"
#include "os/terminal_console.h"
#include "run/conversion.h"

int main() {
  kelmor::openStandardDescriptors();
  kelmor::ignoreWriteSignals();
  kelmor::TerminalConsole console;
  kelmor::FdSource standardInput(0);
  return kelmor::runConversion(console, standardInput);
}
