#pragma once
// Number scanning and exact double <-> decimal conversion behind
// text_format.h. Both are correctly rounded
// (ties to even), so every build gives the same digits and the same doubles.
#include <cstddef>
#include <cstdint>
#include <string>

namespace GT::detail {

// The exact decimal value of a finite, non-negative double: value =
// 0.d1 d2 d3 ... x 10^exponent, digits without leading zeros ("" for zero).
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};
DecimalDigits ExactDecimal(double value);

// Rounds to `keep` digits (keep may be <= 0, which rounds to zero or to one
// unit of the place above the first digit), half to even.
void RoundDecimal(DecimalDigits& d, int keep);

// Reads a C floating-point number (decimal, hexadecimal "0x..p..", inf,
// infinity, nan, nan(...)) with optional sign at text[0]; no white space is
// skipped. Returns the number of characters used, 0 when nothing converts.
// Takes the longest prefix that is a number: "1e" reads 1 and uses one char.
size_t ScanFloat(const char* text, double& value);

// scanf restricted to integer conversions (%d %i %u %o %x with widths and
// "*"; length modifiers accepted and ignored): every value is stored as 32
// bits into outs in order. Returns the number of values assigned.
int ScanIntegers(const char* text, const char* format, int32_t* const* outs, int count);

}  // namespace GT::detail
