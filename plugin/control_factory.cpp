/*
 * Gives every caller the same factory, built at the first call.
 */
#include "plugin/control_factory.h"

CControlFactory& CControlFactory::GetInstance() {
  static CControlFactory factory;
  return factory;
}
