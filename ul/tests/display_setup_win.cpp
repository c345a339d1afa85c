// Prepares wine's display for the GUI tests. The test display has no window manager, and wine
// waits up to two seconds for one to map or withdraw each window it would leave to it; windows
// left unmanaged are shown and hidden at once. The display driver reads the setting when a
// program starts, so this runs as its own program before the GUI tests. Outside wine it does
// nothing.
#include <windows.h>

#include <cstdio>

int main() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return 0;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot open the display driver's settings\n");
    return 1;
  }
  const LONG status =
      RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 0 : 1;
}
