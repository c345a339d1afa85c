// Stand-in for the system code-page conversions: UTF-8 and UTF-16 by hand,
// Windows-1252 from its table, Shift-JIS (932) through iconv.
#include "toolkit/code_convert.h"

#include <iconv.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace GT {
namespace {

// The Unicode replacement character, written for each input unit or sequence that cannot be
// decoded.
constexpr char32_t kReplacement = 0xFFFD;

// Each thread starts at 0 and follows ProcessCodePage until SetThreadAnsiCodePage gives it its own
// page.
thread_local int t_codePage = 0;  // 0: the process's code page

int ProcessCodePage() { return 1252; }

// Code points from 0x10000 up become a surrogate pair: U+1F600 gives 0xD83D, then 0xDE00.
void PushUtf16(std::wstring& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(cp));
  }
}

// Code points of a UTF-16 text; an unpaired surrogate becomes the replacement.
std::vector<char32_t> DecodeUtf16(const std::wstring& text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t u = static_cast<char32_t>(text[i]) & 0xFFFF;
    // A high surrogate joins a following low one: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size()) {
      const char32_t v = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
      if (v >= 0xDC00 && v < 0xE000) {
        out.push_back(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    // A lone low surrogate, or a high one at the end of the text or before anything but a low one,
    // is replaced.
    out.push_back(u >= 0xD800 && u < 0xE000 ? kReplacement : u);
  }
  return out;
}

// The bytes 0x80 to 0x9F of Windows-1252; the five unassigned ones map to the
// control characters of the same value, as the system does.
const char16_t k1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F go through the table; every other byte keeps its own value.
char32_t Decode1252(unsigned char b) { return b >= 0x80 && b < 0xA0 ? k1252High[b - 0x80] : b; }

bool Encode1252(char32_t cp, std::string& out) {
  if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
    out.push_back(static_cast<char>(cp));
    return true;
  }
  // Linear search of the 32 table entries; a code point not found makes the caller write '?'.
  for (int i = 0; i < 32; ++i) {
    if (k1252High[i] == cp) {
      out.push_back(static_cast<char>(0x80 + i));
      return true;
    }
  }
  return false;
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(m_cd);
  }
  // iconv_open signals failure with (iconv_t)-1; then every Convert fails and callers write their
  // fallback character.
  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  // Converts one whole character; false when the target has no such character.
  bool Convert(const char* in, size_t inSize, std::string& out) {
    if (!ok()) return false;
    char buffer[16];
    char* src = const_cast<char*>(in);
    char* dst = buffer;
    size_t left = sizeof buffer;
    // Resets the shift state so that each character converts independently of the one before.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    // Leftover input means only part of it was converted, which counts as no character.
    if (iconv(m_cd, &src, &inSize, &dst, &left) == static_cast<size_t>(-1) || inSize != 0)
      return false;
    out.append(buffer, static_cast<size_t>(dst - buffer));
    return true;
  }

 private:
  iconv_t m_cd;
};

bool Is932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::wstring Decode932(const std::string& text) {
  Iconv cd("UTF-32LE", "CP932");
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(static_cast<wchar_t>(b));
    } else if (b >= 0xA1 && b <= 0xDF) {
      out.push_back(static_cast<wchar_t>(0xFF61 + (b - 0xA1)));
    } else if (Is932Lead(b) && i + 1 < text.size()) {
      std::string u32;
      if (cd.Convert(text.data() + i, 2, u32) && u32.size() == 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(u32.data());
        // The four bytes are little-endian UTF-32; PushUtf16 splits values above 0xFFFF into a
        // pair.
        PushUtf16(out, static_cast<char32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24));
      } else {
        out.push_back(static_cast<wchar_t>(0x30FB));  // the system's default for 932
      }
      // The trail byte is consumed even when the pair did not convert.
      ++i;
    } else {
      // A lead byte at the end of the text, or a byte that is neither single-byte nor a lead, gets
      // the same fallback as a failed pair.
      out.push_back(static_cast<wchar_t>(0x30FB));
    }
  }
  return out;
}

std::string Encode932(const std::vector<char32_t>& cps) {
  Iconv cd("CP932", "UTF-32LE");
  std::string out;
  for (char32_t cp : cps) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    const unsigned char in[4] = {
        static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
        static_cast<unsigned char>(cp >> 16), static_cast<unsigned char>(cp >> 24)};
    if (!cd.Convert(reinterpret_cast<const char*>(in), 4, out)) out.push_back('?');
  }
  return out;
}

}  // namespace

std::wstring CCharacterCodeConverter::Utf8ToWide(const std::string& text) {
  std::wstring out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    int extra;
    char32_t cp, min;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms and 0xF5 upward could only exceed
    // 0x10FFFF, so they fall to the replacement branch along with stray continuation bytes.
    if (b < 0x80) {
      cp = b;
      extra = 0;
      min = 0;
    } else if (b >= 0xC2 && b < 0xE0) {
      cp = b & 0x1F;
      extra = 1;
      min = 0x80;
    } else if (b >= 0xE0 && b < 0xF0) {
      cp = b & 0x0F;
      extra = 2;
      min = 0x800;
    } else if (b >= 0xF0 && b < 0xF5) {
      cp = b & 0x07;
      extra = 3;
      min = 0x10000;
    } else {
      out.push_back(static_cast<wchar_t>(kReplacement));
      ++i;
      continue;
    }
    size_t j = 1;
    // Gathers up to extra continuation bytes, stopping early at the end of the text or at any byte
    // not of the form 10xxxxxx.
    for (; j <= static_cast<size_t>(extra) && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j)
      cp = (cp << 6) | (s[i + j] & 0x3F);
    // Rejects too few continuation bytes, an overlong form (E0 80 80 gives 0, below min 0x800), a
    // value past 0x10FFFF (F4 90 80 80) and a surrogate (ED A0 80 gives 0xD800).
    if (j <= static_cast<size_t>(extra) || cp < min || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp < 0xE000)) {
      // An ill-formed sequence: replace it and go on after the bytes it took.
      out.push_back(static_cast<wchar_t>(kReplacement));
      // j counts the lead and the continuation bytes taken, so a byte that cut the run short is
      // read again as a new lead: C3 41 gives a replacement, then A.
      i += j;
      continue;
    }
    PushUtf16(out, cp);
    i += j;
  }
  return out;
}

std::string CCharacterCodeConverter::WideToUtf8(const std::wstring& text) {
  std::string out;
  for (char32_t cp : DecodeUtf16(text)) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // U+00E9 gives C3 A9; DecodeUtf16 never yields more than 0x10FFFF, so four bytes always
      // suffice.
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string CCharacterCodeConverter::WideToAnsi(const std::wstring& text) {
  const std::vector<char32_t> cps = DecodeUtf16(text);
  // The page is read on every call; since only 1252 and 932 can be in effect, anything but 932
  // takes the 1252 path.
  if (GetThreadAnsiCodePage() == 932) return Encode932(cps);
  std::string out;
  for (char32_t cp : cps)
    if (!Encode1252(cp, out)) out.push_back('?');
  return out;
}

std::wstring CCharacterCodeConverter::AnsiToWide(const std::string& text) {
  if (GetThreadAnsiCodePage() == 932) return Decode932(text);
  std::wstring out;
  out.reserve(text.size());
  for (char c : text)
    out.push_back(static_cast<wchar_t>(Decode1252(static_cast<unsigned char>(c))));
  return out;
}

ICharacterCodeConverter& CCharacterCodeConverter::GetInstance() {
  static CCharacterCodeConverter instance;
  return instance;
}

int GetThreadAnsiCodePage() { return t_codePage != 0 ? t_codePage : ProcessCodePage(); }

bool SetThreadAnsiCodePage(int codePage) {
  // Any other page is refused and the thread's current setting is left as it was.
  if (codePage != 1252 && codePage != 932) return false;
  t_codePage = codePage;
  return true;
}

}  // namespace GT
