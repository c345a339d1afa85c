#pragma once
// What the instance core tells its host: edits of host parameters made inside the instance (the
// editor, MIDI learn, a functor) as gestures, and loads (a patch, a restored state) as one change
// of every value. A format adapter answers it for its host, so the core never holds the plug-in
// object or knows a binary interface.
//
// One way only: the core has already taken the edit (model and engine) when it tells the host,
// and an implementation never calls back into the core from these calls. What a host sends back
// on its own arrives later through the adapter like any other host change. UI thread.
#include <cstdint>

class IHostNotifier {
 public:
  virtual ~IHostNotifier() = default;

  // A gesture on host parameter `index` begins.
  virtual void BeginEdit(int32_t index) = 0;
  // The host records the normalized `value` of the parameter, which the instance holds already.
  virtual void ValueChanged(int32_t index, float value) = 0;
  // The gesture on `index` ends.
  virtual void EndEdit(int32_t index) = 0;
  // Values changed without a gesture: the host reads them all again.
  virtual void UpdateDisplay() = 0;
};
