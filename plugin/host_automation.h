#pragma once
// What the conductor needs of the host: to be told of model edits of host parameters as
// automation gestures. The plug-in object answers it for its host, so the conductor never holds
// the plug-in object or knows the binary interface. Called on the UI thread.
#include <cstdint>

class IHostAutomation {
 public:
  virtual ~IHostAutomation() = default;

  // A gesture on host parameter `index` begins.
  virtual void BeginEdit(int32_t index) = 0;
  // The parameter takes the normalized `value` as though the host had set it (back through the
  // conductor's host entry), then the host records it.
  virtual void SetParameterAutomated(int32_t index, float value) = 0;
  // The gesture on `index` ends.
  virtual void EndEdit(int32_t index) = 0;
};
