// The drop target as an OLE IDropTarget registered on the window: a registration on the window
// itself takes precedence over one the host may hold on its parent windows.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include "app/standalone/drop_target.h"
#include "app/standalone/drop_target_win.h"
#include "toolkit/code_convert.h"
#include "toolkit/multibyte.h"

namespace {

// The format every query and read here asks for: a shell file list (CF_HDROP) in global memory,
// for the whole content and any item index.
FORMATETC FileListFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

}  // namespace

// Asks for each name's length first, then copies the name into a buffer of that size; a name whose
// length is 0 is skipped, so the result can hold fewer entries than the list's count.
std::vector<std::string> ReadDroppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF makes DragQueryFileW return the number of files instead of copying a
  // name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    // One more than the length leaves room for the terminating null that DragQueryFileW writes.
    std::wstring name(length + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, i, name.data(), length + 1);
    // Cutting to the copied count drops that null, so the converted path carries no trailing zero.
    name.resize(copied);
    paths.push_back(
        GT::ConvertSeparators(GT::CCharacterCodeConverter::GetInstance().WideToAnsi(name), true));
  }
  return paths;
}

// A null object, or one whose GetData fails, gives an empty list; no error is reported apart from
// that.
std::vector<std::string> ReadDroppedPaths(IDataObject* data) {
  std::vector<std::string> paths;
  if (!data) return paths;
  FORMATETC format = FileListFormat();
  STGMEDIUM medium = {};
  if (FAILED(data->GetData(&format, &medium))) return paths;
  // Only a global-memory medium is read, but the medium is released in every case once GetData has
  // succeeded.
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    paths = ReadDroppedPaths(static_cast<HDROP>(medium.hGlobal));
  }
  ReleaseStgMedium(&medium);
  return paths;
}

// A COM object with its own reference count, which starts at 1 for the reference the CDropTarget
// holds; RegisterDragDrop keeps references of its own, so the object can outlive Revoke until OLE
// lets go.
class CDropTarget::CRegistration : public IDropTarget {
 public:
  CRegistration(HWND window, CDocument& document, CStructSource source, bool oleStarted)
      : m_window(window),
        m_document(&document),
        m_source(std::move(source)),
        m_oleStarted(oleStarted) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
      *object = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_references); }
  // Deletes the object when the count reaches 0 and returns the count after the decrement, so
  // callers never touch freed memory through the return value.
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG references = InterlockedDecrement(&m_references);
    if (references == 0) delete this;
    return references;
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    FORMATETC format = FileListFormat();
    // Whether the drag is acceptable is decided once, on entry; DragOver only repeats that answer,
    // so the data object is not queried again on each move.
    m_acceptable = m_document && data && data->QueryGetData(&format) == S_OK;
    return ShowEffect(effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    return ShowEffect(effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    m_acceptable = false;
    return S_OK;
  }
  // The paths are read before the flag is cleared; the effect is copy only when at least one path
  // was read and the document is still attached.
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    const std::vector<std::string> paths = ReadDroppedPaths(data);
    m_acceptable = false;
    if (effect) *effect = paths.empty() || !m_document ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    // The document may show messages: the registration stays alive across them.
    AddRef();
    // After Revoke m_document is null, so a drop that arrives late opens nothing.
    if (m_document && !paths.empty()) OpenDroppedFiles(*m_document, paths, m_source);
    Release();
    return S_OK;
  }

  // Takes the window off OLE's list and forgets the document; the object goes with its last
  // reference.
  void Revoke() {
    // Revoking first stops new drag calls; clearing the document then makes any call that is
    // already running do nothing.
    RevokeDragDrop(m_window);
    m_document = nullptr;
    if (m_oleStarted) OleUninitialize();
    m_oleStarted = false;
    // Drops the reference taken at construction; the object is deleted here unless OLE still holds
    // one.
    Release();
  }

 private:
  // Private, so the object can only be deleted by Release when its last reference goes.
  virtual ~CRegistration() = default;

  // Copy only when the drag is acceptable and the source offers copy; for example, a source
  // offering move alone gets DROPEFFECT_NONE.
  HRESULT ShowEffect(DWORD* effect) {
    if (effect)
      *effect = m_acceptable && (*effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }

  LONG m_references = 1;
  HWND m_window;
  CDocument* m_document;
  CStructSource m_source;
  bool m_oleStarted;
  bool m_acceptable = false;
};

// Revokes any earlier registration first, so at most one window takes drops for this target at a
// time.
bool CDropTarget::Register(GT::WindowHandle window, CDocument& document, CStructSource source) {
  Revoke();
  if (!window || !IsWindow(window)) return false;
  // A thread whose COM runs in the multithreaded apartment cannot take drops.
  const bool oleStarted = SUCCEEDED(OleInitialize(nullptr));
  auto* registration = new CRegistration(window, document, std::move(source), oleStarted);
  // On failure OLE is shut down again if it was started here, and Release drops the only
  // reference, which deletes the object.
  if (FAILED(RegisterDragDrop(window, registration))) {
    if (oleStarted) OleUninitialize();
    registration->Release();
    return false;
  }
  m_registration = registration;
  return true;
}

void CDropTarget::Revoke() {
  if (!m_registration) return;
  // The member is cleared before the registration is revoked, so a nested call to Revoke finds
  // nothing to do.
  CRegistration* registration = m_registration;
  m_registration = nullptr;
  registration->Revoke();
}

IDropTarget* GetOleDropTarget(const CDropTarget& target) { return target.GetRegistration(); }
