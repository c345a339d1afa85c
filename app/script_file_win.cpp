// The shell dialog behind the script chooser comes with the window library's file dialogs.
#include "app/script_file.h"

std::unique_ptr<IScriptFileDialog> MakeScriptFileDialog() { return nullptr; }
