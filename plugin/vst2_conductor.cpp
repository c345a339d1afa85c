#include "plugin/vst2_conductor.h"

#include "qel/model/value.h"

bool CVst2Conductor::Attach(CQelSystemObject* instance) {
  for (auto& open : m_gestureOpen) open = false;
  return AConductor::Attach(instance);
}

bool CVst2Conductor::IsGestureOpen(int32_t hostIndex) const {
  return hostIndex >= 0 && hostIndex < kMaxHostParameters && m_gestureOpen[hostIndex];
}

void CVst2Conductor::OnHostParameter(int32_t code, float value) {
  const int entry = CCcAssignTable::FindByCode(code);
  if (entry >= 0 && IsGestureOpen(m_table.GetHostIndex(entry))) return;
  AConductor::OnHostParameter(code, value);
}

void CVst2Conductor::OnBufferChanged(CQelValue* value, bool final) {
  AConductor::OnBufferChanged(value, final);
  const int entry = m_table.FindByValue(value);
  if (entry < 0) return;
  const int32_t hostIndex = m_table.GetHostIndex(entry);
  if (hostIndex < 0) {
    QueueIntegerParameter(m_table.GetCode(entry), value->GetNumber(), 0);
    return;
  }
  const bool tracked = hostIndex < kMaxHostParameters;
  if (tracked && !m_gestureOpen[hostIndex]) {
    m_automation.BeginEdit(hostIndex);
    m_gestureOpen[hostIndex] = true;
  }
  // The host's side sets the parameter back through the conductor's host entry, which queues
  // the value for the engine; its echo for the model is dropped because the gesture is open.
  m_automation.SetParameterAutomated(hostIndex, m_table.GetNormalized(entry));
  if (final && tracked) {
    m_automation.EndEdit(hostIndex);
    m_gestureOpen[hostIndex] = false;
  }
}
