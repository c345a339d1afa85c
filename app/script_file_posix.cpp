// Without a shell there is no dialog to choose with.
#include "app/script_file.h"

std::unique_ptr<IScriptFileDialog> MakeScriptFileDialog() { return nullptr; }
