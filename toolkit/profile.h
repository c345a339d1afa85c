#pragma once
#include <cstdint>
#include <string>

#include "toolkit/platform_types.h"

namespace GT {

// The program's store of user settings: text values addressed by keys in
// which the separator divides the names.
class IProfile {
 public:
  virtual ~IProfile() = default;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;

  // Numbers are stored as text. A missing value gives the default; a stored
  // text that is not a number gives 0.
  int32_t GetInt(const std::string& key, int32_t defaultValue);
  int32_t GetLong(const std::string& key, int32_t defaultValue);
  double GetDouble(const std::string& key, double defaultValue);
  void SetInt(const std::string& key, int32_t value);
  void SetLong(const std::string& key, int32_t value);
  void SetDouble(const std::string& key, double value);
};

// The settings in the registry (natively: in a file holding the same
// hierarchy). Every call opens and closes its own key.
class CIniProfile : public IProfile {
 public:
  void SetRoot(RootKey rootKey, const std::string& rootPath, char separator);
  // The subkey path (root path + the key's head, separators turned into
  // backslashes) and the value name of a key.
  void SplitKey(const std::string& key, std::string& subkeyPath, std::string& valueName) const;

  std::string GetString(const std::string& key, const std::string& defaultValue) override;
  void SetString(const std::string& key, const std::string& value) override;

  static CIniProfile& GetInstance();

 private:
  RootKey m_rootKey = CurrentUserRootKey();
  std::string m_rootPath;
  char m_separator = '/';
};

IProfile& GetProfile();

// Registry value types as the store keeps them.
enum : uint32_t {
  kProfileTypeString = 1,
  kProfileTypeExpandString = 2,
  kProfileTypeBinary = 3,
  kProfileTypeDword = 4
};

// Writes a value with any type and bytes, as another tool could leave it.
// Only tests of the reading rules use it.
bool WriteRawProfileValue(RootKey rootKey, const std::string& subkeyPath,
                          const std::string& valueName, uint32_t type, const std::string& bytes);

}  // namespace GT
