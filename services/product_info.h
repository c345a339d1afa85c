/*
 * A single object, reached only through GetInstance, answers fixed names for presenting the
 * plug-in and for finding its patch and script files.
 */
#pragma once
// The names under which the plug-in presents itself and finds its files.
#include <string>
#include <vector>

class CProductInfo {
 public:
  static CProductInfo& GetInstance();

  std::string GetVendorName() const { return "Orvane Depot"; }
  std::string GetProductName() const { return "VELTRA-6"; }
  std::string GetModelCode() const { return "PG-VT6"; }
  std::string GetPatchFolderName() const { return "Patch"; }
  std::string GetScriptFolderName() const { return "Script"; }
  std::string GetScriptFileName() const { return "Script.xml"; }
  // One controller port, named by the product name with a suffix.
  std::vector<std::string> GetControllerPortNames() const { return {GetProductName() + " CTRL"}; }

 private:
  CProductInfo() = default;
};
