// The library's commands on banks and patches: making, deleting, loading, importing, saving and
// exporting banks, and copying, cutting, inserting, deleting and moving patches.
#include "patch/patch_manager.h"
#include "qel/model/error_out.h"

namespace {

CPatchLibraryDefaultDialogs g_defaultDialogs;
IPatchLibraryDialogs* g_dialogs = &g_defaultDialogs;

}  // namespace

void CPatchLibraryDefaultDialogs::ShowMessage(int code) { CQelErrorOut::ReportMessage(code); }

void CPatchManager::SetDialogs(IPatchLibraryDialogs* dialogs) {
  g_dialogs = dialogs ? dialogs : &g_defaultDialogs;
}

IPatchLibraryDialogs& CPatchManager::Dialogs() { return *g_dialogs; }

std::string GetBankFileExtension(bool asText) { return asText ? ".txt" : ".bin"; }

bool CPatchManager::NewBank() { return false; }
bool CPatchManager::DeleteBank() { return false; }
void CPatchManager::CopyPatch(int, int) {}
void CPatchManager::CutPatch(int, int) {}
void CPatchManager::InsertInitialPatch(int, int) {}
void CPatchManager::InsertClipboardPatch(int, int) {}
void CPatchManager::DeletePatch(int, int) {}
void CPatchManager::MovePatch(int, int, int, int) {}
bool CPatchManager::SaveBankAs(CQelSystemObject*, bool) { return false; }
bool CPatchManager::LoadBankOrImport(CQelSystemObject*, bool) { return false; }
void CPatchManager::ExportBankText(int) {}
