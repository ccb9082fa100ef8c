// The texts of a console transcript, for tests that compare it whole.
#pragma once

#include <string>

#include "kelmor/project.h"
#include "run/conversion.h"
#include "test_support.h"

namespace kelmor::test {

inline std::string recordedConsole() {
  std::string text = readFile(testData("session-octave/console.txt"));
  text.replace(text.find("ADDRESS"), 7, kContactAddress);
  return text;
}

// Everything up to the first reply.
inline std::string banner() {
  const std::string text = recordedConsole();
  const std::string last = "Please enter the input filename. \n";
  return text.substr(0, text.find(last) + last.size());
}

inline std::string opened(const std::string& name) {
  return "\n\n File: " + name + " opened. \n";
}

// The four questions after the input's name, then what the output's open printed.
inline std::string questionsAndOutput(const std::string& output) {
  return "\n\n Enter the number of input file header lines to skip. \n"
         "\n\n Enter input amplitude format:  1=peak  2= RMS \n"
         "\n\n Enter output format:  1=octave  2= one-third octave \n"
         "\n Enter output filename\n" +
         output;
}

inline const std::string kClosing =
    "\n\n Note that output file format is: \n\n  freq (Hz)  amplitude (EU RMS) \n"
    "\n\n Calculation complete. \n Press any key to exit.";
inline const std::string kPressAnyKey = "\n\n Press any key to exit.";

}  // namespace kelmor::test
