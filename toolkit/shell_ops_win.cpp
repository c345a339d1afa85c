#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "toolkit/item_id_list_win.h"
#include "toolkit/code_convert.h"
#include "toolkit/paths.h"
#include "toolkit/paths_platform.h"
#include "toolkit/shell_ops.h"
#include "toolkit/version_info.h"

namespace GT {
namespace detail {

void* ShellAlloc(size_t size) { return CoTaskMemAlloc(size); }
void ShellFree(void* p) { CoTaskMemFree(p); }

bool IsAbsoluteNative(const std::string& nativePath) {
  if (nativePath.size() >= 3 && std::isalpha(static_cast<unsigned char>(nativePath[0])) &&
      nativePath[1] == ':' && nativePath[2] == '\\')
    return true;
  return nativePath.size() >= 2 && nativePath[0] == '\\' && nativePath[1] == '\\';
}

}  // namespace detail

namespace {

std::wstring AnsiToWideLimited(const std::string& text, size_t limit) {
  std::wstring wide = CCharacterCodeConverter::GetInstance().AnsiToWide(text);
  if (wide.size() > limit) wide.resize(limit);
  return wide;
}

std::string PathOfId(LPCITEMIDLIST id) {
  char buffer[MAX_PATH] = {};
  return SHGetPathFromIDListA(id, buffer) ? std::string(buffer) : std::string();
}

// A copy of the first entry of an id, with its terminator.
LPITEMIDLIST CopyFirstEntry(LPCITEMIDLIST id) {
  const USHORT count = id->mkid.cb;
  auto* copy = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(count + 2u));
  if (!copy) return nullptr;
  std::memcpy(copy, id, count);
  std::memset(reinterpret_cast<char*>(copy) + count, 0, 2);
  return copy;
}

}  // namespace

bool CFileOperation::Execute(uint32_t operation) {
  m_operation = operation;
  const std::string from = MakeNameList(m_sources);
  const std::string to = MakeNameList(m_targets);
  SHFILEOPSTRUCTA record = {};
  record.hwnd = m_owner;
  record.wFunc = m_operation;
  record.pFrom = from.c_str();
  record.pTo = m_targets.empty() ? nullptr : to.c_str();
  record.fFlags = m_flags;
  record.lpszProgressTitle = m_progressTitle.c_str();
  const int result = SHFileOperationA(&record);
  m_anyAborted = record.fAnyOperationsAborted != FALSE;
  return result == 0;
}

bool ShellOpen(const std::string& path) {
  const HINSTANCE result = ShellExecuteA(CApplication::GetInstance().GetMainWindow(), "open",
                                         ToNativePath(path).c_str(), "", "", SW_SHOW);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

bool GetDisplayName(IShellFolder* folder, LPCITEMIDLIST itemId, std::string& name) {
  STRRET answer = {};
  if (!folder || FAILED(folder->GetDisplayNameOf(itemId, SHGDN_NORMAL, &answer))) return false;
  switch (answer.uType) {
    case STRRET_WSTR:
      name =
          CCharacterCodeConverter::GetInstance().WideToAnsi(answer.pOleStr ? answer.pOleStr : L"");
      name = name.c_str();
      CoTaskMemFree(answer.pOleStr);
      return true;
    case STRRET_OFFSET: name = reinterpret_cast<const char*>(itemId) + answer.uOffset; return true;
    case STRRET_CSTR: name = answer.cStr; return true;
    default: return false;
  }
}

CItemIdList::~CItemIdList() {
  EndEnumeration();
  if (parentFolder) parentFolder->Release();
  CoTaskMemFree(relativeId);
  CoTaskMemFree(absoluteId);
}

CItemIdList* CItemIdList::FromPath(const std::string& nativePath, HWND owner) {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop))) return nullptr;
  std::wstring wide = AnsiToWideLimited(GetFullPath(nativePath, false), MAX_PATH - 1);
  LPITEMIDLIST id = nullptr;
  if (FAILED(desktop->ParseDisplayName(owner, nullptr, wide.data(), nullptr, &id, nullptr)) ||
      !id) {
    desktop->Release();
    return nullptr;
  }
  CItemIdList* item = new CItemIdList();
  item->parentFolder = desktop;  // the reference from SHGetDesktopFolder
  item->relativeId = id;
  const int size = GetItemIdSize(id);
  item->absoluteId = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(static_cast<size_t>(size)));
  if (item->absoluteId) std::memcpy(item->absoluteId, id, static_cast<size_t>(size));
  GetDisplayName(desktop, id, item->displayName);
  if (item->absoluteId) item->path = PathOfId(item->absoluteId);
  return item;
}

bool CItemIdList::BeginEnumeration(HWND owner) {
  EndEnumeration();
  bool ok = SUCCEEDED(SHGetMalloc(&allocator));
  if (ok) {
    if (parentFolder)
      ok = SUCCEEDED(parentFolder->BindToObject(relativeId, nullptr, IID_IShellFolder,
                                                reinterpret_cast<void**>(&ownFolder)));
    else
      ok = SUCCEEDED(SHGetDesktopFolder(&ownFolder));
  }
  if (ok)
    ok = ownFolder->EnumObjects(owner, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &enumerator) == S_OK &&
         enumerator;
  if (!ok) EndEnumeration();
  return ok;
}

int CItemIdList::Next(ULONG mask, ULONG* attributes, CItemIdList** child, ULONG required,
                      ULONG excluded) {
  if (child) *child = nullptr;
  if (!enumerator) return 0;
  LPITEMIDLIST id = nullptr;
  if (enumerator->Next(1, &id, nullptr) != S_OK || !id) return 0;
  ULONG found = mask | required | excluded;
  LPCITEMIDLIST ids[1] = {id};
  std::string name;
  if (SUCCEEDED(ownFolder->GetAttributesOf(1, ids, &found)) && (found & required) == required &&
      (found & excluded) == 0 && GetDisplayName(ownFolder, id, name)) {
    CItemIdList* item = new CItemIdList();
    item->parentFolder = ownFolder;
    ownFolder->AddRef();
    item->relativeId = CopyFirstEntry(id);
    item->absoluteId = static_cast<LPITEMIDLIST>(ConcatItemIds(absoluteId, item->relativeId));
    item->displayName = name;
    if (item->absoluteId) item->path = PathOfId(item->absoluteId);
    if (child)
      *child = item;
    else
      delete item;
  }
  if (attributes) *attributes = found;
  CoTaskMemFree(id);
  return 1;
}

void CItemIdList::EndEnumeration() {
  if (enumerator) enumerator->Release();
  if (ownFolder) ownFolder->Release();
  if (allocator) allocator->Release();
  enumerator = nullptr;
  ownFolder = nullptr;
  allocator = nullptr;
}

int CItemIdList::Compare(const CItemIdList& other) const {
  if (!parentFolder) return 0;
  const HRESULT result = parentFolder->CompareIDs(0, relativeId, other.relativeId);
  if (FAILED(result)) return 0;
  return static_cast<short>(HRESULT_CODE(result));
}

bool ListFolder(const std::string& folderPath, std::vector<std::string>& folders,
                std::vector<std::string>& files) {
  CItemIdList* item = CItemIdList::FromPath(ToNativePath(folderPath), nullptr);
  if (!item) return false;
  if (item->BeginEnumeration(nullptr)) {
    CItemIdList* child = nullptr;
    ULONG attributes = 0;
    while (item->Next(SFGAO_FILESYSTEM, &attributes, &child, 0, 0) != 0) {
      if (!child) continue;
      const std::string path = FromNativePath(child->path);
      if (!path.empty()) {
        const DWORD a = GetFileAttributesA(child->path.c_str());
        if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY))
          folders.push_back(path);
        else
          files.push_back(path);
      }
      delete child;
    }
    item->EndEnumeration();
  }
  delete item;
  return true;
}

bool CreateShortcut(const std::string& targetPath, const std::string& shortcutPath) {
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_ALL, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return false;
  link->SetPath(targetPath.c_str());
  link->SetDescription(shortcutPath.c_str());
  IPersistFile* file = nullptr;
  bool ok = false;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    const std::wstring name = AnsiToWideLimited(shortcutPath + ".lnk", MAX_PATH - 1);
    ok = SUCCEEDED(file->Save(name.c_str(), TRUE));
    file->Release();
  }
  link->Release();
  return ok;
}

std::string ParseShellPath(const std::string& name) {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop))) return name;
  std::wstring wide = AnsiToWideLimited(name, 519);
  LPITEMIDLIST id = nullptr;
  std::string result = name;
  if (SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &id, nullptr)) &&
      id) {
    char buffer[MAX_PATH] = {};
    if (SHGetPathFromIDListA(id, buffer)) result = buffer;
    CoTaskMemFree(id);
  }
  desktop->Release();
  return result;
}

}  // namespace GT
