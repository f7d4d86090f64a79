#pragma once
// Motion worked out in fractions of a count (a stick's deflection times the time it
// was held, a finger's path in CSS pixels) reaches the mouse driver in whole counts.
// The fraction left over is kept for the next reading, so slow motion adds up
// instead of vanishing and the total does not depend on how often it is read.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace host {

class CountCarry {
 public:
  // Adds `counts` to what was left over and hands out the whole counts, towards zero.
  int32_t take(double counts) {
    if (!std::isfinite(counts)) return 0;  // a host's bad reading moves nothing
    carry_ += std::clamp(counts, -kMaxCounts, kMaxCounts);
    double whole = std::trunc(carry_);
    carry_ -= whole;
    return static_cast<int32_t>(whole);
  }
  void clear() { carry_ = 0.0; }

 private:
  // Far beyond any real motion in one reading; keeps the result a whole int32_t.
  static constexpr double kMaxCounts = 1'000'000.0;

  double carry_ = 0.0;
};

}  // namespace host
