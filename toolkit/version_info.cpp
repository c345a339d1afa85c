/*
 * Reads version strings of this library or the main program, and keeps the main program's file
 * version in the profile so that a later run can tell whether the program changed.
 */
#include "toolkit/version_info.h"

#include "toolkit/profile.h"

namespace GT {

std::string GetVersionString(const std::string& name) {
  return GetVersionString(GetResourceInstance(), name);
}

std::string GetHostVersionString(const std::string& name) {
  return GetVersionString(GetHostModule(), name);
}

std::string GetStoredVersion() {
  return GetProfile().GetString("Version/FileVersion", std::string());
}

void StoreHostVersion() {
  GetProfile().SetString("Version/FileVersion", GetHostVersionString("FileVersion"));
}

bool IsHostVersionChanged() { return GetStoredVersion() != GetHostVersionString("FileVersion"); }

CApplication& CApplication::GetInstance() {
  static CApplication instance;
  return instance;
}

const std::string& CApplication::GetName() {
  // An empty description leaves the name empty, so it is read again on each call.
  if (name.empty()) name = GetVersionString("FileDescription");
  return name;
}

}  // namespace GT
