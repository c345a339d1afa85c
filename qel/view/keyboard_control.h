#pragma once
// The on-screen keyboard, kind "keyboardX": a piano keyboard drawn from one picture by source
// rectangles, whose keys light while their notes sound and which plays notes when clicked.
//
// Value references, by position (all five are required):
//   0 note table: a note value whose custom data is 128 int32 entries (velocity > 0 while the
//     note sounds); read on every change, written by every note played (one edit each, with a
//     QelKeyEvent as the custom data)
//   1 octave shift: s when the value's minimum is negative, s - 64 otherwise
//   2 note-on velocity: 0 takes the velocity from the click height, else replaces it
//   3 note-off velocity: the same for releases
//   4 hold: 0 ends the note at the release; else notes stay, and Shift-clicks add to them
//
// Chromatic index of key k: 12 for the first key shown, 13 for the last, else k mod 12; keys of
// index 1, 3, 6, 8 and 10 are black, all others white. White keys are spaced evenly over the
// width, each as wide as its picture; a black key sits on the right edge of its left neighbour,
// moved by its offset. The velocity of a click grows from 1 at a key's top edge to 127 at seven
// eighths of its height. Every shown key needs an unlit picture rectangle with a height.
//
// Threads: the user-interface thread only.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qel/view/control.h"
#include "qel/view/view_platform.h"

// The custom data of one note written into a note value: a velocity of 0 or below ends the
// note. Laid out as the note value reads it.
struct QelKeyEvent {
  int32_t note = 0;
  int32_t velocity = 0;
};

class CQelKeyboardControl : public CQelControl {
 public:
  static const std::string& Kind();
  static constexpr int32_t kChromaticCount = 14;

  CQelKeyboardControl();
  ~CQelKeyboardControl() override;

  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  void OnValueChanged() override;
  void SetRect(const GT::CRect& rect) override;
  // Ends every note the keyboard still holds (pressed or latched by hold) and lets go of the
  // mouse: a closed keyboard gets no release that would end them.
  bool Close() override;
  const std::string& GetKindName() const override { return Kind(); }
  virtual void OnPress(int32_t note, int32_t velocity, bool add);
  virtual void OnRelease(int32_t velocity);
  virtual void SendNote(int32_t note, int32_t velocity);
  virtual void DrawKey(UL::ADrawInfo& draw, int32_t key, bool lit);

  void LayoutKeys();
  // The key under the point clamped into the control, and the velocity of its height.
  void KeyFromPoint(const GT::CPoint& point, int32_t& key, int32_t& velocity) const;
  int32_t NoteFromKey(int32_t key);
  int32_t GetChromaticIndex(int32_t key) const;
  static bool IsBlack(int32_t chromatic);

  int32_t GetFirstKey() const { return m_first; }
  int32_t GetEndKey() const { return m_end; }
  const GT::CRect& GetKeyRect(int32_t key) const {
    return m_keyRects[static_cast<size_t>(key - m_first)];
  }
  int32_t GetHeldNote() const { return m_heldNote; }

 private:
  // One note event into value 0 without ending the edit; false without a model.
  bool WriteNote(int32_t note, int32_t velocity);
  // The note table of value 0; null when that value carries none.
  const int32_t* GetNoteTable();
  int32_t GetNumber(int32_t reference);

  int32_t m_first = 0;
  int32_t m_end = 128;
  GT::CRect m_chromaticRects[kChromaticCount][2];
  int32_t m_chromaticOffsets[kChromaticCount] = {};
  std::vector<GT::CRect> m_keyRects;
  std::array<int32_t, 128> m_keyStates{};
  int32_t m_heldNote = -1;
  // The notes this keyboard turned on and has not ended yet.
  std::bitset<128> m_playedNotes;
  // The bitmap's file, drawn by source rectangles rather than states.
  std::unique_ptr<IQelPicture> m_picture;
};
