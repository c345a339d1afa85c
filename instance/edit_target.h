#pragma once
// What a buffer handler needs of the owner it hands an instance's edits to: the instance, whether
// a restored state is being written, and each changed value. The conductor is that owner; the
// handler knows it only through this, so that neither includes the other.
class CQelSystemObject;
class CQelValue;

class IEditTarget {
 public:
  // The application instance served; null while none is attached.
  virtual CQelSystemObject* Instance() const = 0;
  // A restored state is being written into the model; read under the model's lock.
  virtual bool IsRestoring() const = 0;
  // A value the model changed, under the model's lock. `load` when it came with many others at
  // once (a patch, a restored state) rather than as a step of an edit.
  virtual void OnBufferChanged(CQelValue* value, bool final, bool load) = 0;

 protected:
  ~IEditTarget() = default;
};
