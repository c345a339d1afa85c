#pragma once
// The application's control factory: the application's own kinds first (app_controls.h and the
// patch, name and controller-assignment controls), then the framework's table. Kind names
// compare exactly, letter case included; "needleMeter" is a kind of a class that no script can
// place, so it goes to the framework like any unknown name.
//
// Threads: the user-interface thread only.
#include <memory>
#include <string>

#include "qel/view/control.h"

class CControlFactory : public CQelControlFactory {
 public:
  static CControlFactory& GetInstance();

  std::unique_ptr<CQelControl> CreateControl(const std::string& kind) override;

 private:
  CControlFactory() = default;
};
