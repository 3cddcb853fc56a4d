#include "base/rounding.h"

#include <climits>
#include <cmath>

namespace lumora {

namespace {

// Value is already integral (or NaN); clamp it into int.
int Saturate(long double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (Value <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(Value);
}

}  // namespace

int RoundHalfEven(double Value) {
  if (std::isnan(Value)) return 0;
  const double Floor = std::floor(Value);
  // Exact: Value and its floor share the exponent range, so the fraction loses no bits.
  const double Fraction = Value - Floor;
  double Result = Floor;
  if (Fraction > 0.5) {
    Result = Floor + 1;
  } else if (Fraction == 0.5 && std::fmod(Floor, 2.0) != 0) {
    Result = Floor + 1;
  }
  return Saturate(Result);
}

int Trunc(double Value) {
  return Saturate(std::trunc(static_cast<long double>(Value)));
}

int TruncScaled(double Value, double Scale) {
  return Saturate(std::trunc(static_cast<long double>(Value) * static_cast<long double>(Scale)));
}

}  // namespace lumora
