#pragma once
// The window side of the patch library's questions: the shell's file dialogs through the window
// library's facade and the application's message dialog. The module installs it at start
// (CPatchManager::SetDialogs) and removes it at stop.
//
// Threads: the user-interface thread only.
#include <string>
#include <vector>

#include "patch/patch_manager.h"

class CPatchLibraryDialogs : public IPatchLibraryDialogs {
 public:
  static CPatchLibraryDialogs& GetInstance();

  bool SaveFile(const std::string& initialPath, const std::string& title,
                const std::vector<std::string>& extensions, std::string& path) override;
  bool OpenFiles(const std::string& initialPath, const std::string& title,
                 const std::vector<std::string>& extensions,
                 std::vector<std::string>& paths) override;
  // OK and Cancel with the warning icon.
  bool Confirm(int code) override;
  void ShowMessage(int code) override;
};
