#include "toolkit/nearest_entry.h"

#include <algorithm>
#include <cmath>

#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace GT {
namespace {

// One side of a comparison: its lower-case text and, when it reads as a
// number, the value. A text reading as not-a-number ("nan") counts as a text,
// so the order stays a strict weak order and the sort stays well defined.
struct Key {
  std::string lower;
  bool isNumber = false;
  double value = 0.0;
};

Key MakeKey(const std::string& text) {
  Key k;
  k.lower = ToLower(text);
  double v;
  if (TryToDouble(k.lower, &v) && !std::isnan(v)) {
    k.isNumber = true;
    k.value = v;
  }
  return k;
}

bool KeyLess(const Key& a, const Key& b) {
  if (a.isNumber != b.isNumber) return a.isNumber;
  if (a.isNumber) return a.value < b.value;
  return a.lower < b.lower;  // char_traits<char> orders bytes as unsigned
}

int KeyTextDistance(const std::string& a, const std::string& b) {
  const size_t n = std::max(a.size(), b.size());
  int d = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i >= a.size() || i >= b.size()) {
      d += 1;
    } else if (a[i] != b[i]) {
      d += std::abs(static_cast<int>(static_cast<signed char>(a[i])) -
                    static_cast<int>(static_cast<signed char>(b[i]))) +
           1;
    }
  }
  return d;
}

double KeyDistance(const Key& a, const Key& b) {
  if (a.isNumber && b.isNumber) return std::fabs(a.value - b.value);
  return KeyTextDistance(a.lower, b.lower);
}

}  // namespace

bool NumberOrTextLess(const std::string& a, const std::string& b) {
  return KeyLess(MakeKey(a), MakeKey(b));
}

double ValueDistance(const std::string& a, const std::string& b) {
  return KeyDistance(MakeKey(a), MakeKey(b));
}

int TextDistance(const std::string& a, const std::string& b) {
  return KeyTextDistance(ToLower(a), ToLower(b));
}

int FindNearest(const std::string& value, const std::vector<std::string>& entries) {
  if (entries.empty()) return -1;
  // Keys are made once; the order is sorted over indices so the caller's
  // vector stays as it is.
  std::vector<Key> keys;
  keys.reserve(entries.size());
  for (const std::string& e : entries) keys.push_back(MakeKey(e));
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&keys](size_t a, size_t b) { return KeyLess(keys[a], keys[b]); });

  const Key v = MakeKey(value);
  const auto upper =
      std::upper_bound(order.begin(), order.end(), v,
                       [&keys](const Key& key, size_t i) { return KeyLess(key, keys[i]); });
  if (upper == order.begin()) return static_cast<int>(*upper);
  if (upper == order.end()) return static_cast<int>(order.back());
  const size_t lower = *(upper - 1);
  return static_cast<int>(KeyDistance(v, keys[lower]) <= KeyDistance(v, keys[*upper]) ? lower
                                                                                      : *upper);
}

std::string KeepNumberChars(const std::string& text) {
  std::string out;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') out += c;
  }
  return out;
}

bool NumberStringLess(const std::string& a, const std::string& b) {
  double va, vb;
  if (!TryToDouble(KeepNumberChars(a), &va)) return true;
  return TryToDouble(KeepNumberChars(b), &vb) && va < vb;
}

}  // namespace GT
