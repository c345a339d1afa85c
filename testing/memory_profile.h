#pragma once
// A settings profile held in memory, so that tests never touch the user's own.
#include <map>
#include <string>

#include "toolkit/profile.h"

class CMemoryProfile : public GT::IProfile {
 public:
  std::string GetString(const std::string& key, const std::string& defaultValue) override {
    const auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
  }
  void SetString(const std::string& key, const std::string& value) override { values[key] = value; }

  std::map<std::string, std::string> values;
};
