// Without a window system nothing is dropped.
#include "app/standalone/drop_target.h"

class CDropTarget::CRegistration {};

bool CDropTarget::Register(GT::WindowHandle, CDocument&, CStructSource) {
  Revoke();
  return false;
}

void CDropTarget::Revoke() {
  delete m_registration;
  m_registration = nullptr;
}
