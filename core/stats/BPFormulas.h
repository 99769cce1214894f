#pragma once
// The small formulas every view of a study shares: mean arterial pressure, rate-pressure product, pulse
// pressure, and the rounding of axis ends to multiples.

#include <cstdint>

namespace quelvin {

// Round((Sys + 2 Dia) / 3), half to even.
int32_t CalcMAP(int32_t sys, int32_t dia);
// Sys * HR / 1000, unrounded.
double CalcRPP(int32_t sys, int32_t hr);
// Sys - Dia.
int32_t CalcPP(int32_t sys, int32_t dia);
// b = 0: a. b < 0: a - (a mod -b), down to a multiple of -b for a >= 0. b > 0: a + b - (a mod b), always
// above a (150 with 10 gives 160). "mod" truncates toward zero; results beyond 32 bits are clamped.
int32_t RoundToMultiple(int32_t a, int32_t b);

}  // namespace quelvin
