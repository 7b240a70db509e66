// Fractions become integers by rounding to nearest with halves to even, the
// rule every conversion in the editor follows unless it says otherwise.
#pragma once

#include <cmath>

inline int RoundEven(double x) { return int(std::nearbyint(x)); }
