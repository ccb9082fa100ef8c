// Types shared by the spectrum reader, the band conversion and the run driver.
#pragma once

#include <span>

namespace kelmor {

// How the operator says the input amplitudes are given; the values are the replies.
enum class AmplitudeFormat { Peak = 1, Rms = 2 };

// Which band plan the report uses; the values are the replies.
enum class OutputFormat { Octave = 1, OneThirdOctave = 2 };

// One spectral line: frequency in Hz, RMS amplitude in EU (sign kept as read).
struct SpectrumPoint {
  double frequency;
  double amplitude;
};

// Takes the points of the spectrum in file order, frequencies exactly as read (not sorted, not
// validated), a batch at a time. The run keeps no spectrum: the reader hands each batch to the
// band summation and the data checks, then reuses its memory.
class PointConsumer {
 public:
  virtual ~PointConsumer() = default;
  virtual void take(std::span<const SpectrumPoint> points) = 0;
};

// Hands every batch to two consumers, in turn (the band sums and the data checks).
class PointTee final : public PointConsumer {
 public:
  PointTee(PointConsumer& first, PointConsumer& second) : first_(first), second_(second) {}
  void take(std::span<const SpectrumPoint> points) override {
    first_.take(points);
    second_.take(points);
  }

 private:
  PointConsumer& first_;
  PointConsumer& second_;
};

}  // namespace kelmor
