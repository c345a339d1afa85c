#include <windows.h>

#include "toolkit/version_info.h"
#include "ul/cursor.h"

namespace UL {

void CCursor::ShowDefinition(const Definition& definition) {
  // Shared cursors belong to the system; they are never destroyed here.
  HINSTANCE instance = definition.system ? nullptr : GT::GetResourceInstance();
  HANDLE cursor = LoadImageA(instance, MAKEINTRESOURCEA(definition.resourceId), IMAGE_CURSOR, 0, 0,
                             LR_SHARED | LR_DEFAULTSIZE);
  SetCursor(static_cast<HCURSOR>(cursor));
}

}  // namespace UL
