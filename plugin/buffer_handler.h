#pragma once
// The application's handler of one instance's edits. It never vetoes an edit; afterwards it keeps
// the two high-resolution mirrors in step with their 8-bit sources, releases held keys when key
// hold is switched off, keeps the setup panel exclusive across instances, tells the other
// instances of a patch library change, and hands every changed value to its conductor (unless
// forwarding is off, while the conductor itself writes host changes into the model).
#include <vector>

#include "qel/model/buffer_handler.h"

class AConductor;
class CQelBufferObject;
class CQelValue;

class CBufferHandler : public IQelBufferHandler {
 public:
  CBufferHandler() = default;

  void SetConductor(AConductor* owner) { conductor = owner; }
  AConductor* GetConductor() const { return conductor; }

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

  // Forwarding to the conductor; only the conductor switches it.
  bool enabled = true;

 private:
  CQelBufferObject* GetBufferObject() const;
  void UpdateMirror(CQelBufferObject& buffers, const std::vector<CQelBuffer*>& values,
                    CQelValue* source, CQelValue* mirror);
  void BroadcastSetupExclusive();
  void BroadcastPatchManagerChange();

  AConductor* conductor = nullptr;
};
