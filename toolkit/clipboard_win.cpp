/*
 * Reads and writes plain ANSI text on the Windows clipboard, opening it on behalf of the
 * application's main window and closing it again on every path once it has been opened.
 */
#include <windows.h>

#include <cstring>

#include "toolkit/text_out.h"
#include "toolkit/version_info.h"

namespace GT {

std::string CClipboard::OnReadAll() {
  if (!OpenClipboard(CApplication::GetInstance().GetMainWindow())) return std::string();
  std::string text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      // The block may be larger than its text but never promises a terminator
      // beyond its own size.
      const SIZE_T size = GlobalSize(data);
      text.assign(p, strnlen(p, size));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void CClipboard::WriteText(const std::string& text) {
  if (!OpenClipboard(CApplication::GetInstance().GetMainWindow())) return;
  if (EmptyClipboard()) {
    // Text past the first zero byte is not copied.
    const size_t length = strlen(text.c_str());
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, length + 1)) {
      if (char* p = static_cast<char*>(GlobalLock(memory))) {
        memcpy(p, text.c_str(), length + 1);
        GlobalUnlock(memory);
        // Once set, the clipboard owns the memory, so it is freed here only when setting fails.
        if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
      } else {
        GlobalFree(memory);
      }
    }
  }
  CloseClipboard();
}

}  // namespace GT
