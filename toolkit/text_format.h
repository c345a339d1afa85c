#pragma once
// Number <-> text conversions and printf-style formatting.
//
// Both builds must turn the same text into the same number and the same number
// into the same text, so none of this goes through the C library's printf or
// scanf family: their Windows and Linux versions differ ("0x" with %i, "inf",
// exponent digits, the width of long). "long" here is always 32-bit, as on
// Windows: "%ld", "%li", "%lx" convert int32_t values, "%lld" 64-bit ones.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/value_types.h"

namespace GT {

// Longest text FormatString returns; longer results are cut.
constexpr int kMaxFormattedLength = 508;

// printf-style formatting with the C rules, our own implementation.
// Supported: flags "-+ #0", width and precision (also "*"), the length
// modifiers hh h l ll z j t L, conversions d i u o x X c s p f F e E g G %.
// "l" is 32-bit. %n stores nothing. A null format gives the empty text.
std::string FormatString(const char* format, ...);
std::string FormatStringV(const char* format, va_list args);

// Number-format kinds of FormatInt/FormatInt64/FormatDouble.
enum : int {
  kFormatDecimal = 0,
  kFormatExponent = 1,
  kFormatHexUnsigned = 2,
  kFormatHexSigned = 3,
};

// FormatDouble flags.
enum : int {
  kFormatStripZeros = 1,  // remove trailing zeros of the fraction
  kFormatWholeNoFraction = 2,  // whole numbers get no fraction digits
  kFormatKeepOneZero = 4,  // ... but keep one "0" after the point
};

std::string FormatInt(int16_t value, int kind);
std::string FormatInt(int32_t value, int kind);
std::string FormatInt64(int64_t value, int kind);
std::string FormatDouble(double value, int kind, int precision, int flags);

// The program's number grammar. Failures leave *out untouched; out may be null.
bool TryToInt(const char* text, int32_t* out);
bool TryToInt(const std::string& text, int32_t* out);
int32_t ToInt(const char* text);
int32_t ToInt(const std::string& text);
bool TryToLong(const char* text, int32_t* out);
bool TryToLong(const std::string& text, int32_t* out);
int32_t ToLong(const char* text);
int32_t ToLong(const std::string& text);
bool TryToShort(const char* text, int16_t* out);
bool TryToShort(const std::string& text, int16_t* out);
int16_t ToShort(const char* text);
int16_t ToShort(const std::string& text);
// Decimal or C hexadecimal floating point, or "0x" hexadecimal fixed point
// with up to seven fraction digits (units of 2^-28).
bool TryToDouble(const char* text, double* out);
bool TryToDouble(const std::string& text, double* out);
double ToDouble(const char* text);
double ToDouble(const std::string& text);

// Scanning with a scanf-style format of integer conversions (%d %i %u %o %x,
// with h/l/ll modifiers and widths, all stored as 32-bit). Values converted
// before a failure are stored.
bool ScanValue(const char* text, const char* format, int32_t& out);
bool ScanInt(const char* text, int32_t& out);
bool ScanInt(const std::string& text, int32_t& out);
bool ScanLong(const char* text, int32_t& out);
bool ScanLong(const std::string& text, int32_t& out);
bool ScanDecimal(const char* text, int32_t& out);
bool ScanDecimal(const std::string& text, int32_t& out);
bool ScanIntPair(const char* text, int32_t& first, int32_t& second);
bool ScanIntPair(const std::string& text, int32_t& first, int32_t& second);
bool ScanIntPair(const std::string& text, std::pair<int32_t, int32_t>& pair);
bool ScanLongPair(const char* text, int32_t& first, int32_t& second);
bool ScanLongPair(const std::string& text, int32_t& first, int32_t& second);
bool ScanLongPair(const std::string& text, std::pair<int32_t, int32_t>& pair);
bool ParsePoint(const char* text, CPoint& point);
bool ParsePoint(const std::string& text, CPoint& point);
bool ParseSize(const char* text, CSize& size);
bool ParseSize(const std::string& text, CSize& size);
bool ParseRect(const char* text, CRect& rect);
bool ParseRect(const std::string& text, CRect& rect);

// Comma lists and byte lists; each appends to the vector.
bool ParseIntList(const char* text, std::vector<int32_t>& values);
bool ParseIntList(const std::string& text, std::vector<int32_t>& values);
bool ParseLongList(const char* text, std::vector<int32_t>& values);
bool ParseLongList(const std::string& text, std::vector<int32_t>& values);
bool ParseHexBytes(const char* text, std::vector<uint8_t>& bytes);
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes);

// 0-15 for a hexadecimal digit, 255 for anything else.
uint8_t HexDigitValue(uint8_t c);
inline double Pi() { return 3.141592653589793; }
inline double GetReferenceFrequency() { return 440.0; }
inline double GetReferenceNote() { return 69.0; }
double Log2(double value);

}  // namespace GT
