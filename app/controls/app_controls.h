#pragma once
// The application's own control kinds, beside the framework's:
//
//   vt6Slider    a slider whose picture shows one of three states. With "role" 0 (the default)
//                it is a three-position switch over two on/off values: position 0 is value 0
//                on, 2 is value 1 on, 1 (the middle) both off; both on also shows the middle.
//                Any other role is a plain slider over its first value that still reports
//                three positions. No knob moves: the picture's state is the position.
//   vt6Button    a latch button of a row of mode buttons sharing two values: value 0 the mode
//                (the button's "onValue" selects its own), value 1 on/off. A release inside an
//                unselected button selects its mode and switches the row on; inside the
//                selected one it toggles on/off.
//   menuButton   an unlatch button that opens the settings menu (settings_menu.h) at the press
//                ("action" 0) or at a release inside; its functor is never run.
//   barGraphX    the output level meter of one channel: 333 steps a decade from 0.001 (empty)
//                to 1.0 (full, step 999), rising at once and falling by 500000 / "decay"
//                thousandths of a step per panel tick (never with "decay" 0); the "fade"
//                lines at the moving edge are drawn ever more transparent.
//   lfoLed       shows the picture state of its display's pictorial bitmap that the engine's
//                LFO indicator level (0..1) gives: level x (states - 1), truncated.
//   needleMeter  a needle over the pictorial bitmap's states; a class of its own kind that the
//                factory does not make.
//
// The meters and the LED read their instance's render engine through the conductor map; until
// an instance has a conductor the meter shows an empty bar and the LED and needle nothing.
// Script content that would make a control read past its list of values is refused when the
// panel is built: a vt6Slider of role 0 and a vt6Button need two value references, a
// menuButton five, a needleMeter a "decay".
//
// Threads: the user-interface thread only. The engine's levels are taken under its own locks.
#include <cstdint>
#include <memory>
#include <string>

#include "qel/view/bar_graph_control.h"
#include "qel/view/button_control.h"
#include "qel/view/pop_control.h"
#include "qel/view/slider.h"
#include "ul/picture.h"

class AConductor;
class AWaveGen;

class CVt6SliderControl : public CQelSliderControl {
 public:
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  // The slider's tags, then "role".
  bool ReadAttributes(QelTagTextList& pairs) override;
  // Opens the picture and places it 5 below the control's top; the slider's knob checks do
  // not apply, as nothing moves.
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  void OnValueChanged() override;
  // The picture moves with the control.
  void SetRect(const GT::CRect& rect) override;

  // Role 0: the switch position of the two values; else the value's index.
  int32_t GetIndex() override;
  // Always three positions.
  int32_t GetIndexCount() override { return 3; }
  // Role 0: writes both values at once, each when it changes or the write is final (so a
  // gesture's end always reaches the host), then completes the edit; else the slider's.
  void SetIndex(int32_t index, bool final) override;

  int32_t GetRole() const { return m_role; }
  int32_t GetShownIndex() const { return m_shownIndex; }

 private:
  int32_t m_role = 0;
  int32_t m_shownIndex = 0;
};

class CVt6ButtonControl : public CQelLatchButton {
 public:
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  bool Create(CQelSystemObject* object, CQelView* parent) override;
  // Selected-and-on (2) or not (0), plus the pressed look.
  void OnValueChanged() override;
  void OnRelease() override;
};

class CMenuButtonControl : public CQelUnlatchButton {
 public:
  // Positions of the settings among the button's value references.
  enum : int32_t { kLayout = 0, kZoom = 1, kVoices = 2, kLowerCpu = 3, kDeveloperCode = 4 };
  static constexpr int32_t kValueCount = 5;

  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  bool Create(CQelSystemObject* object, CQelView* parent) override;
  // Keeps the event, whose modifiers decide the menu's developer part.
  bool OnMouse(const UL::CMouseEvent& event) override;
  // Also binds the instance's conductor the first time it finds one.
  void OnValueChanged() override;
  void OnPress() override;
  void OnRelease() override;

  // Builds, shows and applies the settings menu (settings_menu.cpp); false when nothing was
  // chosen.
  bool ShowSettingsMenu(const UL::CMouseEvent& event);

  AConductor* GetConductor() const { return m_conductor; }

 private:
  AConductor* m_conductor = nullptr;  // not owned; stays bound once found
  UL::CMouseEvent m_event;
};

// The picture the level meter draws from: a copy of its bitmap's file, loaded at Create. The
// window library's by default; tests install a recording one. Null puts back the default.
using MeterPictureMaker = std::unique_ptr<UL::APicture> (*)();
void SetMeterPictureMaker(MeterPictureMaker maker);

class CBarGraphControl : public CQelBarGraphControl {
 public:
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  // The bar graph's tags, then "decay", "ch", "fade".
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  // The lit part, its last "fade" lines at the moving edge blended ever weaker.
  void Draw(UL::ADrawInfo& draw) override;
  // Reads the engine on every tick of the panel; repaints only when the lit part moved.
  bool OnTick(const GT::CTimerInfo& info) override;
  // Takes the channel's peak since the last reading and moves the bar.
  void OnValueChanged() override;

  int32_t GetShownLevel() const { return m_shownLevel; }
  AConductor* GetConductor() const { return m_conductor; }

  // The step (0..999) of a peak on the meter's log scale.
  static int32_t LevelToStep(float level);

 protected:
  bool ReadsValueReferences() const override { return false; }

 private:
  AConductor* m_conductor = nullptr;  // not owned
  int32_t m_decay = 0;
  int32_t m_channel = 0;
  int32_t m_fade = 0;
  int32_t m_shownLevel = 0;  // thousandths of a step, 0..999000
  std::unique_ptr<UL::APicture> m_picture;  // null when its file did not load
};

// Base of the two display kinds whose pictorial bitmap shows an engine level.
class CEngineDisplayControl : public CQelDisplayControl {
 public:
  // The display's tags; the pictorial bitmap is looked up to count its states.
  bool ReadAttributes(QelTagTextList& pairs) override;
  // Repaints only when the shown state changed.
  bool OnTick(const GT::CTimerInfo& info) override;

  AConductor* GetConductor() const { return m_conductor; }

 protected:
  // The engine of the instance's conductor (looked up until found); null without one.
  AWaveGen* FindEngine();
  // The pictorial bitmap's last state; 0 without one.
  int32_t GetLastState() const;

  AConductor* m_conductor = nullptr;  // not owned

 private:
  CQelBitmap* m_pictorial = nullptr;  // the resource manager's
};

class CLfoLedControl : public CEngineDisplayControl {
 public:
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  // Then "extraId".
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void OnValueChanged() override;

 private:
  int32_t m_extraId = 0;
};

class CNeedleMeterControl : public CEngineDisplayControl {
 public:
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  // Then "decay" (required) and "ch".
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  // The needle falls by (states - 1) x 500 / decay thousandths of a state per update; a peak
  // above full scale asks for a state past the last, which draws nothing.
  void OnValueChanged() override;

  int32_t GetShownLevel() const { return m_shownLevel; }

 private:
  int32_t m_decay = 0;
  int32_t m_channel = 0;
  int32_t m_shownLevel = 0;
};
