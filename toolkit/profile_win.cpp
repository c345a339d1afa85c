/*
 * Reads and writes the settings as registry string values, opening a key under the root for each
 * call and closing it before returning. String reads keep the default unless the value is a
 * zero-terminated string type, and raw writes store any type and bytes.
 */
#include <windows.h>

#include <vector>

#include "toolkit/profile.h"

namespace GT {
namespace {

constexpr REGSAM kAccess = 0x2001F;  // KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY

}  // namespace

std::string CIniProfile::GetString(const std::string& key, const std::string& defaultValue) {
  std::string subkey, name;
  SplitKey(key, subkey, name);
  HKEY handle = nullptr;
  // A key that cannot be opened gives the default.
  if (RegOpenKeyExA(m_rootKey, subkey.c_str(), 0, kAccess, &handle) != ERROR_SUCCESS)
    return defaultValue;
  std::string result = defaultValue;
  DWORD type = 0, size = 0;
  // The first query, with a null buffer, only learns the size; the second reads into a buffer of
  // that size.
  if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::vector<char> buffer(size);
    DWORD read = size;
    // The value must be a string type and fit the buffer; otherwise the default stays.
    if (RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &read) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && read <= size) {
      // Zero bytes read as empty text. Otherwise the data must end in a zero byte, and the text
      // stops at the first zero, as in the file-backed build.
      if (read == 0)
        result.clear();
      else if (buffer[read - 1] == '\0')
        result.assign(buffer.data());
    }
  }
  RegCloseKey(handle);
  return result;
}

void CIniProfile::SetString(const std::string& key, const std::string& value) {
  std::string subkey, name;
  SplitKey(key, subkey, name);
  HKEY handle = nullptr;
  // Creates the key and any missing parents; when that fails the setting is dropped without a
  // report.
  if (RegCreateKeyExA(m_rootKey, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess,
                      nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return;
  const char* text = value.c_str();
  // The stored size counts the text up to its first zero byte plus the terminator.
  RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(strlen(text) + 1));
  RegCloseKey(handle);
}

bool WriteRawProfileValue(RootKey rootKey, const std::string& subkeyPath,
                          const std::string& valueName, uint32_t type, const std::string& bytes) {
  HKEY handle = nullptr;
  // Only the right to set values is asked for here.
  if (RegCreateKeyExA(rootKey, subkeyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return false;
  const LSTATUS status =
      RegSetValueExA(handle, valueName.c_str(), 0, type,
                     reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

}  // namespace GT
