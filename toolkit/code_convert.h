#pragma once
#include <string>

namespace GT {

// Whole-text conversions between UTF-8, UTF-16 (one wchar_t per 16-bit unit)
// and the ANSI code page of the calling thread. Characters that the target
// lacks and invalid input are replaced, never rejected.
class ICharacterCodeConverter {
 public:
  virtual ~ICharacterCodeConverter() = default;
  virtual std::wstring Utf8ToWide(const std::string& text) = 0;
  virtual std::string WideToUtf8(const std::wstring& text) = 0;
  virtual std::string WideToAnsi(const std::wstring& text) = 0;
  virtual std::wstring AnsiToWide(const std::string& text) = 0;
};

class CCharacterCodeConverter : public ICharacterCodeConverter {
 public:
  std::wstring Utf8ToWide(const std::string& text) override;
  std::string WideToUtf8(const std::wstring& text) override;
  std::string WideToAnsi(const std::wstring& text) override;
  std::wstring AnsiToWide(const std::string& text) override;

  static ICharacterCodeConverter& GetInstance();
};

// The ANSI code page that conversions on the calling thread use, and a way to
// change it for this thread (1252 and 932 are always available).
int GetThreadAnsiCodePage();
bool SetThreadAnsiCodePage(int codePage);

}  // namespace GT
