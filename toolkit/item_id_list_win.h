#pragma once
// The shell namespace walk behind ListFolder; Windows only.
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace GT {

// One item of the shell namespace with what is needed to walk its children.
class CItemIdList {
 public:
  virtual ~CItemIdList();

  static CItemIdList* FromPath(const std::string& nativePath, HWND owner);
  static CItemIdList* Create() { return new CItemIdList(); }

  bool BeginEnumeration(HWND owner);
  // 1 while children remain (the child may still be null when it was
  // filtered out), 0 at the end.
  int Next(ULONG mask, ULONG* attributes, CItemIdList** child, ULONG required, ULONG excluded);
  void EndEnumeration();
  int Compare(const CItemIdList& other) const;
  std::string GetName() const { return m_path.empty() ? m_displayName : m_path; }

  IMalloc* m_allocator = nullptr;
  IShellFolder* m_parentFolder = nullptr;
  IShellFolder* m_ownFolder = nullptr;
  IEnumIDList* m_enumerator = nullptr;
  LPITEMIDLIST m_relativeId = nullptr;
  LPITEMIDLIST m_absoluteId = nullptr;
  std::string m_displayName;
  std::string m_path;

 private:
  CItemIdList() = default;
};

bool GetDisplayName(IShellFolder* folder, LPCITEMIDLIST itemId, std::string& name);

}  // namespace GT
