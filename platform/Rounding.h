// Fractions become integers by rounding to nearest with halves to even, the
// rule every conversion in the editor follows unless it says otherwise. A value
// beyond the int range saturates and NaN gives 0, so no conversion is undefined.
#pragma once

#include <cmath>
#include <limits>

namespace platform {

inline int RoundEven(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);
  if (r <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (r >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return int(r);
}

}  // namespace platform
