/*
 * GetDeviceFactory returns the installed factory if one is set, otherwise a function-local system
 * factory created on first use.
 */
#include "midi/device_factory.h"

namespace ML {
namespace {

IDeviceFactory*& InstalledFactory() {
  static IDeviceFactory* installed = nullptr;
  return installed;
}

}  // namespace

IDeviceFactory& GetDeviceFactory() {
  static CDeviceFactory system;
  IDeviceFactory* installed = InstalledFactory();
  return installed ? *installed : system;
}

void SetDeviceFactory(IDeviceFactory* factory) { InstalledFactory() = factory; }

}  // namespace ML
