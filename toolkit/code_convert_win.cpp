/*
 * Converts between std::string and std::wstring through the Windows code-page API, for UTF-8 and
 * for the calling thread's ANSI code page. ToWide and FromWide do the work, and the converter's
 * methods only choose the code page. GetThreadAnsiCodePage and SetThreadAnsiCodePage read and
 * change the thread locale, and that locale decides what the CP_THREAD_ACP conversions use on that
 * thread.
 */
#include "toolkit/code_convert.h"

#include <windows.h>

#include <climits>

namespace GT {
namespace {

// Lengths go to the system as 32-bit counts; a longer text is not converted.
bool FitsInt(size_t n) { return n <= static_cast<size_t>(INT_MAX); }

// First a call that writes nothing gives the size, then the text is converted into a buffer of
// that size. An empty text, an overlong text and a text that fails to convert all give an empty
// result, so a failure looks the same as empty input.
std::wstring ToWide(UINT codePage, const std::string& text) {
  if (text.empty() || !FitsInt(text.size())) return std::wstring();
  const int n =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  const int done =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  if (done <= 0) return std::wstring();
  out.resize(static_cast<size_t>(done));
  return out;
}

std::string FromWide(UINT codePage, const std::wstring& text) {
  if (text.empty() || !FitsInt(text.size())) return std::string();
  const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  const int done = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                       out.data(), n, nullptr, nullptr);
  if (done <= 0) return std::string();
  out.resize(static_cast<size_t>(done));
  return out;
}

}  // namespace

std::wstring CCharacterCodeConverter::Utf8ToWide(const std::string& text) {
  return ToWide(CP_UTF8, text);
}
std::string CCharacterCodeConverter::WideToUtf8(const std::wstring& text) {
  return FromWide(CP_UTF8, text);
}
std::string CCharacterCodeConverter::WideToAnsi(const std::wstring& text) {
  return FromWide(CP_THREAD_ACP, text);
}
std::wstring CCharacterCodeConverter::AnsiToWide(const std::string& text) {
  return ToWide(CP_THREAD_ACP, text);
}

// A function-local static is built on the first call, and every later call returns the same
// object.
ICharacterCodeConverter& CCharacterCodeConverter::GetInstance() {
  static CCharacterCodeConverter instance;
  return instance;
}

int GetThreadAnsiCodePage() {
  char buffer[8] = {};
  if (GetLocaleInfoA(GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE, buffer, sizeof buffer) <= 0)
    return 0;
  return atoi(buffer);
}

// Only the two listed code pages are accepted, each mapped to a locale, and any other value
// returns false without touching the thread. Success also needs the new thread locale to report
// the requested code page back.
bool SetThreadAnsiCodePage(int codePage) {
  LCID locale;
  switch (codePage) {
    case 1252: locale = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT); break;
    case 932:
      locale = MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), SORT_DEFAULT);
      break;
    default: return false;
  }
  return SetThreadLocale(locale) != FALSE && GetThreadAnsiCodePage() == codePage;
}

}  // namespace GT
