// In-process stand-in for the system clipboard.
#include <cstring>
#include <mutex>

#include "toolkit/text_out.h"

namespace GT {
namespace {

std::mutex g_clipboardLock;
std::string g_clipboardText;

}  // namespace

std::string CClipboard::OnReadAll() {
  std::lock_guard<std::mutex> lock(g_clipboardLock);
  return g_clipboardText;
}

void CClipboard::WriteText(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_clipboardLock);
  // Plain text ends at its first zero byte, as on the system clipboard.
  g_clipboardText.assign(text.c_str(), strlen(text.c_str()));
}

}  // namespace GT
