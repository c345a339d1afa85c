#pragma once
// What the conductor needs of the host: to be told of model edits of host parameters as
// automation gestures, and of loads (a patch, a restored state) as one change of every value.
// The plug-in object answers it for its host, so the conductor never holds the plug-in object or
// knows the binary interface. Called on the UI thread.
#include <cstdint>

class IHostAutomation {
 public:
  virtual ~IHostAutomation() = default;

  // A gesture on host parameter `index` begins.
  virtual void BeginEdit(int32_t index) = 0;
  // The host records the normalized `value` of the parameter, which the instance holds already.
  virtual void Automate(int32_t index, float value) = 0;
  // The gesture on `index` ends.
  virtual void EndEdit(int32_t index) = 0;
  // Values changed without a gesture: the host reads them all again.
  virtual void UpdateDisplay() = 0;
};
