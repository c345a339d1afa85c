// Without a shell there is no dialog to choose with: every question answers cancelled.
#include "app/standalone/document_commands.h"

std::unique_ptr<IDocumentFileDialog> MakeDocumentFileDialog(bool, uint32_t) { return nullptr; }
