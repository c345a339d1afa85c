/*
 * Implements the wrapping arithmetic of tree addresses, their conversion to and from big-endian
 * 7-bit and 8-bit byte groups, and the tests on half-open ranges. Every sum and difference is done
 * in uint32_t and cast back, so an overflow wraps instead of being undefined. The range tests and
 * Intersect and Unite compare the signed values of begin and end.
 */
#include "qel/model/address.h"

#include <algorithm>

namespace {

// A count of 0 gives one group and a count of 6 gives four.
int ClampCount(int count) { return std::clamp(count, 1, 4); }

// Unsigned arithmetic keeps wrap-around defined.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

CQelAddress& CQelAddress::operator+=(CQelAddress other) {
  m_value = Wrap(static_cast<uint32_t>(m_value) + static_cast<uint32_t>(other.m_value));
  return *this;
}

CQelAddress& CQelAddress::operator-=(CQelAddress other) {
  m_value = Wrap(static_cast<uint32_t>(m_value) - static_cast<uint32_t>(other.m_value));
  return *this;
}

std::vector<uint8_t> CQelAddress::Pack7Bit(int count) const {
  const int n = ClampCount(count);
  std::vector<uint8_t> out(n);
  // Each group is the next 7 bits, most significant first, and bits above 7*n are dropped. With n
  // = 2 and a value of 4660, the groups are 4660 >> 7 = 36 (0x24) and 4660 & 0x7F = 0x34.
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((m_value >> (7 * (n - 1 - i))) & 0x7F);
  return out;
}

std::vector<uint8_t> CQelAddress::Pack8Bit(int count) const {
  const int n = ClampCount(count);
  const uint32_t v = static_cast<uint32_t>(m_value);
  std::vector<uint8_t> out(n);
  // The cast keeps the low 8 bits of each shift. With a count of 2, the value 0x12345 gives 0x23
  // 0x45, and the 0x1 above is lost.
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
  return out;
}

CQelAddress CQelAddress::Unpack7Bit(const std::vector<uint8_t>& bytes) {
  uint32_t v = 0;
  // Because bytes are not masked, a byte above 0x7F spills into the group before it, and a long
  // list wraps in 32 bits. For example, {0x01, 0x20} gives 1*128 + 32 = 160.
  for (uint8_t b : bytes) v = v * 128u + b;
  return CQelAddress(Wrap(v));
}

CQelAddress CQelAddress::Unpack7Bit(const std::string& bytes) {
  uint32_t v = 0;
  // Each char goes through uint8_t, so a negative char counts as 128..255 and not as a negative
  // number.
  for (char c : bytes) v = v * 128u + static_cast<uint8_t>(c);
  return CQelAddress(Wrap(v));
}

CQelAddress CQelAddress::Unpack8Bit(const std::vector<uint8_t>& bytes) {
  uint32_t v = 0;
  for (uint8_t b : bytes) v = (v << 8) | b;
  return CQelAddress(Wrap(v));
}

int32_t CQelAddressRange::GetSize() const {
  // When end lies before begin, the size comes out negative.
  return Wrap(static_cast<uint32_t>(end.Get()) - static_cast<uint32_t>(begin.Get()));
}

bool CQelAddressRange::Contains(const CQelAddressRange& other) const {
  // An empty range whose bounds lie inside this one also counts as contained.
  return begin.Get() <= other.begin.Get() && other.end.Get() <= end.Get();
}

bool CQelAddressRange::ContainsAddress(CQelAddress a) const {
  return begin.Get() <= a.Get() && a.Get() < end.Get();
}

bool CQelAddressRange::Overlaps(const CQelAddressRange& other) const {
  // The comparisons are strict, so ranges that only touch, such as [0,4) and [4,8), do not
  // overlap.
  return begin.Get() < other.end.Get() && other.begin.Get() < end.Get();
}

bool CQelAddressRange::Intersect(const CQelAddressRange& a, const CQelAddressRange& b) {
  const int32_t lo = std::max(a.begin.Get(), b.begin.Get());
  const int32_t hi = std::min(a.end.Get(), b.end.Get());
  // The bounds are stored even when the result is empty, so a failed intersection leaves begin at
  // or after end.
  begin = lo;
  end = hi;
  return lo < hi;
}

bool CQelAddressRange::Unite(const CQelAddressRange& a, const CQelAddressRange& b) {
  // Adjacent ranges such as [0,4) and [4,8) report no gap. The covering range is stored even when
  // a gap exists.
  const bool gap = a.end.Get() < b.begin.Get() || b.end.Get() < a.begin.Get();
  const int32_t lo = std::min(a.begin.Get(), b.begin.Get());
  const int32_t hi = std::max(a.end.Get(), b.end.Get());
  begin = lo;
  end = hi;
  return gap;
}
