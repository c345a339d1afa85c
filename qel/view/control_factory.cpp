// The control factory: the installed one, else the framework's kinds. It lives apart from the
// control base because the kind lists make controls and so include the base.
#include <string>

#include "qel/view/control.h"
#include "qel/view/control_kinds.h"

namespace {

CQelControlFactory* g_installedFactory = nullptr;

}  // namespace

std::unique_ptr<CQelControl> CQelControlFactory::CreateFromTable(const Kind* table, size_t count,
                                                                 const std::string& kind) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].name() == kind) return table[i].make();
  return nullptr;
}

std::unique_ptr<CQelControl> CQelControlFactory::CreateControl(const std::string& kind) {
  for (auto kinds : {QelDragControlKinds(), QelValueControlKinds(), QelMoreControlKinds()})
    if (auto control = CreateFromTable(kinds.data(), kinds.size(), kind)) return control;
  return nullptr;
}

CQelControlFactory& CQelControlFactory::GetInstance() {
  static CQelControlFactory framework;
  return g_installedFactory ? *g_installedFactory : framework;
}

void CQelControlFactory::SetInstance(CQelControlFactory* factory) { g_installedFactory = factory; }
