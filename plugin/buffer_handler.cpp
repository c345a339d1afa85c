#include "plugin/buffer_handler.h"

#include <algorithm>
#include <cstring>

#include "plugin/services/buffer_accessor.h"
#include "plugin/conductor.h"
#include "plugin/conductor_map.h"
#include "qel/model/buffer_object.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"

namespace {

bool Contains(const std::vector<CQelBuffer*>& values, const CQelValue* value) {
  return value && std::find(values.begin(), values.end(), value) != values.end();
}

// The getter of the named value of another instance.
using AccessorGetter = CQelValue* (CBufferAccessor::*)() const;

// Writes a number straight into the value of every other instance, past their handlers, so
// that it is neither forwarded to their conductors nor broadcast again.
void WriteOtherInstances(const AConductor* self, AccessorGetter getter, int32_t number) {
  for (const auto& [instance, conductor] : CConductorMap::GetInstance().GetCopy()) {
    if (!conductor || conductor == self || !instance || !instance->bufferObject) continue;
    CQelBufferObject& buffers = *instance->bufferObject;
    const CBufferAccessorA* accessor = GetApplicationAccessor(&buffers);
    CQelValue* value = accessor ? (accessor->*getter)() : nullptr;
    if (!value) continue;
    value->SetNumber(number);
    buffers.MarkChanged(value);
    buffers.UpdateViews();
    buffers.FlushChanges();
  }
}

}  // namespace

CQelBufferObject* CBufferHandler::GetBufferObject() const {
  CQelSystemObject* instance = m_conductor ? m_conductor->Instance() : nullptr;
  return instance ? instance->bufferObject : nullptr;
}

void CBufferHandler::UpdateMirror(CQelBufferObject& buffers, const std::vector<CQelBuffer*>& values,
                                  CQelValue* source, CQelValue* mirror) {
  if (!mirror || !Contains(values, source)) return;
  // The mirror holds the source / 255 as the bit pattern of a single-precision float.
  const float scale = 0.003921569f;
  const float x = static_cast<float>(source->GetNumber()) * scale;
  int32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  mirror->SetNumber(bits);
  buffers.MarkChanged(mirror);
}

void CBufferHandler::BroadcastSetupExclusive() {
  WriteOtherInstances(m_conductor, &CBufferAccessor::GetSetup, 0);
}

void CBufferHandler::BroadcastPatchManagerChange() {
  WriteOtherInstances(m_conductor, &CBufferAccessor::GetPatchManagerValue, 1);
}

void CBufferHandler::RunBroadcasts() {
  if (m_setupPending.exchange(false)) BroadcastSetupExclusive();
  if (m_patchManagerPending.exchange(false)) BroadcastPatchManagerChange();
}

bool CBufferHandler::OnBuffersChanged(const std::vector<CQelBuffer*>& values, bool final) {
  // The edit's own list: the edits made below are announced with lists of their own.
  const std::vector<CQelBuffer*>& changed = values;
  CQelBufferObject* buffers = GetBufferObject();
  const CBufferAccessorA* accessor = GetApplicationAccessor(buffers);
  if (buffers && accessor) {
    UpdateMirror(*buffers, changed, accessor->GetLfoRate(), accessor->GetLfoRateHigh());
    UpdateMirror(*buffers, changed, accessor->GetVcfCutoff(), accessor->GetVcfCutoffHigh());

    CQelValue* keyHold = accessor->GetKeyHold();
    CQelValue* notes = accessor->GetNoteValue();
    if (Contains(changed, keyHold) && keyHold->GetNumber() == 0 && notes) {
      // Released whether forwarding is on or not: the keys must not hang.
      notes->SetCustomData(nullptr);
      buffers->MarkChanged(notes);
      m_conductor->OnBufferChanged(notes, true);
    }

    CQelValue* setup = accessor->GetSetup();
    if (Contains(changed, setup) && setup->GetNumber() != 0) m_setupPending = true;
    if (Contains(changed, accessor->GetPatchManagerValue())) m_patchManagerPending = true;
  }
  if (m_enabled && m_conductor) {
    for (CQelBuffer* buffer : changed)
      if (auto* value = dynamic_cast<CQelValue*>(buffer))
        m_conductor->OnBufferChanged(value, final);
  }
  return true;
}
