#pragma once
// Value kinds: how many bytes a value occupies and how numbers and texts map onto them.
#include <cstdint>
#include <string>
#include <vector>

namespace QelValueKind {

enum : int32_t {
  Int1x7 = 0,
  Int2x7,
  Int3x7,
  Int4x7,
  Int5x7,
  Int2x4,
  Int3x4,
  Int4x4,
  Int5x4,
  Int6x4,
  Int7x4,
  Int8x4,
  StringNx7,
  StringNx4,
  Custom,
  Unknown = 15,
};

enum Class : int32_t { ClassInteger = 0, ClassString = 1, ClassCustom = 2 };

// Kinds 0 to 14; anything else gives the empty text.
const char* GetName(int32_t kind);
// Script type names; Unknown when the text names no kind a script may declare.
int32_t FromName(const std::string& text);

bool IsInteger(int32_t kind);
bool IsString(int32_t kind);
Class GetClass(int32_t kind);
int32_t GetUnitSize(int32_t kind);
// Bits stored per byte (7 or 4); 0 for kinds that have none.
int32_t GetBitsPerByte(int32_t kind);
// The bit whose set state makes a signed value negative; 0 for the kinds that need no step.
uint32_t GetSignMask(int32_t kind);
int32_t GetCentre(int32_t kind);

// Adds the centre (32-bit wrap) and returns it.
int32_t AddCentre(int32_t kind, int32_t& number);
// lo,hi with optional S suffixes; false when the text does not fit.
bool ParseRange(int32_t kind, const std::string& text, int32_t& minimum, int32_t& maximum);
// A number with an optional S suffix.
bool ParseNumber(int32_t kind, const std::string& text, int32_t& number);
int32_t SignExtend(int32_t number, bool isSigned, uint32_t signMask);
bool IsInSpan(int64_t number, bool isSigned, int64_t span);

// Integer kinds: writes the kind's unit size bytes at `bytes`; other kinds write nothing.
void EncodeNumber(int32_t kind, int32_t number, uint8_t* bytes);
// Integer kinds: reads the kind's unit size bytes; other kinds give 0.
int32_t DecodeNumber(int32_t kind, const uint8_t* bytes, bool isSigned);

}  // namespace QelValueKind
