#pragma once
// Splits one text at delimiters, at once. Double-quoted parts and backslash
// escapes of '"' and '\\' do not split; tokens keep their quotes and
// backslashes. Delimiters are recognised only at character starts.
#include <cstdint>
#include <string>
#include <vector>

namespace GT {

class CTokenizer {
 public:
  CTokenizer(const std::string& text, char delimiter, bool merge = false);
  CTokenizer(const char* text, char delimiter, bool merge = false);
  CTokenizer(const std::string& text, const std::string& delimiter, bool merge = false);
  CTokenizer(const char* text, const std::string& delimiter, bool merge = false);
  CTokenizer(const std::string& text, const char* first, const char* last, bool merge = false);
  CTokenizer(const char* text, const char* first, const char* last, bool merge = false);
  CTokenizer(const std::string& text, const std::vector<std::string>& delimiters,
             bool merge = false);
  CTokenizer(const char* text, const std::vector<std::string>& delimiters, bool merge = false);

  CTokenizer(const CTokenizer&) = delete;
  CTokenizer& operator=(const CTokenizer&) = delete;

  int GetCount() const { return static_cast<int>(m_tokens.size()); }
  const char* GetToken(int index, const char* fallback) const;
  const char* GetToken(int index) const { return GetToken(index, nullptr); }

 private:
  void SetDelimiter(char delimiter, bool merge);
  void SetDelimiters(const std::vector<std::string>& delimiters, bool merge);
  void Tokenize(const char* text, size_t length);
  size_t MatchDelimiter(const char* q) const;

  std::vector<char> m_buffer;
  std::vector<const char*> m_tokens;
  uint8_t m_delimiter = 0;  // 255: the list is used
  std::vector<std::string> m_delimiters;
  bool m_merge = false;
};

}  // namespace GT
