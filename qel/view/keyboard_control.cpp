/*
 * Lays out, draws and plays an on-screen keyboard. ReadAttributes parses the key range and the
 * picture rectangles and offsets of each chromatic index, and Create requires five references,
 * loads the picture and calls LayoutKeys. Mouse events map a point to a key and velocity through
 * KeyFromPoint. OnPress and OnRelease then turn keys into octave-shifted notes, and SendNote
 * writes each note as one edit of value 0 under the buffer lock. OnValueChanged copies the note
 * table into m_keyStates, which Draw uses to light keys, and forgets played notes that no longer
 * sound; Close ends those still sounding.
 */
#include "qel/view/keyboard_control.h"

#include <algorithm>

#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/resource_manager.h"
#include "toolkit/text_format.h"

namespace {

constexpr int32_t kReferenceCount = 5;
// Positions of the value references in m_references.
enum : int32_t { kNotes = 0, kShift = 1, kOnVelocity = 2, kOffVelocity = 3, kHold = 4 };

}  // namespace

const std::string& CQelKeyboardControl::Kind() {
  static const std::string kind = "keyboardX";
  return kind;
}

CQelKeyboardControl::CQelKeyboardControl() = default;

CQelKeyboardControl::~CQelKeyboardControl() {
  if (m_picture) m_picture->Release();
}

// Indexes 12 and 13 are never black, so the first and last keys always take white positions.
bool CQelKeyboardControl::IsBlack(int32_t chromatic) {
  return chromatic == 1 || chromatic == 3 || chromatic == 6 || chromatic == 8 || chromatic == 10;
}

int32_t CQelKeyboardControl::GetChromaticIndex(int32_t key) const {
  // The first key is tested before the last; keyRange guarantees first < last, so the two never
  // coincide. For range 21 108, key 21 gives 12, key 108 gives 13 and key 60 gives 0.
  if (key == m_first) return 12;
  if (key == m_end - 1) return 13;
  return key % 12;
}

bool CQelKeyboardControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelKeyboardControl>;
  static const A kRows[] = {
      A::Bitmap<&CQelKeyboardControl::m_bitmap>("bitmapRef"),
      A::Custom("keyRange",
                [](CQelKeyboardControl& self, const std::string& text) {
                  int32_t first = 0;
                  int32_t last = 0;
                  if (!GT::ScanLongPair(text, first, last) || first < 0 || first >= last ||
                      last > 128) {
                    self.ReportError("keyRange is invalid.", text);
                    return false;
                  }
                  self.m_first = first;
                  // The range is inclusive, and m_end is one past the last shown key.
                  self.m_end = last + 1;
                  return true;
                }),
      A::Custom("chromaticRect",
                [](CQelKeyboardControl& self, const std::string& text) {
                  std::vector<int32_t> items;
                  // Six numbers: chromatic index, pressed flag (0 unlit, 1 lit), then the four
                  // rectangle numbers.
                  if (!GT::ParseLongList(text, items) || items.size() != 6) {
                    self.ReportError("chromaticRect is invalid.", text);
                    return false;
                  }
                  if (items[0] < 0 || items[0] >= kChromaticCount) {
                    self.ReportError("chromaticRect chromatic is invalid.", text);
                    return false;
                  }
                  if (items[1] != 0 && items[1] != 1) {
                    self.ReportError("chromaticRect pressed is invalid.", text);
                    return false;
                  }
                  // A repeated tag for the same index and flag overwrites the earlier rectangle.
                  self.m_chromaticRects[items[0]][items[1]] =
                      GT::CRect(items[2], items[3], items[4], items[5]);
                  return true;
                }),
      A::Custom("chromaticOffset",
                [](CQelKeyboardControl& self, const std::string& text) {
                  std::vector<int32_t> items;
                  if (!GT::ParseLongList(text, items) || items.size() != 2) {
                    self.ReportError("chromaticOffset is invalid.", text);
                    return false;
                  }
                  if (items[0] < 0 || items[0] >= kChromaticCount) {
                    self.ReportError("chromaticOffset chromatic is invalid.", text);
                    return false;
                  }
                  // Added to the left neighbour's right edge when a black key is placed.
                  self.m_chromaticOffsets[items[0]] = items[1];
                  return true;
                }),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  if (!HasBitmapReference()) return false;
  // The click velocity divides by the key's height.
  for (int32_t key = m_first; key < m_end; ++key) {
    const int32_t chromatic = GetChromaticIndex(key);
    if (m_chromaticRects[chromatic][0].Height() <= 0) {
      ReportError("chromaticRect of a shown key has no height.", std::to_string(chromatic));
      return false;
    }
  }
  return true;
}

bool CQelKeyboardControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelControl::Create(object, parent)) {
    ReportError("Unable to create.");
    return false;
  }
  // Every reference position up to kHold is read later without further checks.
  if (m_references.size() < kReferenceCount) {
    ReportError("Five value references are necessary.");
    return false;
  }
  if (!OpenBitmap()) return false;
  // The picture is loaded only once; a later Create keeps it.
  if (!m_picture) {
    m_picture = QelGetViewPlatform().MakePicture();
    if (!m_picture->LoadFile(m_bitmap->GetFilePath())) {
      ReportError("Unable to create bitmap.");
      return false;
    }
  }
  LayoutKeys();
  return true;
}

void CQelKeyboardControl::LayoutKeys() {
  // One rectangle per shown key, indexed by key - m_first.
  m_keyRects.assign(static_cast<size_t>(m_end - m_first), GT::CRect());
  int32_t whites = 0;
  for (int32_t key = m_first; key < m_end; ++key)
    if (!IsBlack(GetChromaticIndex(key))) ++whites;
  // Integer division, so for width 700 and 52 white keys the step is 13 and the 24 pixels left
  // over stay at the right edge.
  const int32_t step = m_rect.Width() / std::max(1, whites);
  int32_t whitesBefore = 0;
  for (int32_t key = m_first; key < m_end; ++key) {
    const int32_t chromatic = GetChromaticIndex(key);
    const GT::CRect& picture = m_chromaticRects[chromatic][0];
    const int32_t w = picture.Width();
    int32_t left;
    if (IsBlack(chromatic)) {
      // Needs key - 1 laid out already, which the ascending loop ensures; the first key is never
      // black. A neighbour ending at 100, offset 2 and width 8 give left 98.
      left = GetKeyRect(key - 1).right + m_chromaticOffsets[chromatic] - w / 2;
    } else {
      // Each white key is as wide as its picture, so a picture wider than the step overlaps the
      // next white key.
      left = m_rect.left + whitesBefore * step;
      ++whitesBefore;
    }
    // All keys share the control's top edge; the height comes from the picture.
    m_keyRects[static_cast<size_t>(key - m_first)] =
        GT::CRect(left, m_rect.top, left + w, m_rect.top + picture.Height());
  }
}

void CQelKeyboardControl::KeyFromPoint(const GT::CPoint& point, int32_t& key,
                                       int32_t& velocity) const {
  // The point is clamped to at most right - 1 and bottom - 1; max keeps an empty rectangle from
  // inverting the bounds.
  const int32_t x = std::clamp(point.x, m_rect.left, std::max(m_rect.left, m_rect.right - 1));
  const int32_t y = std::clamp(point.y, m_rect.top, std::max(m_rect.top, m_rect.bottom - 1));
  // The last key is the result when the walk passes every other key.
  key = m_end - 1;
  for (int32_t k = m_first; k < m_end - 1;) {
    const GT::CRect& current = GetKeyRect(k);
    const GT::CRect& next = GetKeyRect(k + 1);
    bool skipNext = false;
    // An overlapping next key is drawn later and so lies on top, which is why it is tested before
    // the current one. Its rectangle is skipped as a current key afterwards.
    if (next.left < current.right) {
      if (QelIsInside(next, GT::CPoint(x, y))) {
        key = k + 1;
        break;
      }
      skipNext = true;
    }
    if (x < current.right) {
      key = k;
      break;
    }
    k += skipNext ? 2 : 1;
  }
  const GT::CRect& hit = GetKeyRect(key);
  const int32_t height = std::max(1, hit.Height());
  // A click at 70 of 80 pixels down gives 70 * 1016 / 80 / 7 = 127, halfway gives 72, and the top
  // edge gives 0, which is clamped to 1.
  velocity = std::clamp((y - hit.top) * 1016 / height / 7, 1, 127);
}

int32_t CQelKeyboardControl::GetNumber(int32_t reference) {
  const CQelValue* value = GetValue(reference);
  return value ? value->GetNumber() : 0;
}

int32_t CQelKeyboardControl::NoteFromKey(int32_t key) {
  const CQelValue* shift = GetValue(kShift);
  int32_t octaves = 0;
  // Value 66 without a sign gives 2 octaves, so key 60 plays 84; a signed value of -1 makes key 60
  // play 48.
  if (shift) octaves = shift->GetNumber() - (shift->GetDefinition()->IsSigned() ? 0 : 64);
  return key + 12 * octaves;
}

const int32_t* CQelKeyboardControl::GetNoteTable() {
  const CQelValue* notes = GetValue(kNotes);
  return notes ? static_cast<const int32_t*>(notes->GetCustomData()) : nullptr;
}

void CQelKeyboardControl::Draw(UL::ADrawInfo& draw) {
  if (!draw.IsVisible(m_rect)) return;
  for (int32_t key = m_first; key < m_end; ++key) {
    const int32_t note = NoteFromKey(key);
    // A shifted note outside 0 to 127 draws unlit without reading the table.
    DrawKey(draw, key, note >= 0 && note <= 127 && m_keyStates[static_cast<size_t>(note)] > 0);
  }
}

void CQelKeyboardControl::DrawKey(UL::ADrawInfo& draw, int32_t key, bool lit) {
  const GT::CRect& rect = GetKeyRect(key);
  if (!m_picture || !draw.IsVisible(rect)) return;
  const GT::CRect& source = m_chromaticRects[GetChromaticIndex(key)][lit ? 1 : 0];
  // Copies a region the size of the key from the source rectangle's top-left corner.
  m_picture->Draw(draw, GT::CPoint(rect.left, rect.top), rect.Size(),
                  GT::CPoint(source.left, source.top));
}

bool CQelKeyboardControl::OnMouse(const UL::CMouseEvent& event) {
  // The base control sees each event first and keeps those it uses.
  if (CQelControl::OnMouse(event)) return true;
  // While captured, points outside the control still count; KeyFromPoint clamps them.
  if (!m_capture && !QelIsInside(m_rect, event.point)) return false;
  int32_t key = 0;
  int32_t velocity = 0;
  switch (event.kind) {
    case UL::CMouseEvent::kDown:
    case UL::CMouseEvent::kDoubleClick:
      KeyFromPoint(event.point, key, velocity);
      SetCapture(true);
      OnPress(NoteFromKey(key), velocity, (event.modifiers & UL::kModShift) != 0);
      return true;
    case UL::CMouseEvent::kMove:
      if (!m_capture) return false;
      KeyFromPoint(event.point, key, velocity);
      // Each move calls OnPress, which returns early for the held note, so only a change of key
      // plays.
      OnPress(NoteFromKey(key), velocity, (event.modifiers & UL::kModShift) != 0);
      return true;
    case UL::CMouseEvent::kUp:
      if (!m_capture) return false;
      SetCapture(false);
      // The release velocity comes from the release point.
      KeyFromPoint(event.point, key, velocity);
      OnRelease(velocity);
      return true;
    default: return false;
  }
}

void CQelKeyboardControl::OnPress(int32_t note, int32_t velocity, bool add) {
  // NoteFromKey(m_end) is one past the last shown note, so a note outside the shown range is
  // dropped, and so is the held note.
  if (note > 127 || note < NoteFromKey(m_first) || note >= NoteFromKey(m_end) || note == m_heldNote)
    return;
  // Unless hold is on and Shift is down, every note the table shows sounding is ended first,
  // leaving one note at a time.
  if (!(GetNumber(kHold) != 0 && add)) {
    for (int32_t n = 0; n < 128; ++n) {
      const int32_t* table = GetNoteTable();
      if (table && table[n] > 0) SendNote(n, -velocity);
    }
  }
  SendNote(note, velocity);
  m_heldNote = note;
}

void CQelKeyboardControl::OnRelease(int32_t velocity) {
  // With hold on, the release ends nothing; the note lasts until another press or Close.
  if (m_heldNote != -1 && GetNumber(kHold) == 0) SendNote(m_heldNote, -velocity);
  m_heldNote = -1;
}

void CQelKeyboardControl::SendNote(int32_t note, int32_t velocity) {
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) return;
  // The lock spans the write and the transmit, update and flush that complete the edit.
  CQelBufferObject::CLock lock(*buffers);
  if (!WriteNote(note, velocity)) return;
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

bool CQelKeyboardControl::WriteNote(int32_t note, int32_t velocity) {
  // An on-velocity of 100 replaces a click's 72 with 100, while an off-velocity of 0 keeps the
  // release's -72.
  const int32_t replacement = velocity > 0 ? GetNumber(kOnVelocity) : -GetNumber(kOffVelocity);
  QelKeyEvent event;
  event.note = note;
  event.velocity = replacement != 0 ? replacement : velocity;
  CQelBufferObject* buffers = GetBufferObject();
  CQelValue* notes = GetValue(kNotes);
  if (!buffers || !notes) return false;
  // The sign of the final velocity sets or clears the note's played bit.
  if (note >= 0 && note <= 127) m_playedNotes.set(static_cast<size_t>(note), event.velocity > 0);
  buffers->SetValueCustomData(notes, &event);
  return true;
}

bool CQelKeyboardControl::Close() {
  if (HasCapture()) SetCapture(false);
  m_heldNote = -1;
  CQelBufferObject* buffers = GetBufferObject();
  const int32_t* table = GetNoteTable();
  if (buffers && table && m_playedNotes.any()) {
    CQelBufferObject::CLock lock(*buffers);
    // Closed by a change of another value, the keyboard hears of it inside that edit, which
    // sends, shows and flushes its changes itself: the note offs only join it.
    const bool insideEdit = !buffers->GetChangedList().empty();
    // The usual release velocity: no pointer position tells another.
    constexpr int32_t kReleaseVelocity = 64;
    for (int32_t n = 0; n < 128; ++n) {
      // Only notes this keyboard turned on and the table still shows sounding get a note off.
      if (!m_playedNotes.test(static_cast<size_t>(n)) || table[n] <= 0) continue;
      if (insideEdit)
        WriteNote(n, -kReleaseVelocity);
      else
        SendNote(n, -kReleaseVelocity);
    }
  }
  // Cleared even without a model or table to send note offs through.
  m_playedNotes.reset();
  return CQelControl::Close();
}

void CQelKeyboardControl::OnValueChanged() {
  // Value changes can arrive before Create has confirmed five references.
  if (m_references.size() < kReferenceCount) return;
  const int32_t* table = GetNoteTable();
  if (table)
    std::copy(table, table + 128, m_keyStates.begin());
  else
    m_keyStates.fill(0);
  // A note ended elsewhere (by the host) is no longer the keyboard's to end.
  for (size_t n = 0; n < m_keyStates.size(); ++n)
    if (m_keyStates[n] <= 0) m_playedNotes.reset(n);
}

void CQelKeyboardControl::SetRect(const GT::CRect& rect) {
  CQelControl::SetRect(rect);
  // Only after Create's first layout; before that, Create lays the keys out itself.
  if (!m_keyRects.empty()) LayoutKeys();
}
