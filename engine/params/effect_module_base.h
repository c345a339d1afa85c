#pragma once
// The operations through which the parameter layer drives the effect modules of
// the common stage. The modules themselves derive from these interfaces and
// from CDSPCtrl; the layer holds them through these types and skips any that
// the replica does not have.
#include <cstdint>

class CDSPVt6EfxCmnBase {
 public:
  virtual void SetEffectOn(bool immediate, int32_t flag) = 0;
  virtual void SetEffectMix(bool immediate, int32_t value) = 0;
  virtual void Mute() = 0;
  virtual void MuteNow() = 0;
  virtual void Unmute() = 0;

 protected:
  ~CDSPVt6EfxCmnBase() = default;
};

// Overdrive, distortion, metal and fuzz share one implementation.
class CDSPVt6EfxDsTypeBase {
 public:
  virtual void Unmute() = 0;
  virtual void SetDrive(bool immediate, int32_t value) = 0;
  virtual void SetLevel(bool immediate, int32_t value) = 0;
  virtual void SetTone(bool immediate, int32_t value) = 0;

 protected:
  ~CDSPVt6EfxDsTypeBase() = default;
};

class CDSPVt6EfxCrBase {
 public:
  virtual void Unmute() = 0;
  virtual void SetOn(bool immediate, int32_t flag) = 0;
  virtual void SetBalance(bool immediate, int32_t value) = 0;
  virtual void SetSkipRate(bool immediate, int32_t value) = 0;
  virtual void SetEnvelopeMode(bool immediate, int32_t mode) = 0;
  virtual void SetFilterFrequency(bool immediate, int32_t value) = 0;
  virtual void SetLevel(bool immediate, int32_t value) = 0;
  virtual void SetSampleRate(int32_t rate) = 0;

 protected:
  ~CDSPVt6EfxCrBase() = default;
};

class CDSPVt6EfxPhBase {
 public:
  virtual void Unmute() = 0;
  virtual void SetOn(bool immediate, int32_t flag) = 0;
  virtual void SetOnLevel(bool immediate, int32_t value) = 0;
  virtual void SetMode(bool immediate, int32_t mode) = 0;
  virtual void SetCv(bool immediate, int32_t value) = 0;
  virtual void SetManual(bool immediate, int32_t value) = 0;
  virtual void SetDepth(bool immediate, int32_t value) = 0;
  virtual void SetResonance(bool immediate, int32_t value) = 0;
  virtual void SetEffectLevel(bool immediate, int32_t value) = 0;
  virtual void SetDirectLevel(bool immediate, int32_t value) = 0;

 protected:
  ~CDSPVt6EfxPhBase() = default;
};
