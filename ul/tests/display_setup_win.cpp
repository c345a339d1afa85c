// Prepares wine's display for the GUI tests. The test display has no window manager, and wine
// waits up to two seconds for one to map or withdraw each window it would leave to it; windows
// left unmanaged are shown and hidden at once. The display driver reads the setting when a
// program starts, so this runs as its own program before the GUI tests. Outside wine it does
// nothing.
//
// It also gives wine the Tahoma that Windows has and the editor's script names: wine's own
// copy (installed beside wine by the fonts-wine package), put into the prefix's font folder,
// where wine finds it when a program starts. Without it wine draws whatever face the machine
// has in its place, with other widths and strokes.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool LeaveWindowsUnmanaged() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot open the display driver's settings\n");
    return false;
  }
  const LONG status =
      RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// A copy already in the prefix is kept; without wine's fonts there is nothing to copy.
bool InstallWinesTahoma() {
  char data[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("WINEDATADIR", data, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return true;
  std::string from = data;
  if (from.rfind("\\??\\", 0) == 0) from.erase(0, 4);
  char windows[MAX_PATH];
  const UINT windowsLength = GetWindowsDirectoryA(windows, MAX_PATH);
  if (windowsLength == 0 || windowsLength >= MAX_PATH) return false;
  const std::string fonts = std::string(windows) + "\\Fonts";
  CreateDirectoryA(fonts.c_str(), nullptr);
  for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
    const std::string source = from + "\\fonts\\" + file;
    if (GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    const std::string target = fonts + "\\" + file;
    if (!CopyFileA(source.c_str(), target.c_str(), TRUE) && GetLastError() != ERROR_FILE_EXISTS) {
      std::fprintf(stderr, "cannot copy %s into the prefix's fonts\n", source.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return 0;
  const bool unmanaged = LeaveWindowsUnmanaged();
  const bool fonts = InstallWinesTahoma();
  return unmanaged && fonts ? 0 : 1;
}
