// The one clipboard object of the process; its reading and writing are the platform's.
#include "toolkit/text_out.h"

namespace GT {

CClipboard& CClipboard::Instance() {
  static CClipboard instance;
  return instance;
}

ITextIn& CClipboard::GetTextIn() { return Instance(); }
ATextOut& CClipboard::GetTextOut() { return Instance(); }

}  // namespace GT
