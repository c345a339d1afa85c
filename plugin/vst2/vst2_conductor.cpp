#include "plugin/vst2/vst2_conductor.h"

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
  // A level pair is one setting: a gesture on either half holds both.
  for (int row : {entry, m_table.GetPartner(entry)})
    if (row >= 0 && IsGestureOpen(m_table.GetHostIndex(row))) return;
  AConductor::OnHostParameter(code, value);
}

void CVst2Conductor::OnBufferChanged(CQelValue* value, bool final, bool load) {
  AConductor::OnBufferChanged(value, final, load);
  const int entry = m_table.FindByValue(value);
  if (entry < 0) return;
  const int32_t hostIndex = m_table.GetHostIndex(entry);
  if (hostIndex < 0) {
    QueueIntegerParameter(m_table.GetCode(entry), value->GetNumber(), 0);
    return;
  }
  MergeModelValue(entry);
  if (load) {
    // A restore tells the host itself when the whole state is in.
    if (!IsRestoring()) m_displayChanged = true;
    return;
  }
  const bool tracked = hostIndex < kMaxHostParameters;
  if (tracked && !m_gestureOpen[hostIndex]) {
    m_automation.BeginEdit(hostIndex);
    m_gestureOpen[hostIndex] = true;
  }
  // A host echo of the open gesture's parameter is not taken into the model.
  m_automation.Automate(hostIndex, m_table.GetNormalized(entry));
  if (final && tracked) {
    m_automation.EndEdit(hostIndex);
    m_gestureOpen[hostIndex] = false;
  }
}

void CVst2Conductor::OnTimer(const GT::CTimerInfo& info) {
  AConductor::OnTimer(info);
  if (m_displayChanged.exchange(false)) m_automation.UpdateDisplay();
}
