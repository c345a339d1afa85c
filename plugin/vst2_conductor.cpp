#include "plugin/vst2_conductor.h"

#include "plugin/vst2_processor.h"
#include "qel/model/value.h"

bool CVst2Conductor::Attach(CQelSystemObject* instance) {
  for (auto& open : gestureOpen) open = false;
  return AConductor::Attach(instance);
}

bool CVst2Conductor::IsGestureOpen(int32_t hostIndex) const {
  return hostIndex >= 0 && hostIndex < kMaxHostParameters && gestureOpen[hostIndex];
}

void CVst2Conductor::OnHostParameter(int32_t id, float value) {
  const int entry = CCcAssignTable::FindById(id);
  if (entry >= 0 && IsGestureOpen(table.GetHostIndex(entry))) return;
  AConductor::OnHostParameter(id, value);
}

void CVst2Conductor::OnBufferChanged(CQelValue* value, bool final) {
  AConductor::OnBufferChanged(value, final);
  const int entry = table.FindByValue(value);
  if (entry < 0) return;
  const int32_t hostIndex = table.GetHostIndex(entry);
  if (hostIndex < 0) {
    QueueIntegerParameter(table.GetId(entry), value->GetNumber(), 0);
    return;
  }
  const bool tracked = hostIndex < kMaxHostParameters;
  if (tracked && !gestureOpen[hostIndex]) {
    processor.BeginEdit(hostIndex);
    gestureOpen[hostIndex] = true;
  }
  // The processor's own setParameter queues the value for the engine; its echo for the model
  // is dropped because the gesture is open.
  processor.SetParameterAutomated(hostIndex, table.GetNormalized(entry));
  if (final && tracked) {
    processor.EndEdit(hostIndex);
    gestureOpen[hostIndex] = false;
  }
}
