/*
 * Windows shell helpers over ANSI paths: file operations through SHFileOperationA, opening with
 * ShellExecuteA, shortcut creation, display-name parsing, and CItemIdList, which pairs an item id
 * list with its parent folder so a folder's children can be enumerated. An item comes from
 * FromPath, which parses against the desktop, or from Next during an enumeration. BeginEnumeration
 * binds the item's own folder and creates the enumerator, Next yields one child per call, and
 * EndEnumeration or the destructor releases them. Each child holds a parent-folder reference and
 * CoTaskMemAlloc copies of its relative and absolute ids, all freed by its destructor; ListFolder
 * drives this sequence.
 */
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

// These pair with CoTaskMemAlloc and CoTaskMemFree, the allocator whose blocks this file frees for
// item ids and shell strings.
void* ShellAlloc(size_t size) { return CoTaskMemAlloc(size); }
void ShellFree(void* p) { CoTaskMemFree(p); }

// True for a drive-rooted path such as "C:\dir" (letter, colon, backslash) or a "\\" UNC prefix;
// "C:dir", "\dir" and forward-slash forms give false.
bool IsAbsoluteNative(const std::string& nativePath) {
  if (nativePath.size() >= 3 && std::isalpha(static_cast<unsigned char>(nativePath[0])) &&
      nativePath[1] == ':' && nativePath[2] == '\\')
    return true;
  return nativePath.size() >= 2 && nativePath[0] == '\\' && nativePath[1] == '\\';
}

}  // namespace detail

namespace {

// Converts through the shared converter, then cuts the result to limit wide characters; callers
// pass MAX_PATH - 1 to leave room for a terminator.
std::wstring AnsiToWideLimited(const std::string& text, size_t limit) {
  std::wstring wide = CCharacterCodeConverter::GetInstance().AnsiToWide(text);
  if (wide.size() > limit) wide.resize(limit);
  return wide;
}

std::string PathOfId(LPCITEMIDLIST id) {
  char buffer[MAX_PATH] = {};
  // Empty when the id has no file-system path, as for a virtual shell item; callers treat an empty
  // path as none.
  return SHGetPathFromIDListA(id, buffer) ? std::string(buffer) : std::string();
}

// A copy of the first entry of an id, with its terminator.
LPITEMIDLIST CopyFirstEntry(LPCITEMIDLIST id) {
  // cb counts the entry's own bytes, including the size field itself.
  const USHORT count = id->mkid.cb;
  auto* copy = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(count + 2u));
  if (!copy) return nullptr;
  std::memcpy(copy, id, count);
  // These two zero bytes are the cb of 0 that ends the list.
  std::memset(reinterpret_cast<char*>(copy) + count, 0, 2);
  return copy;
}

}  // namespace

// Runs one SHFileOperationA with the stored owner, sources, targets, flags and progress title. The
// result is true only when the call returns 0, and m_anyAborted records a user abort either way.
bool CFileOperation::Execute(uint32_t operation) {
  m_operation = operation;
  const std::string from = MakeNameList(m_sources);
  const std::string to = MakeNameList(m_targets);
  SHFILEOPSTRUCTA record = {};
  record.hwnd = m_owner;
  record.wFunc = m_operation;
  // from and to must outlive the call, because the record only points into them.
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
  // ShellExecute reports success as a value above 32; smaller values are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

// False on a null folder, a failed call or an unknown STRRET kind, and in those cases name keeps
// its old value.
bool GetDisplayName(IShellFolder* folder, LPCITEMIDLIST itemId, std::string& name) {
  STRRET answer = {};
  if (!folder || FAILED(folder->GetDisplayNameOf(itemId, SHGDN_NORMAL, &answer))) return false;
  switch (answer.uType) {
    case STRRET_WSTR:
      name =
          CCharacterCodeConverter::GetInstance().WideToAnsi(answer.pOleStr ? answer.pOleStr : L"");
      // Cuts the text at its first null byte, if the conversion kept any.
      name = name.c_str();
      // The shell allocated pOleStr for the caller, so it is freed here.
      CoTaskMemFree(answer.pOleStr);
      return true;
    // The text lies inside the id itself, uOffset bytes from its start.
    case STRRET_OFFSET: name = reinterpret_cast<const char*>(itemId) + answer.uOffset; return true;
    case STRRET_CSTR: name = answer.cStr; return true;
    default: return false;
  }
}

CItemIdList::~CItemIdList() {
  // The enumeration's own folder reference is released before the parent folder and both id
  // copies.
  EndEnumeration();
  if (m_parentFolder) m_parentFolder->Release();
  CoTaskMemFree(m_relativeId);
  CoTaskMemFree(m_absoluteId);
}

// The parsed id is relative to the desktop, so it serves as the relative id and, copied, as the
// absolute id. The item takes over the desktop reference as its parent. The result is null if the
// desktop or the parse fails, and the desktop is released in that case.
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
  item->m_parentFolder = desktop;  // the reference from SHGetDesktopFolder
  item->m_relativeId = id;
  const int size = GetItemIdSize(id);
  item->m_absoluteId = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(static_cast<size_t>(size)));
  // An allocation failure leaves m_absoluteId null, and m_path then stays empty.
  if (item->m_absoluteId) std::memcpy(item->m_absoluteId, id, static_cast<size_t>(size));
  GetDisplayName(desktop, id, item->m_displayName);
  if (item->m_absoluteId) item->m_path = PathOfId(item->m_absoluteId);
  return item;
}

bool CItemIdList::BeginEnumeration(HWND owner) {
  // Any earlier enumeration is released first, so calling this twice leaks nothing.
  EndEnumeration();
  bool ok = SUCCEEDED(SHGetMalloc(&m_allocator));
  if (ok) {
    // A child binds to its own folder through its parent; an item without a parent enumerates the
    // desktop itself.
    if (m_parentFolder)
      ok = SUCCEEDED(m_parentFolder->BindToObject(m_relativeId, nullptr, IID_IShellFolder,
                                                  reinterpret_cast<void**>(&m_ownFolder)));
    else
      ok = SUCCEEDED(SHGetDesktopFolder(&m_ownFolder));
  }
  if (ok)
    ok = m_ownFolder->EnumObjects(owner, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &m_enumerator) ==
             S_OK &&
         m_enumerator;
  // Releases whatever the steps before the failure acquired, leaving all three pointers null.
  if (!ok) EndEnumeration();
  return ok;
}

// Returns 1 for each item the enumerator yields, and 0 at the end or when no enumeration is
// active. A child is made only if the item has every required bit, no excluded bit, and a display
// name. A 1 with a null child therefore means the item was skipped, not that the enumeration
// ended.
int CItemIdList::Next(ULONG mask, ULONG* attributes, CItemIdList** child, ULONG required,
                      ULONG excluded) {
  if (child) *child = nullptr;
  if (!m_enumerator) return 0;
  LPITEMIDLIST id = nullptr;
  if (m_enumerator->Next(1, &id, nullptr) != S_OK || !id) return 0;
  // found is both request and answer: the required and excluded bits are asked for so they can be
  // tested. For example, with required set to SFGAO_FOLDER, a file's answer lacks that bit and no
  // child is made.
  ULONG found = mask | required | excluded;
  LPCITEMIDLIST ids[1] = {id};
  std::string name;
  if (SUCCEEDED(m_ownFolder->GetAttributesOf(1, ids, &found)) && (found & required) == required &&
      (found & excluded) == 0 && GetDisplayName(m_ownFolder, id, name)) {
    CItemIdList* item = new CItemIdList();
    item->m_parentFolder = m_ownFolder;
    m_ownFolder->AddRef();
    // The enumerator's id is relative to this folder. Its first entry is copied and joined by
    // ConcatItemIds to this item's absolute id.
    item->m_relativeId = CopyFirstEntry(id);
    item->m_absoluteId = static_cast<LPITEMIDLIST>(ConcatItemIds(m_absoluteId, item->m_relativeId));
    item->m_displayName = name;
    if (item->m_absoluteId) item->m_path = PathOfId(item->m_absoluteId);
    if (child)
      *child = item;
    else
      delete item;
  }
  if (attributes) *attributes = found;
  // The enumerator allocated this id for the caller, so it is freed here once copied.
  CoTaskMemFree(id);
  return 1;
}

void CItemIdList::EndEnumeration() {
  // Each pointer is nulled after release, so repeated calls, including the destructor's, are
  // harmless.
  if (m_enumerator) m_enumerator->Release();
  if (m_ownFolder) m_ownFolder->Release();
  if (m_allocator) m_allocator->Release();
  m_enumerator = nullptr;
  m_ownFolder = nullptr;
  m_allocator = nullptr;
}

// Orders the relative ids within this item's parent folder. CompareIDs carries the signed result
// in the HRESULT code, hence the cast to short. A missing parent or a failed call reads as equal.
int CItemIdList::Compare(const CItemIdList& other) const {
  if (!m_parentFolder) return 0;
  const HRESULT result = m_parentFolder->CompareIDs(0, m_relativeId, other.m_relativeId);
  if (FAILED(result)) return 0;
  return static_cast<short>(HRESULT_CODE(result));
}

// Returns false only when the folder path cannot be parsed; if enumeration fails, the result is
// still true and both lists are untouched. Results are appended, items without a file-system path
// are skipped, and an item whose attributes cannot be read counts as a folder.
bool ListFolder(const std::string& folderPath, std::vector<std::string>& folders,
                std::vector<std::string>& files) {
  CItemIdList* item = CItemIdList::FromPath(ToNativePath(folderPath), nullptr);
  if (!item) return false;
  if (item->BeginEnumeration(nullptr)) {
    CItemIdList* child = nullptr;
    ULONG attributes = 0;
    while (item->Next(SFGAO_FILESYSTEM, &attributes, &child, 0, 0) != 0) {
      // Next returns 1 with a null child for items it skipped, so the loop goes on past them.
      if (!child) continue;
      const std::string path = FromNativePath(child->m_path);
      if (!path.empty()) {
        const DWORD a = GetFileAttributesA(child->m_path.c_str());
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

// Saves a shell link to targetPath as shortcutPath plus ".lnk", with the shortcut path also used
// as the description. True only if the save succeeds; the results of SetPath and SetDescription
// are not checked.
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

// Resolves a shell display name to its file-system path through the desktop folder. The input
// comes back unchanged if parsing fails or the item has no path.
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
