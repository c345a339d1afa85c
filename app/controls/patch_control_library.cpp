/*
 * Forwards each grid call to the patch manager singleton, and the user-patch transfers to the
 * transfer manager singleton. GetPatchGridLibrary returns the installed library when one is set,
 * else a function-local forwarding instance, so the grid code does not change when a fake is
 * installed.
 */
#include "app/controls/patch_control_library.h"

#include "app/controls/patch_name_controls.h"
#include "transfer/exolink_manager.h"
#include "patch/patch_manager.h"

namespace {

class CManagerLibrary : public IPatchGridLibrary {
 public:
  int32_t GetCurrentPatch(int part, int list) override {
    return Manager().GetCurrentPatch(part, list);
  }
  void SetCurrentPatch(int part, int patch, int list) override {
    Manager().SetCurrentPatch(part, patch, list);
  }
  // Reads the bank state with -1 as the bank argument and returns the list for this part. It
  // returns null when there is no state or when the part lies outside 0..lists.size()-1.
  const std::vector<CPatchRecord>* GetPatches(int part, int list) override {
    const CPatchBankState* state = Manager().GetBankPatches(-1, list);
    if (!state || part < 0 || static_cast<size_t>(part) >= state->lists.size()) return nullptr;
    return &state->lists[static_cast<size_t>(part)];
  }
  void SetPatchControl(IPatchControl* control, int part, int list) override {
    Manager().SetPatchControl(control, part, list);
  }

  // No list is passed, so loading and storing work on the main list's current patch whatever list
  // the grid shows.
  void LoadPatch(CQelSystemObject* object, int part) override {
    Manager().LoadPatch(object, part, true, -1, 0);
  }
  void StorePatch(CQelSystemObject* object, int part) override {
    Manager().StorePatch(object, part, true, 0, -1);
  }
  void MovePatch(int part, int from, int to, int list) override {
    Manager().MovePatch(part, from, to, list);
  }
  void RenamePatch(int part, int list) override { Manager().RenamePatch(part, list); }
  void CopyPatch(int part, int list) override { Manager().CopyPatch(part, list); }
  void CutPatch(int part, int list) override { Manager().CutPatch(part, list); }
  void PastePatch(int part, int list) override { Manager().PastePatch(part, list); }
  void InsertInitialPatch(int part, int list) override { Manager().InsertInitialPatch(part, list); }
  void InsertClipboardPatch(int part, int list) override {
    Manager().InsertClipboardPatch(part, list);
  }
  void DeletePatch(int part, int list) override { Manager().DeletePatch(part, list); }
  void Undo(int list) override { Manager().Undo(list); }
  void Redo(int list) override { Manager().Redo(list); }
  void ShowBankMenu(int list) override { ShowPatchBankMenu(list); }
  void EditBankName(int list) override { Manager().EditBankName(list); }
  void NewBank() override { Manager().NewBank(); }
  void DeleteBank() override { Manager().DeleteBank(); }
  void SaveBankAs(CQelSystemObject* object, bool asText) override {
    Manager().SaveBankAs(object, asText);
  }
  void LoadBankOrImport(CQelSystemObject* object, bool asText) override {
    Manager().LoadBankOrImport(object, asText);
  }
  void ExportBankText(int list) override { Manager().ExportBankText(list); }
  void GetUserPatches(CQelSystemObject* object) override {
    CExolinkManager::GetInstance().GetUserPatches(object);
  }
  void SendUserPatches(CQelSystemObject* object) override {
    CExolinkManager::GetInstance().SendUserPatches(object);
  }

 private:
  static CPatchManager& Manager() { return CPatchManager::GetInstance(); }
};

// Null until SetPatchGridLibrary installs one. The pointer is not owned, so the installer keeps
// the library alive while grids use it.
IPatchGridLibrary* g_library = nullptr;

}  // namespace

// The choice is made at each call, so installing or clearing a library takes effect at the next
// call.
IPatchGridLibrary& GetPatchGridLibrary() {
  static CManagerLibrary managers;
  return g_library ? *g_library : managers;
}

void SetPatchGridLibrary(IPatchGridLibrary* library) { g_library = library; }
