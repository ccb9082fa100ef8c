/*
 * Counts turns, keeping the last frequency and direction across take calls so chunks join as one
 * sequence.
 */
#include "checks/frequency_order.h"

namespace kelmor {

void FrequencyOrder::take(std::span<const SpectrumPoint> points) {
  for (const SpectrumPoint& point : points) {
    const double f = point.frequency;
    if (started_) {
      const int step = previous_ < f ? 1 : (previous_ > f ? -1 : 0);
      if (step != 0) {
        // The first step sets way_ without counting.
        turns_ += (way_ != 0 && step != way_) ? 1 : 0;
        way_ = step;
      }
    }
    started_ = true;
    previous_ = f;
  }
}

}  // namespace kelmor
