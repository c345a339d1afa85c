#pragma once
#include <cstdint>

// Opaque handles of the platform. On Windows they are the system's own handle
// types (the structs are only forward-declared here, so no system header is
// pulled into portable code); elsewhere they are plain opaque pointers.
struct HWND__;
struct HINSTANCE__;
struct HKEY__;

namespace GT {

using WindowHandle = HWND__*;
using ModuleHandle = HINSTANCE__*;
using RootKey = HKEY__*;

// HKEY_CURRENT_USER: the system defines it as a sign-extended 32-bit constant.
inline RootKey CurrentUserRootKey() {
  return reinterpret_cast<RootKey>(
      static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int32_t>(0x80000001u))));
}

}  // namespace GT
