#pragma once
// The arpeggio settings of one engine replica (switch, mode, range, key hold,
// DRIFTEX type and depth) and the pattern selector that turns them into the
// arpeggiator's pattern, note order, step rate and octave range and writes
// the seven DRIFTEX CONTROL offsets into the parameter layer.
#include <cstdint>

#include "engine/params/generated/param_ids.h"
#include "engine/params/part_chain.h"

class CKbdArp;
class CKbdCtrl;
class IVoiceParamLayer;

// The preset values by DRIFTEX type and depth index (depth -7..7 as 0..14).
enum ArpPresetField : int32_t {
  kPresetControl1 = 0,  // fields 0..6: DRIFTEX CONTROL 1..7
  kPresetRhythmBase = 7,
  kPresetPatternKind = 8,
  kPresetOctaveDelta = 9,
  kPresetFieldCount = 10,
};
int32_t ArpPreset(int32_t type, int32_t field, int32_t depthIndex);

// Clamps a value, compared as a signed 16-bit number, to the bounds in either order.
int32_t ClampToBounds(int32_t value, int32_t a, int32_t b);

class CArpPatternSelector final {
 public:
  CArpPatternSelector(CKbdCtrl& kbd, CKbdArp& arp, IVoiceParamLayer& layer)
      : m_kbd(kbd), m_arp(arp), m_layer(layer) {}

  void Update(bool resync);

  int32_t m_mode = -1;
  int32_t m_range = -1;
  int32_t m_type = -1;
  int32_t m_depthIndex = -8;

 private:
  CKbdCtrl& m_kbd;
  CKbdArp& m_arp;
  IVoiceParamLayer& m_layer;
};

class CArpSettings final : public IPartArpSettings {
 public:
  // The settings own the pattern selector they drive.
  CArpSettings(CKbdCtrl& kbd, CKbdArp& arp, IVoiceParamLayer& layer)
      : m_kbd(kbd), m_arp(arp), m_selector(kbd, arp, layer) {}

  void Reset() override;
  void SetSwitch(bool on, bool forced) override;
  void SetMode(int32_t mode) override;
  void SetRange(int32_t range) override;
  void SetHold(bool flag, bool forced) override;
  void SetType(int32_t type, bool forced) override;
  void SetDepth(int32_t depth, bool forced) override;
  void SetKeyMode(int32_t mode) override;
  void ApplyModeRange();

  bool Switch() const { return m_switch; }
  int32_t Mode() const { return m_mode; }
  int32_t Range() const { return m_range; }

 private:
  void HandToArpeggiator();
  void HandToDirect();

  bool m_switch = false;
  int32_t m_mode = 0;
  int32_t m_range = 0;
  bool m_keyHold = false;
  int32_t m_depth = 0;
  int32_t m_type = 0;
  CKbdCtrl& m_kbd;
  CKbdArp& m_arp;
  CArpPatternSelector m_selector;
};
