/*
 * Converts between integers, narrow and wide texts and byte vectors, and builds a length-prefixed
 * list-of-texts format on top of them. SerializeStringList writes a big-endian count, then each
 * text as a big-endian length followed by its bytes. DeserializeStringList reads it back through a
 * ByteCursor, with TakeBytes advancing the cursor and refusing to read past the end. WriteBytes
 * and ReadBytes move a whole vector to or from a stream.
 */
#include "toolkit/byte_vector.h"

#include <istream>
#include <ostream>

namespace GT {

ByteVector EncodeInt32(int32_t value, bool bigEndian) {
  const uint32_t v = static_cast<uint32_t>(value);
  ByteVector out(4);
  for (int i = 0; i < 4; ++i) {
    const unsigned char b = static_cast<unsigned char>(v >> (8 * (3 - i)));
    // 0x01020304 becomes 01 02 03 04 big-endian and 04 03 02 01 little-endian.
    out[bigEndian ? i : 3 - i] = b;
  }
  return out;
}

int32_t DecodeInt32(const ByteVector& bytes, bool bigEndian) {
  uint32_t v = 0;
  const size_t n = bytes.size();
  // Uses every byte of the vector, so a two-byte input such as FF FE read big-endian yields 65534,
  // not a negative number.
  for (size_t i = 0; i < n; ++i) v = (v << 8) | bytes[bigEndian ? i : n - 1 - i];
  return static_cast<int32_t>(v);
}

ByteVector StringToBytes(const std::string& text) { return ByteVector(text.begin(), text.end()); }

std::string BytesToString(const ByteVector& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

ByteVector WideStringToBytes(const std::wstring& text, bool bigEndian) {
  ByteVector out;
  out.reserve(text.size() * 2);
  for (wchar_t w : text) {
    // Only the low 16 bits of each character are kept, two bytes per character.
    const unsigned unit = static_cast<unsigned>(w) & 0xFFFFu;
    const unsigned char hi = static_cast<unsigned char>(unit >> 8);
    const unsigned char lo = static_cast<unsigned char>(unit);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

std::wstring BytesToWideString(const ByteVector& bytes, bool bigEndian) {
  std::wstring out;
  out.reserve(bytes.size() / 2);
  // An odd trailing byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned a = bytes[i], b = bytes[i + 1];
    out.push_back(static_cast<wchar_t>(bigEndian ? a * 256 + b : a + b * 256));
  }
  return out;
}

ByteVector SerializeStringList(const std::vector<std::string>& list) {
  // For {"ab"} this gives 00 00 00 01, then 00 00 00 02, then 61 62.
  ByteVector out = EncodeInt32(static_cast<int32_t>(list.size()), true);
  for (const std::string& text : list) {
    AppendBytes(out, EncodeInt32(static_cast<int32_t>(text.size()), true));
    AppendBytes(out, StringToBytes(text));
  }
  return out;
}

bool DeserializeStringList(const ByteVector& bytes, std::vector<std::string>& list) {
  list.clear();
  // No bytes at all count as an empty list; a header shorter than four bytes fails instead.
  if (bytes.empty()) return true;
  ByteCursor cursor{&bytes, 0};
  ByteVector field;
  if (!TakeBytes(cursor, 4, field)) return false;
  const int32_t count = DecodeInt32(field, true);
  // Every text needs at least its 4-byte length, so a count larger than that
  // cannot be honest; checking first keeps a forged count from allocating.
  if (count < 0 || static_cast<size_t>(count) > cursor.Remaining() / 4) return false;
  std::vector<std::string> result;
  result.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (!TakeBytes(cursor, 4, field)) return false;
    const int32_t length = DecodeInt32(field, true);
    if (length < 0 || !TakeBytes(cursor, static_cast<size_t>(length), field)) return false;
    result.push_back(BytesToString(field));
  }
  // The result is swapped in only after every text has been read, so on failure the caller's list
  // stays cleared; bytes after the last text are not checked.
  list.swap(result);
  return true;
}

std::vector<std::string> DeserializeStringList(const ByteVector& bytes) {
  std::vector<std::string> list;
  // The success flag is dropped, so malformed input gives the same empty list as empty input.
  DeserializeStringList(bytes, list);
  return list;
}

void AppendBytes(ByteVector& bytes, const ByteVector& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

bool TakeBytes(ByteCursor& cursor, size_t count, ByteVector& out) {
  out.clear();
  if (count > cursor.Remaining()) return false;
  const auto begin = cursor.bytes->begin() + static_cast<std::ptrdiff_t>(cursor.offset);
  out.assign(begin, begin + static_cast<std::ptrdiff_t>(count));
  cursor.offset += count;
  return true;
}

ByteVector TakeBytes(ByteCursor& cursor, size_t count) {
  ByteVector out;
  TakeBytes(cursor, count, out);
  return out;
}

bool WriteBytes(std::ostream& stream, const ByteVector& bytes) {
  // An empty vector returns true without touching the stream, even a stream that has already
  // failed.
  if (bytes.empty()) return true;
  stream.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  return !stream.fail();
}

bool ReadBytes(std::istream& stream, ByteVector& bytes) {
  if (bytes.empty()) return true;
  // Reads exactly bytes.size() bytes, so the caller sizes the vector first; a short read returns
  // false.
  stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return !stream.fail();
}

}  // namespace GT
