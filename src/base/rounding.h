// The two ways this program turns a computed size, offset or setting into an integer.
//
// RoundHalfEven is the default for settings and geometry: nearest integer, a half goes to the even
// neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). It does not depend on the FPU rounding mode.
// Trunc (towards zero) is used only where a rule asks for truncation: fitting a size into a box
// (ScaleToFit, FitCrop), centring offsets, displayed bitmap sizes.
//
// A float argument is rounded on its own value (widening float to double is exact), so callers
// that must round a 32-bit intermediate simply compute it in float first.
//
// Results outside the int range saturate to INT_MIN / INT_MAX; NaN gives 0.
#pragma once

namespace lumora {

int RoundHalfEven(double Value);

int Trunc(double Value);

// trunc(Value * Scale) with the product kept in extended precision. A scale such as 1000 / 3000
// lies just below one third as a double; rounding the product back to double would hide that
// (3000 * scale becomes exactly 1000), while the fitting rules need 999.
int TruncScaled(double Value, double Scale);

}  // namespace lumora
