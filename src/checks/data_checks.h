// The data checks: evidence, gathered while the spectrum is read, that the file is not an
// amplitude spectrum read as the operator thinks. One object owns every check; it sees the
// points (PointConsumer), the skipped header lines and the data bytes (ReadObserver), and in
// the end yields the warnings in the order they are printed (data_warnings.h):
//
//   reading stopped          the reader's stop (spectrum/reader.h)
//   odd column count         column_census.h
//   header names a unit      unit_words.h, the last non-blank skipped header line
//   file name says density   unit_words.h, only when the header gave no warning
//   negative frequencies     negative_values.h
//   negative amplitudes      negative_values.h
//   frequencies turn back    frequency_order.h
//   uneven spacing           line_spacing.h
//   most points below bands  band_coverage.h, when some lie within them
//   no point in the bands    band_coverage.h
//
// A check is one small module beside this one, fed here and asked here for its warning. State
// of a fixed size, whatever the number of points.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bands/band_plan.h"
#include "checks/band_coverage.h"
#include "checks/column_census.h"
#include "checks/data_warnings.h"
#include "checks/frequency_order.h"
#include "checks/line_spacing.h"
#include "checks/negative_values.h"
#include "kelmor/spectrum.h"
#include "spectrum/reader.h"

namespace kelmor {

class DataChecks final : public PointConsumer, public ReadObserver {
 public:
  // `inputName`: the input file's name as typed.
  DataChecks(const BandPlan& plan, std::string_view inputName);

  void take(std::span<const SpectrumPoint> points) override;
  void headerLine(std::string_view start) override;
  void dataBytes(std::string_view bytes) override;
  void dataEnded(bool stopped) override;

  // Every warning that applies, in the order they are printed.
  std::vector<DataWarning> warnings(const SpectrumReadResult& read) const;

 private:
  std::string inputName_;
  std::optional<std::string> headerUnit_;  // as shown
  ColumnCensus census_;
  NegativeValues negatives_;
  FrequencyOrder order_;
  LineSpacing spacing_;
  BandCoverage coverage_;
};

}  // namespace kelmor
