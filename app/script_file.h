#pragma once
// The application's handle on the script file: the process-wide file name (initially
// "Script.xml"), its path in the framework's script folder, loading it into the framework, and
// a chooser that lets the user pick another script file (which also moves the script folder).
// Paths use "/"; the shell dialog gets backslashes.
//
// Threads: the user-interface thread (module start and the modal dialog). The name and the
// folder are process-wide: every instance uses the same script.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/profile.h"

// The shell's file-open dialog as the chooser drives it.
class IScriptFileDialog {
 public:
  virtual ~IScriptFileDialog() = default;
  // Splits at "/" into folder and proposed name; a path without "/" is all proposed name.
  virtual void SetInitialPath(const std::string& path) = 0;
  virtual void SetDefaultExtension(const std::string& extension) = 0;
  // (name, pattern) pairs in the order shown.
  virtual void SetFilters(const std::vector<std::pair<std::string, std::string>>& filters) = 0;
  // 1 when a file was chosen.
  virtual int32_t ShowModal() = 0;
  // The chosen file, in the shell's form.
  virtual std::string GetResultPath() = 0;
};

std::string& GetScriptFileName();
// The script folder, "/" and the name.
std::string GetScriptPath(const std::string& name);
// True when the script was opened and read; the reader reports why not.
bool LoadScriptFile(const std::string& name);
// Asks for a script file; when one is chosen, the script folder, `name` and the profile's
// "Script/InitialFileName" follow it and the answer is true. Nothing changes otherwise.
bool ChooseScriptFile(std::string& name, IScriptFileDialog& dialog, GT::IProfile& profile);
// The same with the platform's dialog and the settings profile.
bool ChooseScriptFile(std::string& name);
// The platform's dialog (file-open over the active window, path and file-system items only).
std::unique_ptr<IScriptFileDialog> MakeScriptFileDialog();
