#pragma once
// A scroll bar, kind "scroll": it moves a window of indices [l, u] (two values) inside a scroll
// range [L, U] (two more), keeping the window's length. The knob's length shows the window's
// share of the range; dragging the knob moves the window, pressing beside it pages toward the
// pointer (at once, 200 ms later, then every 50 ms, stopping where the knob's middle reaches
// the pointer), and the wheel moves it by its notches, away from the user toward L. A fifth
// value, the operated value, gets index 1 with the final flag at the end of every mouse
// gesture. Window moves are written at once without the final flag; during a mouse gesture a
// unit on the MIDI output hears the window's two values once a tick and at the gesture's end.
//
//   span S = (U - L) - (u - l), 0 when l = u: how far the window's start can move beyond L
//   knob length = round((u - l) * T / (U - L)), at least 10 pixels (T the track length)
//   knob start = c + round((e - c) * (l - L) / S) along the track from c to e
//
// The value references come from the five named attributes only; a "valueRef" is refused.
//
// Threads: the user-interface thread only. The last pointer point and the grab offset are
// shared by all scroll controls: one gesture runs at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "qel/view/drag_control.h"
#include "toolkit/timer.h"

class CQelScrollControl;

class CQelScrollWheelOperator : public CQelWheelOperator {
 public:
  explicit CQelScrollWheelOperator(CQelScrollControl& scroll);
  // Moves the window by the whole notches; takes no focus and commits nothing.
  bool OnWheel(UL::CWheelInfo& wheel) override;
  bool OnTick() override { return true; }
  void OnFocus(bool) override {}

 private:
  CQelScrollControl& m_scroll;
};

class CQelScrollControl : public CQelDragControl {
 public:
  static const std::string& Kind();
  // Value references by position.
  enum : int32_t { kLower = 0, kUpper = 1, kRangeLower = 2, kRangeUpper = 3, kOperated = 4 };
  static constexpr int32_t kFirstPageDelay = 200;
  static constexpr int32_t kPageRepeat = 50;

  // Draws the knob from a bitmap state stretched by its corners.
  class CBitmapKnobDrawer {
   public:
    virtual ~CBitmapKnobDrawer() = default;
    virtual bool Open();
    virtual void Draw(UL::ADrawInfo& draw, const GT::CRect& rect, int32_t state);
    void SetBitmap(CQelBitmap* bitmap) { m_bitmap = bitmap; }
    CQelBitmap* GetBitmap() const { return m_bitmap; }

   private:
    CQelBitmap* m_bitmap = nullptr;  // the resource manager's
  };

  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  bool OnTick(const GT::CTimerInfo& info) override;
  void OnValueChanged() override;
  const std::string& GetKindName() const override { return Kind(); }
  std::unique_ptr<CQelWheelOperator> CreateWheelOperator() override;
  void BeginDrag(const UL::CMouseEvent& event) override;
  void EndDrag(const UL::CMouseEvent& event) override;
  void Drag(const UL::CMouseEvent& event) override;
  // One page toward the pointer, stopping at it.
  virtual void PageStep();
  // Moves the window to start at the index, keeping its length.
  virtual void SetPosition(int32_t index, bool final);

  static int32_t GetScrollSpan(int32_t l, int32_t u, int32_t L, int32_t U);
  int32_t GetScrollSpan();
  GT::CPoint KnobPosition(int32_t index);
  int32_t IndexFromPoint(const GT::CPoint& point);
  GT::CRect GetKnobRect() const;
  int32_t GetRepeatDirection() const { return m_repeatDirection; }
  // The index of a reference's value, 0 while unbound.
  int32_t GetIndexOf(int32_t reference);

 private:
  // Travel of the knob's start along the track (c to e) and its fixed cross coordinate.
  void GetTrack(int32_t& c, int32_t& e, int32_t& fixed) const;

  bool m_horizontal = false;
  GT::CPoint m_knobPosition;
  GT::CSize m_knobSize;
  int32_t m_repeatDirection = 0;
  GT::CTickTimer m_repeatTimer;
  GT::CColor m_knobColor{0, 0, 0, 255};
  CBitmapKnobDrawer m_knobDrawer;
};
