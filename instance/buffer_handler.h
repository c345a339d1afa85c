#pragma once
// The application's handler of one instance's edits. It never vetoes an edit; afterwards it keeps
// the two level pairs (an 8-bit source and its full-resolution level) in agreement, releases held
// keys when key hold is switched off, keeps the setup panel exclusive across instances, tells the
// other instances of a patch library change, and hands every changed value to its conductor (unless
// forwarding is off, while the conductor itself writes host changes into the model).
//
// The handler runs inside its buffer object's lock. Writing another instance from there would
// take that instance's lock while holding this one, and two instances doing so at once (a host
// restoring a chunk on its own thread while the UI edits) would deadlock; so the writes to the
// other instances wait for the conductor's next UI step, where no buffer object is locked.
#include <atomic>
#include <vector>

#include "instance/edit_target.h"
#include "qel/model/buffer_handler.h"

class CQelBufferObject;
class CQelValue;

class CBufferHandler : public IQelBufferHandler {
 public:
  CBufferHandler() = default;

  void SetConductor(IEditTarget* owner) { m_conductor = owner; }
  IEditTarget* GetConductor() const { return m_conductor; }

  bool OnBeforeSetNumbers(const std::vector<QelNumberPair>& pairs) override { return false; }
  bool OnAfterSet(const std::vector<CQelBuffer*>& values, bool final) override {
    return OnBuffersChanged(values, final);
  }
  bool OnAfterReadStruct(const std::vector<CQelBuffer*>& values) override {
    return OnBuffersChanged(values, true);
  }
  bool OnReceived(const std::vector<CQelBuffer*>& values) override {
    return OnBuffersChanged(values, true);
  }

  bool OnBuffersChanged(const std::vector<CQelBuffer*>& values, bool final);
  // The writes to the other instances that edits asked for; UI thread, no buffer object locked.
  void RunBroadcasts();

  // Brings the level pairs into agreement after `values` changed, as the handler does after
  // every edit; a load made before the handler is registered asks for it itself.
  static void KeepPairsInStep(CQelBufferObject& buffers, const std::vector<CQelBuffer*>& values);

  // Forwarding to the conductor; only the conductor switches it.
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool on) { m_enabled = on; }

 private:
  CQelBufferObject* GetBufferObject() const;
  void BroadcastSetupExclusive();
  void BroadcastPatchManagerChange();

  bool m_enabled = true;
  IEditTarget* m_conductor = nullptr;
  std::atomic<bool> m_setupPending{false};
  std::atomic<bool> m_patchManagerPending{false};
};
