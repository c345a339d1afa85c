#include "instance/buffer_handler.h"

#include <algorithm>
#include <cstring>

#include "instance/cc_assign_table.h"
#include "services/buffer_accessor.h"
#include "instance/conductor_map.h"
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
// that it is neither forwarded to their conductors nor broadcast again. `self` is the writer's
// own instance, which the map holds with the writer's conductor.
void WriteOtherInstances(const CQelSystemObject* self, AccessorGetter getter, int32_t number) {
  for (const auto& [instance, conductor] : CConductorMap::GetInstance().GetCopy()) {
    if (!conductor || instance == self || !instance || !instance->bufferObject) continue;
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

void KeepPairInStep(CQelBufferObject& buffers, const std::vector<CQelBuffer*>& values,
                    CQelValue* source, CQelValue* level) {
  if (!source || !level) return;
  const bool sourceChanged = Contains(values, source), levelChanged = Contains(values, level);
  if (!sourceChanged && !levelChanged) return;
  const int32_t number = source->GetNumber(), bits = level->GetNumber();
  if (CCcAssignTable::SourceOfLevel(bits) == number) return;  // they agree: the finer level stays
  // An edit of the level alone moves the source to it. Otherwise the level follows the source:
  // a source edit, or the level arriving with its block in a patch load, where the patch's own
  // source is what the patch means (a patch from the unit carries no level of its own).
  if (levelChanged && !sourceChanged && values.size() == 1) {
    source->SetNumber(CCcAssignTable::SourceOfLevel(bits));
    buffers.MarkChanged(source);
  } else {
    level->SetNumber(CCcAssignTable::LevelOfSource(number));
    buffers.MarkChanged(level);
  }
}

}  // namespace

void CBufferHandler::KeepPairsInStep(CQelBufferObject& buffers,
                                     const std::vector<CQelBuffer*>& values) {
  if (const CBufferAccessorA* accessor = GetApplicationAccessor(&buffers)) {
    KeepPairInStep(buffers, values, accessor->GetLfoRate(), accessor->GetLfoRateHigh());
    KeepPairInStep(buffers, values, accessor->GetVcfCutoff(), accessor->GetVcfCutoffHigh());
  }
}

CQelBufferObject* CBufferHandler::GetBufferObject() const {
  CQelSystemObject* instance = m_conductor ? m_conductor->Instance() : nullptr;
  return instance ? instance->bufferObject : nullptr;
}

void CBufferHandler::BroadcastSetupExclusive() {
  WriteOtherInstances(m_conductor ? m_conductor->Instance() : nullptr, &CBufferAccessor::GetSetup,
                      0);
}

void CBufferHandler::BroadcastPatchManagerChange() {
  WriteOtherInstances(m_conductor ? m_conductor->Instance() : nullptr,
                      &CBufferAccessor::GetPatchManagerValue, 1);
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
    KeepPairsInStep(*buffers, changed);

    CQelValue* keyHold = accessor->GetKeyHold();
    CQelValue* notes = accessor->GetNoteValue();
    if (Contains(changed, keyHold) && keyHold->GetNumber() == 0 && notes) {
      // Released whether forwarding is on or not: the keys must not hang.
      notes->SetCustomData(nullptr);
      buffers->MarkChanged(notes);
      m_conductor->OnBufferChanged(notes, true, false);
    }

    CQelValue* setup = accessor->GetSetup();
    if (Contains(changed, setup) && setup->GetNumber() != 0) m_setupPending = true;
    if (Contains(changed, accessor->GetPatchManagerValue())) m_patchManagerPending = true;
  }
  if (m_enabled && m_conductor) {
    // Many values at once are a load (a patch, one of its blocks, a restored state), which the
    // host hears of once; one value is a step of an edit.
    const bool load = changed.size() > 1 || m_conductor->IsRestoring();
    for (CQelBuffer* buffer : changed)
      if (auto* value = dynamic_cast<CQelValue*>(buffer))
        m_conductor->OnBufferChanged(value, final, load);
  }
  return true;
}
