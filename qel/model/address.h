#pragma once
// Addresses, offsets and sizes of the parameter tree, and their 7-bit and 8-bit byte forms.
#include <cstdint>
#include <string>
#include <vector>

class CQelAddress {
 public:
  CQelAddress(int32_t value = 0) : m_value(value) {}

  operator int32_t() const { return m_value; }
  int32_t Get() const { return m_value; }

  // Arithmetic wraps in 32 bits.
  CQelAddress& operator+=(CQelAddress other);
  CQelAddress& operator-=(CQelAddress other);

  // `count` groups (1 to 4; fewer and more are limited), most significant first.
  std::vector<uint8_t> Pack7Bit(int count) const;
  std::vector<uint8_t> Pack8Bit(int count) const;

  // value = value * 128 + byte for each byte; bytes are not masked.
  static CQelAddress Unpack7Bit(const std::vector<uint8_t>& bytes);
  static CQelAddress Unpack7Bit(const std::string& bytes);
  static CQelAddress Unpack8Bit(const std::vector<uint8_t>& bytes);

 private:
  int32_t m_value;
};

// The half-open range [begin, end).
class CQelAddressRange {
 public:
  CQelAddress begin;
  CQelAddress end;

  CQelAddressRange() = default;
  CQelAddressRange(CQelAddress b, CQelAddress e) : begin(b), end(e) {}

  void SetBounds(CQelAddress b, CQelAddress e) {
    begin = b;
    end = e;
  }
  void GetBounds(CQelAddress& b, CQelAddress& e) const {
    b = begin;
    e = end;
  }
  int32_t GetSize() const;

  bool Contains(const CQelAddressRange& other) const;
  bool ContainsAddress(CQelAddress a) const;
  bool Overlaps(const CQelAddressRange& other) const;
  // Stores the intersection; true when it is not empty.
  bool Intersect(const CQelAddressRange& a, const CQelAddressRange& b);
  // Stores the smallest range covering both; true when a gap lies between them.
  bool Unite(const CQelAddressRange& a, const CQelAddressRange& b);

  bool operator==(const CQelAddressRange& other) const {
    return begin.Get() == other.begin.Get() && end.Get() == other.end.Get();
  }
};
