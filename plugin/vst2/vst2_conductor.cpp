/*
 * Turns each notifier report into one host callback carrying the instance's effect record, the
 * parameter index and, for automate, the new value in the float argument.
 */
#include "plugin/vst2/vst2_conductor.h"

void CVst2Conductor::CallHost(int32_t opcode, int32_t index, float opt) {
  // A null host drops the report silently; the value and pointer arguments are always 0 and null.
  if (m_host) m_host(&m_effect, opcode, index, 0, nullptr, opt);
}

void CVst2Conductor::BeginEdit(int32_t index) { CallHost(Vst2::HostOp::kBeginEdit, index, 0.0f); }

void CVst2Conductor::ValueChanged(int32_t index, float value) {
  CallHost(Vst2::HostOp::kAutomate, index, value);
}

void CVst2Conductor::EndEdit(int32_t index) { CallHost(Vst2::HostOp::kEndEdit, index, 0.0f); }

void CVst2Conductor::UpdateDisplay() { CallHost(Vst2::HostOp::kUpdateDisplay, 0, 0.0f); }
