/*
 * Tests the keyboard control, which turns presses, drags and releases into note events written
 * into the note value "ms.ch[0].note". Each test builds one keyboard over keys 60 to 72 by
 * default, attaches a recorder to the buffer object's handlers, clicks at chosen points and
 * compares the recorded "key:velocity" strings, with a negative velocity for a note off. The
 * fixture reads five references in order: the note value, an octave shift, two fixed velocities
 * and a hold switch. `HostNote` plays notes from outside so the tests can check which notes the
 * keyboard ends and which it leaves.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "more_controls_fixture.h"
#include "qel/view/keyboard_control.h"

// The keyboard writes its notes in the note value's own layout.
static_assert(sizeof(QelKeyEvent) == sizeof(CQelMidiKeyEvent));
// Beyond the equal size, key and velocity must lie at the same offsets, so the bytes of a
// QelKeyEvent read back as a CQelMidiKeyEvent give the same key and velocity.
static_assert(offsetof(QelKeyEvent, note) == offsetof(CQelMidiKeyEvent, key));
static_assert(offsetof(QelKeyEvent, velocity) == offsetof(CQelMidiKeyEvent, velocity));

namespace {

// Every note event as the conductor takes it from the note value at the end of each edit.
class CNoteRecorder : public IQelBufferHandler {
 public:
  // The final flag is ignored: every pending key event of every changed note value is logged, in
  // the order the value holds them.
  bool OnAfterSet(const std::vector<CQelBuffer*>& values, bool) override {
    for (const CQelBuffer* v : values)
      if (const auto* notes = dynamic_cast<const CQelMidiNoteValue*>(v))
        for (const CQelMidiKeyEvent& e : notes->GetPendingKeyEvents())
          m_events.push_back(std::to_string(e.key) + ":" + std::to_string(e.velocity));
    return false;
  }
  // Swapping with an empty vector leaves the log empty, so each check sees only the events since
  // the previous Take.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(m_events);
    return taken;
  }
  std::vector<std::string> m_events;
};

using Events = std::vector<std::string>;

// White keys 20 x 100 (lit picture right of the unlit one), black keys 12 x 60.
std::string ChromaticRects() {
  // Indices 0 to 13 each get a picture for state 0 (unlit) and state 1 (lit), as
  // "chromatic,state,left,top,right,bottom". Indices 12 and 13 come out white here, and the first
  // and last shown keys use them, as the layout test shows.
  std::string text;
  for (int c = 0; c < 14; ++c) {
    const bool black = CQelKeyboardControl::IsBlack(c);
    const std::string unlit = black ? "40,0,52,60" : "0,0,20,100";
    const std::string lit = black ? "52,0,64,60" : "20,0,40,100";
    text += "<chromaticRect>" + std::to_string(c) + ",0," + unlit + "</chromaticRect>";
    text += "<chromaticRect>" + std::to_string(c) + ",1," + lit + "</chromaticRect>";
  }
  return text;
}

const char kKeyBitmap[] = "<bitmap><name>keys</name></bitmap>";
// Order matters: note value, octave shift, then c (fixed press velocity), d (fixed release
// velocity) and e (hold), as the tests below use them.
const char kReferences[] =
    "<valueRef>ms.ch[0].note</valueRef><valueRef>vm.vs.shift</valueRef>"
    "<valueRef>vm.vs.c</valueRef><valueRef>vm.vs.d</valueRef><valueRef>vm.vs.e</valueRef>";

class KeyboardTest : public MoreControlsTest {
 protected:
  // Keys 60 to 72 over 160 x 100 at (0, 200): 8 white keys 20 apart.
  CQelKeyboardControl& BuildKeyboard(const std::string& range = "60,72",
                                     const std::string& references = kReferences) {
    EXPECT_NE(Build(kKeyBitmap,
                    "<control><type>keyboardX</type><name>k</name><position>0,200</"
                    "position><size>160,100</size><bitmapRef>keys</bitmapRef>"
                    "<keyRange>" +
                        range + "</keyRange>" + ChromaticRects() + references + "</control>"),
              nullptr)
        << TakeMonitor();
    // The recorder is added only after the build, so loading and opening write nothing into its
    // log.
    m_object->bufferObject->m_handlers.AddHandler(&m_notes);
    return Control<CQelKeyboardControl>("k");
  }
  // One entry per key holding its last velocity, negative once the note has ended (for example -1
  // after a release at a velocity of 1).
  const std::array<int32_t, 128>& Table() {
    return static_cast<CQelMidiNoteValue*>(Value(m_object, "ms.ch[0].note"))->GetNotes();
  }
  // A note from elsewhere (the host) written into the note value.
  void HostNote(int32_t note, int32_t velocity) {
    CQelMidiKeyEvent e{note, velocity};
    CQelBufferObject& b = *m_object->bufferObject;
    // A whole edit cycle: the event is set, transmitted, shown and flushed; the Take then drops
    // the host's own event, so checks see only what the keyboard writes.
    b.SetValueCustomData(Value(m_object, "ms.ch[0].note"), &e);
    b.TransmitChanges();
    b.UpdateViews();
    b.FlushChanges();
    m_notes.Take();
  }
  CNoteRecorder m_notes;
};

TEST_F(KeyboardTest, LaysOutWhiteKeysEvenlyAndBlackKeysOnTheirLeftNeighbour) {
  auto& k = BuildKeyboard();
  struct Case {
    int32_t key, chromatic;
    GT::CRect rect;
  };
  // Eight white keys over 160 pixels lie 20 apart. A black key sits on its left neighbour's right
  // edge: key 61 is 0 + 20 - 12 / 2 = 14 to 26 and 60 high. Keys 60 and 72 take indices 12 and 13;
  // the rest take key % 12.
  const Case cases[] = {
      {60, 12, {0, 200, 20, 300}},    {61, 1, {14, 200, 26, 260}},
      {62, 2, {20, 200, 40, 300}},    {63, 3, {34, 200, 46, 260}},
      {64, 4, {40, 200, 60, 300}},    {65, 5, {60, 200, 80, 300}},
      {66, 6, {74, 200, 86, 260}},    {70, 10, {114, 200, 126, 260}},
      {71, 11, {120, 200, 140, 300}}, {72, 13, {140, 200, 160, 300}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(k.GetChromaticIndex(c.key), c.chromatic) << c.key;
    EXPECT_EQ(k.GetKeyRect(c.key), c.rect) << c.key;
  }
  // The picture is drawn by source rectangles from the bitmap's file.
  EXPECT_EQ(std::count(m_platform.m_loads.begin(), m_platform.m_loads.end(), "/scripts/keys.bmp"),
            2);
  // Moving the control lays the keys out again.
  k.SetRect(GT::CRect(10, 0, 170, 100));
  // The layout follows the new rectangle: key 61 moves by its left edge and top to 24..36, 0..60.
  EXPECT_EQ(k.GetKeyRect(61), GT::CRect(24, 0, 36, 60));
}

TEST_F(KeyboardTest, FirstAndLastKeysAreWhiteWhateverTheirPitch) {
  // Keys 1 and 13 would be black by pitch but are drawn white as the range's ends.
  auto& k = BuildKeyboard("1,13");
  EXPECT_EQ(k.GetChromaticIndex(1), 12);
  EXPECT_EQ(k.GetChromaticIndex(13), 13);
  EXPECT_EQ(k.GetKeyRect(1), GT::CRect(0, 200, 20, 300));
  // Nine white keys: 160 / 9 = 17 apart.
  EXPECT_EQ(k.GetKeyRect(2), GT::CRect(17, 200, 37, 300));
  // Key 3 sits on key 2's right edge: 17 + 20 - 6 = 31 to 43.
  EXPECT_EQ(k.GetKeyRect(3), GT::CRect(31, 200, 43, 260));
}

TEST_F(KeyboardTest, HitTestFindsBlackKeysFirstAndVelocityGrowsDownTheKey) {
  auto& k = BuildKeyboard();
  struct Case {
    int32_t x, y, key, velocity;
  };
  // Black keys win where they overlap: (15, 210) is key 61, but (27, 210) lies past its right edge
  // 26 and hits key 62. Points outside are clamped, so (-50, 250) gives key 60 and (500, 150) key
  // 72 at the top. Velocity runs from 1 at the top through 72 at the middle to 127 at the bottom,
  // on the 60-pixel black keys too.
  const Case cases[] = {
      {15, 210, 61, 24},   {15, 270, 60, 101}, {25, 270, 62, 101}, {27, 210, 62, 14},
      {5, 200, 60, 1},     {5, 299, 60, 127},  {5, 250, 60, 72},   {15, 230, 61, 72},
      {159, 299, 72, 127}, {-50, 250, 60, 72}, {500, 150, 72, 1},  {139, 299, 71, 127},
  };
  for (const Case& c : cases) {
    int32_t key = -1;
    int32_t velocity = -1;
    k.KeyFromPoint(GT::CPoint(c.x, c.y), key, velocity);
    EXPECT_EQ(key, c.key) << c.x << "," << c.y;
    EXPECT_EQ(velocity, c.velocity) << c.x << "," << c.y;
  }
}

TEST_F(KeyboardTest, ClicksPlayNotesIntoTheMidiStateInOrder) {
  auto& k = BuildKeyboard();
  EXPECT_FALSE(Mouse(k, UL::CMouseEvent::kDown, 30, 199)) << "outside";
  EXPECT_TRUE(Mouse(k, UL::CMouseEvent::kDown, 30, 250));
  EXPECT_TRUE(k.HasCapture());
  EXPECT_EQ(m_notes.Take(), Events{"62:72"});
  EXPECT_EQ(Table()[62], 72);
  EXPECT_EQ(k.GetHeldNote(), 62);
  // The key lights: its lit picture is drawn.
  const auto log = DrawLog(k);
  // Key 62 is drawn from the lit source at x 20; the unlit key 64 beside it is drawn from x 0.
  EXPECT_NE(std::find(log.begin(), log.end(), "copy 20x100 from 20,0 to 20,200"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "copy 20x100 from 0,0 to 40,200"), log.end());

  // Dragging plays each newly entered key, ending the one before; the same key does not
  // play again.
  EXPECT_TRUE(Mouse(k, UL::CMouseEvent::kMove, 35, 260));
  EXPECT_TRUE(m_notes.Take().empty());
  EXPECT_TRUE(Mouse(k, UL::CMouseEvent::kMove, 45, 210));
  // The note off for the key left carries the new point's velocity, negated: 24 at y 210 on black
  // key 63.
  EXPECT_EQ(m_notes.Take(), (Events{"62:-24", "63:24"}));
  // A release outside ends the note with the velocity of the clamped point.
  EXPECT_TRUE(Mouse(k, UL::CMouseEvent::kUp, 500, 0));
  EXPECT_FALSE(k.HasCapture());
  // The release at (500, 0) is clamped to the top edge, so the note off carries velocity 1.
  EXPECT_EQ(m_notes.Take(), Events{"63:-1"});
  EXPECT_EQ(Table()[63], -1);
  EXPECT_EQ(k.GetHeldNote(), -1);
  EXPECT_FALSE(Mouse(k, UL::CMouseEvent::kUp, 30, 250)) << "no capture";
  EXPECT_FALSE(Mouse(k, UL::CMouseEvent::kMove, 30, 250)) << "no capture";
}

TEST_F(KeyboardTest, APressEndsEveryNoteThatSoundsUnlessHoldAndShiftAdd) {
  auto& k = BuildKeyboard();
  HostNote(40, 90);
  HostNote(70, 80);
  Mouse(k, UL::CMouseEvent::kDown, 5, 250);
  // A plain press ends the host's notes with its own velocity negated before it plays key 60.
  EXPECT_EQ(m_notes.Take(), (Events{"40:-72", "70:-72", "60:72"}));
  Mouse(k, UL::CMouseEvent::kUp, 5, 250);
  EXPECT_EQ(m_notes.Take(), Events{"60:-72"});

  // Hold: releases send nothing, Shift adds, a plain click replaces the chord.
  SetNumber("vm.vs.e", 1);
  Mouse(k, UL::CMouseEvent::kDown, 5, 250);
  Mouse(k, UL::CMouseEvent::kUp, 5, 250);
  Mouse(k, UL::CMouseEvent::kDown, 50, 250, UL::kModShift);
  Mouse(k, UL::CMouseEvent::kUp, 50, 250, UL::kModShift);
  EXPECT_EQ(m_notes.Take(), (Events{"60:72", "64:72"}));
  Mouse(k, UL::CMouseEvent::kDown, 65, 299);
  // With hold on, a plain press still ends the latched 60 and 64, here with the press's velocity
  // 127 at y 299.
  EXPECT_EQ(m_notes.Take(), (Events{"60:-127", "64:-127", "65:127"}));
  // Without hold, Shift does not add.
  SetNumber("vm.vs.e", 0);
  Mouse(k, UL::CMouseEvent::kUp, 65, 299);
  Mouse(k, UL::CMouseEvent::kDown, 45, 250);
  Mouse(k, UL::CMouseEvent::kUp, 45, 250);
  m_notes.Take();
  HostNote(50, 10);
  Mouse(k, UL::CMouseEvent::kDown, 5, 250, UL::kModShift);
  // With hold off, a Shift press ends the host's note 50 just as a plain press does.
  EXPECT_EQ(m_notes.Take(), (Events{"50:-72", "60:72"}));
}

TEST_F(KeyboardTest, ClosingEndsEveryNoteItStillHoldsAndNoOther) {
  auto& k = BuildKeyboard();
  // A key held down when the keyboard closes.
  Mouse(k, UL::CMouseEvent::kDown, 5, 250);
  m_notes.Take();
  EXPECT_TRUE(k.Close());
  EXPECT_FALSE(k.HasCapture());
  EXPECT_EQ(k.GetHeldNote(), -1);
  // Close ends the held key with velocity -64 in both the log and the table, and drops the
  // capture.
  EXPECT_EQ(m_notes.Take(), Events{"60:-64"});
  EXPECT_EQ(Table()[60], -64);
  k.Open();

  // A latched chord ends; the host's note, and one of the keyboard's that the host has ended
  // already, are not the keyboard's to end.
  SetNumber("vm.vs.e", 1);
  for (const int32_t x : {5, 50, 65}) {
    Mouse(k, UL::CMouseEvent::kDown, x, 250, UL::kModShift);
    Mouse(k, UL::CMouseEvent::kUp, x, 250, UL::kModShift);
  }
  HostNote(65, -10);
  HostNote(40, 90);
  k.Close();
  // Only the notes still sounding from the keyboard end: 65 was ended by the host, and 40 is the
  // host's own.
  EXPECT_EQ(m_notes.Take(), (Events{"60:-64", "64:-64"}));
  EXPECT_EQ(Table()[40], 90);
  k.Close();
  EXPECT_TRUE(m_notes.Take().empty()) << "nothing is left to end";
  k.Open();

  // Closed by another value's edit, the note off joins that edit and leaves its end to it.
  SetNumber("vm.vs.e", 0);
  Mouse(k, UL::CMouseEvent::kDown, 5, 250);
  m_notes.Take();
  CQelBufferObject& model = *m_object->bufferObject;
  model.SetValueNumber(Value(m_object, "vm.vs.a"), 3, true);
  k.Close();
  EXPECT_EQ(m_notes.Take(), Events{"60:-64"});
  // The note off is already logged, yet the edit stays open with two values in its changed list,
  // so the test completes it by hand.
  EXPECT_EQ(model.GetChangedList().size(), 2u);
  model.UpdateViews();
  model.FlushChanges();
}

TEST_F(KeyboardTest, FixedVelocitiesReplaceTheClickedOnes) {
  auto& k = BuildKeyboard();
  SetNumber("vm.vs.c", 100);
  SetNumber("vm.vs.d", 50);
  Mouse(k, UL::CMouseEvent::kDown, 5, 210);
  Mouse(k, UL::CMouseEvent::kUp, 5, 290);
  // Without the fixed values, y 210 would give 14 and y 290 a velocity near the bottom; c and d
  // replace both.
  EXPECT_EQ(m_notes.Take(), (Events{"60:100", "60:-50"}));
}

TEST_F(KeyboardTest, OctaveShiftMovesPlayedAndLitNotes) {
  auto& k = BuildKeyboard();
  SetNumber("vm.vs.shift", 65);
  Mouse(k, UL::CMouseEvent::kDown, 5, 250);
  // Shift 65 plays key 60 as 72, one octave up.
  EXPECT_EQ(m_notes.Take(), Events{"72:72"});
  // Note 72 sounds: key 60 lights, key 72 does not.
  const auto log = DrawLog(k);
  // The lit picture follows the sounding note shifted back, so key 60 is lit and key 72, the note
  // actually played, stays unlit.
  EXPECT_EQ(log.front(), "copy 20x100 from 20,0 to 0,200");
  EXPECT_EQ(log.back(), "copy 20x100 from 0,0 to 140,200");
  Mouse(k, UL::CMouseEvent::kUp, 5, 250);
  m_notes.Take();
  // Shifted past the notes, a click plays nothing.
  SetNumber("vm.vs.shift", 70);
  // At shift 70 the played notes would lie above 127, and nothing is written.
  Mouse(k, UL::CMouseEvent::kDown, 5, 250);
  Mouse(k, UL::CMouseEvent::kUp, 5, 250);
  EXPECT_TRUE(m_notes.Take().empty());
}

TEST_F(KeyboardTest, SignedShiftCountsFromZero) {
  const std::string references =
      "<valueRef>ms.ch[0].note</valueRef><valueRef>vm.vs.sshift</valueRef>"
      "<valueRef>vm.vs.c</valueRef><valueRef>vm.vs.d</valueRef><valueRef>vm.vs.e</valueRef>";
  auto& k = BuildKeyboard("60,72", references);
  SetNumber("vm.vs.sshift", -1);
  Mouse(k, UL::CMouseEvent::kDown, 5, 250);
  // The signed shift -1 moves key 60 down one octave, to 48.
  EXPECT_EQ(m_notes.Take(), Events{"48:72"});
}

TEST_F(KeyboardTest, DefinitionsThatWouldReadPastTheirValuesOrDivideByZeroAreRefused) {
  const std::string rects = ChromaticRects();
  const std::string head = "<size>160,100</size><bitmapRef>keys</bitmapRef>";
  struct Case {
    std::string body;
    const char* line;
  };
  // Each body fails one check and the monitor line names it. The counts are five value references,
  // six numbers per rectangle, indices 0 to 13 and states 0 or 1. Ranges 5,5, -1,5 and 0,129 are
  // refused. A shown key needs a picture of nonzero height, and the bitmap reference must exist
  // and name a loaded bitmap.
  const Case cases[] = {
      {head + rects + "<valueRef>ms.ch[0].note</valueRef><valueRef>vm.vs.shift</valueRef>",
       "Five value references are necessary. : keyboardX : main.k\n"},
      // No picture rectangle for the last key's index: a click there has no height.
      {head + "<keyRange>60,72</keyRange><chromaticRect>12,0,0,0,20,100</chromaticRect>" +
           rects.substr(0, rects.find("<chromaticRect>13")) + kReferences,
       "chromaticRect of a shown key has no height. : keyboardX : k : 13\n"},
      {head + "<chromaticRect>5,0,0,0,20,0</chromaticRect>" + kReferences,
       "chromaticRect of a shown key has no height. : keyboardX : k : 12\n"},
      {head + "<keyRange>5,5</keyRange>" + rects + kReferences,
       "keyRange is invalid. : keyboardX : k : 5,5\n"},
      {head + "<keyRange>-1,5</keyRange>" + rects + kReferences,
       "keyRange is invalid. : keyboardX : k : -1,5\n"},
      {head + "<keyRange>0,129</keyRange>" + rects + kReferences,
       "keyRange is invalid. : keyboardX : k : 0,129\n"},
      {head + "<chromaticRect>1,0,0,0,20</chromaticRect>",
       "chromaticRect is invalid. : keyboardX : k : 1,0,0,0,20\n"},
      {head + "<chromaticRect>14,0,0,0,20,20</chromaticRect>",
       "chromaticRect chromatic is invalid. : keyboardX : k : 14,0,0,0,20,20\n"},
      {head + "<chromaticRect>1,2,0,0,20,20</chromaticRect>",
       "chromaticRect pressed is invalid. : keyboardX : k : 1,2,0,0,20,20\n"},
      {head + "<chromaticOffset>1</chromaticOffset>",
       "chromaticOffset is invalid. : keyboardX : k : 1\n"},
      {head + "<chromaticOffset>-1,3</chromaticOffset>",
       "chromaticOffset chromatic is invalid. : keyboardX : k : -1,3\n"},
      {"<size>160,100</size>" + rects + kReferences,
       "There is no bitmap reference. : keyboardX : k\n"},
      {"<size>160,100</size><bitmapRef>none</bitmapRef>",
       "Unable to find bitmap. : keyboardX : k : none\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Refused(kKeyBitmap,
                      "<control><type>keyboardX</type><name>k</name>" + c.body + "</control>"),
              c.line);
  // The default range shows 128 keys; a range to 128 shows 129.
  EXPECT_NE(Build(kKeyBitmap, "<control><type>keyboardX</type><name>k</name>" + head + rects +
                                  kReferences + "</control>"),
            nullptr)
      << TakeMonitor();
  // Without a keyRange the end key is 128.
  EXPECT_EQ(Control<CQelKeyboardControl>("k").GetEndKey(), 128);
}

}  // namespace
