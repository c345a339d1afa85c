/*
 * Keeps the process-wide script file name, joins it to the environment's script folder, and hands
 * that path to the system's reader. The chooser starts its dialog at the path saved in the
 * profile, or at the current script's path, and writes the chosen path back.
 */
#include "app/script_file.h"

#include "qel/model/environment.h"
#include "qel/model/system.h"
#include "toolkit/multibyte.h"
#include "toolkit/paths.h"
#include "toolkit/profile.h"

namespace {

const char kInitialFileKey[] = "Script/InitialFileName";

}  // namespace

std::string& GetScriptFileName() {
  // Made on the first call; callers change the name by assigning through the returned reference.
  static std::string name = "Script.xml";
  return name;
}

std::string GetScriptPath(const std::string& name) {
  return CQelEnvironment::GetInstance().scriptFolder + "/" + name;
}

bool LoadScriptFile(const std::string& name) {
  return CQelSystem::GetInstance().ReadScriptFile(GetScriptPath(name));
}

bool ChooseScriptFile(std::string& name, IScriptFileDialog& dialog, GT::IProfile& profile) {
  // Backslashes only: the dialog proposes the whole path as the file name.
  dialog.SetInitialPath(
      GT::ConvertSeparators(profile.GetString(kInitialFileKey, GetScriptPath(name)), false));
  dialog.SetDefaultExtension(".xml");
  dialog.SetFilters({{"Qel Script", "*.xml"}, {"All Files", "*.*"}});
  if (dialog.ShowModal() != 1) return false;
  const std::string path = GT::ConvertSeparators(dialog.GetResultPath(), true);
  const GT::CSplitPath split(path, '/');
  // Moving the folder here makes GetScriptPath(name) yield the chosen file.
  CQelEnvironment::GetInstance().scriptFolder = split.GetDirectory();
  name = split.GetFileName();
  profile.SetString(kInitialFileKey, path);
  return true;
}

bool ChooseScriptFile(std::string& name) {
  std::unique_ptr<IScriptFileDialog> dialog = MakeScriptFileDialog();
  // A null dialog answers false and leaves name untouched.
  return dialog && ChooseScriptFile(name, *dialog, GT::GetProfile());
}
