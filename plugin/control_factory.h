#pragma once
// The application's control factory: the kinds of its own controls first, then the framework's
// table. It has no kinds of its own yet, so every kind comes from the framework.
//
// Threads: the user-interface thread only.
#include "qel/view/control.h"

class CControlFactory : public CQelControlFactory {
 public:
  static CControlFactory& GetInstance();

 private:
  CControlFactory() = default;
};
