#pragma once
// Buttons that step values, shift windows and set up the MIDI connections.
//
// "incrementButton" steps its first value by "deltaValue" indices: at the press, again 200 ms
// later and then every 50 ms while held with the pointer inside (clamped at the range's ends);
// with "rotate", once at a release inside, wrapping around the range.
//
// "scrollButton" shifts a window [current lower, current upper] inside a scroll range by
// "deltaValue", keeping its width, as the scroll bar does; its five values come from named
// attributes only ("valueRef" is refused). Every release writes index 1 into the operated value.
//
// "setupButton" is an unlatch button whose "function" is a set-up action: "midiIn" and
// "midiOut" show the port's device in the label ("arguments": port index, then an optional
// label prefix) and choose it from a menu of the system's devices; "invertWheel" flips the
// wheel direction. A port index outside the instance's ports is refused at load.
//
// Threads: the user-interface thread only; the device menu runs its own modal loop.
#include <cstdint>
#include <string>
#include <vector>

#include "qel/view/button_control.h"
#include "toolkit/timer.h"

class CQelIncrementButtonControl : public CQelButtonControl {
 public:
  static const std::string& Kind();
  static constexpr int32_t kFirstRepeat = 200;
  static constexpr int32_t kRepeat = 50;

  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  bool OnTick(const GT::CTimerInfo& info) override;
  const std::string& GetKindName() const override { return Kind(); }
  void OnPress() override;
  void OnRelease() override;
  // One step of the value.
  virtual void Step();

  int32_t GetDeltaValue() const { return m_deltaValue; }
  bool IsRotating() const { return m_rotate; }

 protected:
  // A complete edit of indices, final.
  void WriteIndexes(const std::vector<std::pair<CQelValue*, int32_t>>& indexes);

  int32_t m_deltaValue = 1;
  bool m_rotate = false;
  GT::CTickTimer m_repeatTimer;
};

class CQelScrollButtonControl : public CQelIncrementButtonControl {
 public:
  static const std::string& Kind();
  enum : int32_t { kLower = 0, kUpper = 1, kRangeLower = 2, kRangeUpper = 3, kOperated = 4 };

  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  const std::string& GetKindName() const override { return Kind(); }
  void OnRelease() override;
  // Shifts the window by the delta inside the scroll range.
  void Step() override;
};

class CQelSetupButtonControl : public CQelUnlatchButton {
 public:
  static const std::string& Kind();

  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void OnValueChanged() override;
  const std::string& GetKindName() const override { return Kind(); }
  void OnRelease() override;

  void UpdateDeviceLabel(bool input);
  // True when a device was chosen and applied.
  bool ShowDeviceMenu(bool input);
  // The port index and label prefix of "arguments".
  int32_t GetPort() const;
  std::string GetPrefix(bool input) const;
};
