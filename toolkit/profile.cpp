/*
 * Builds the numeric settings of IProfile on its text GetString and SetString, and gives
 * CIniProfile its key splitting and one process-wide instance. Until SetRoot is called the root
 * path is empty and the separator is '/'.
 */
#include "toolkit/profile.h"

#include "toolkit/text_format.h"

namespace GT {

int32_t IProfile::GetInt(const std::string& key, int32_t defaultValue) {
  // The default is formatted to text so that a missing value comes back through the same parse as
  // a stored one.
  return ToInt(GetString(key, FormatInt(defaultValue, 0)));
}

int32_t IProfile::GetLong(const std::string& key, int32_t defaultValue) {
  return ToLong(GetString(key, FormatInt(defaultValue, 0)));
}

double IProfile::GetDouble(const std::string& key, double defaultValue) {
  return ToDouble(GetString(key, FormatDouble(defaultValue, 1, 15, 0)));
}

void IProfile::SetInt(const std::string& key, int32_t value) {
  SetString(key, FormatInt(value, 0));
}
void IProfile::SetLong(const std::string& key, int32_t value) {
  SetString(key, FormatInt(value, 0));
}
void IProfile::SetDouble(const std::string& key, double value) {
  SetString(key, FormatDouble(value, 1, 15, 0));
}

void CIniProfile::SetRoot(RootKey rootKey, const std::string& rootPath, char separator) {
  m_rootKey = rootKey;
  m_rootPath = rootPath;
  m_separator = separator;
}

void CIniProfile::SplitKey(const std::string& key, std::string& subkeyPath,
                           std::string& valueName) const {
  const size_t last = key.rfind(m_separator);
  std::string head = last == std::string::npos ? key : key.substr(0, last);
  valueName = last == std::string::npos ? key : key.substr(last + 1);
  for (char& c : head)
    if (c == m_separator) c = '\\';
  subkeyPath = m_rootPath + head;
}

CIniProfile& CIniProfile::GetInstance() {
  // A function-local static, constructed on first use.
  static CIniProfile instance;
  return instance;
}

IProfile& GetProfile() { return CIniProfile::GetInstance(); }

}  // namespace GT
