#pragma once
// The conductor as the VST 2.4 plug-in object embeds it: model edits of host parameters go to
// the host as automation gestures (begin, automate, end); a load (a patch, a block of one) is no
// gesture and tells the host once, at the next UI step, that its values changed.
#include <array>
#include <atomic>

#include "instance/conductor.h"
#include "instance/host_automation.h"

class CVst2Conductor : public AConductor {
 public:
  // Host parameters whose gestures are tracked; the table has fewer.
  static constexpr int32_t kMaxHostParameters = 128;

  // `host` is told of the gestures; it outlives the conductor.
  explicit CVst2Conductor(IHostAutomation& host, EngineFactory factory = nullptr)
      : AConductor(std::move(factory)), m_automation(host) {}

  bool Attach(CQelSystemObject* instance) override;
  // While the model holds a gesture of this parameter (or of its level pair's other half) open,
  // the host's echo of it is not taken into the model. Any thread.
  void OnHostParameter(int32_t code, float value) override;
  void OnBufferChanged(CQelValue* value, bool final, bool load) override;
  void OnTimer(const GT::CTimerInfo& info) override;

  bool IsGestureOpen(int32_t hostIndex) const;

 protected:
  IHostAutomation& m_automation;
  // One flag per host parameter, so that one parameter's end never closes another's gesture.
  // Set on the UI thread, read on whichever thread the host sets parameters from.
  std::array<std::atomic<bool>, kMaxHostParameters> m_gestureOpen{};
  // A load changed host parameters since the last UI step.
  std::atomic<bool> m_displayChanged{false};
};
