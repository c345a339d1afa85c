#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/perform/arpeggio.h"
#include "engine/perform/kbd_ctrl.h"
#include "engine/perform/tests/recording_assign.h"

namespace {

struct Keyboard {
  Keyboard() {
    arp.Init();
    arp.SetPlayOrder(true);
  }
  // Space-separated events: "+60/100" key on, "-60" key off.
  std::string Play(const std::string& events) {
    std::istringstream in(events);
    std::string e;
    while (in >> e) {
      const int key = std::stoi(e.substr(1));
      const size_t slash = e.find('/');
      const int velocity =
          slash == std::string::npos ? (e[0] == '+' ? 100 : 0) : std::stoi(e.substr(slash + 1));
      if (e[0] == '+')
        kbd.NoteOn(static_cast<uint8_t>(key), static_cast<uint8_t>(velocity));
      else
        kbd.NoteOff(static_cast<uint8_t>(key), static_cast<uint8_t>(velocity));
    }
    return assign.Take();
  }

  RecordingAssign assign;
  CKbdArp arp{assign};
  CKbdCtrl kbd{arp, assign};
};

TEST(KbdCtrl, DirectPathWithHold) {
  struct Case {
    const char* name;
    int keyMode;
    const char* held;  // played with the hold set
    const char* then;  // played afterwards
    bool releaseHold;  // clear the hold instead of playing `then`
    const char* heldOut;  // what `held` sends
    const char* out;  // what follows
    // clang-format off
  } const cases[] = {
      {"a new chord ends the held one, least recent first", 0, "+60 +64 +67 -60 -64 -67", "+62", false,
       "+60/100 +64/100 +67/100", "-60 -64 -67 +62/100"},
      {"a key pressed again moves to the back", 0, "+60 +64 +67 +60 -60 -64 -67", "+62", false,
       "+60/100 +64/100 +67/100 +60/100", "-64 -67 -60 +62/100"},
      {"clearing the hold in the order of presses", 0, "+64 +60 +67 -64 -60 -67", "", true,
       "+64/100 +60/100 +67/100", "-64 -60 -67"},
      {"key mode 1: clearing the hold from the highest key down", 1, "+64 +60 +67 -64 -60 -67", "", true,
       "+64/100 +60/100 +67/100", "-67 -64 -60"},
      {"a latched key pressed again while another key is down plays again", 0, "+64 +60 -60", "+60", false,
       "+64/100 +60/100", "+60/100"},
      {"a key never pressed released with the hold set is held back", 0, "-70", "", true, "", "-70"},
      {"... and a new chord ends it too", 0, "-70", "+62", false, "", "-70 +62/100"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyboard k;
    k.kbd.SetKeyMode(c.keyMode);  // takes effect at the next key-on
    k.kbd.SetDirectHold(true);
    EXPECT_EQ(k.Play(c.held), c.heldOut);
    if (c.releaseHold) {
      k.kbd.SetDirectHold(false);
      EXPECT_EQ(k.assign.Take(), c.out);
    } else {
      EXPECT_EQ(k.Play(c.then), c.out);
    }
  }
}

TEST(KbdCtrl, DirectPathPassesThroughAndRemembers) {
  Keyboard k;
  EXPECT_EQ(k.Play("+60/90 +64/200 -60/30 -50"), "+60/90 +64/127 -60/30 -50/0");
  EXPECT_EQ(k.kbd.Velocity(64), 127);
  EXPECT_EQ(k.kbd.KeyOrder(0), 64);
  EXPECT_EQ(k.kbd.KeyOrder(1), 60);
  EXPECT_EQ(k.kbd.KeyOrder(2), -1);
  // Keys above 127 change nothing, not even the remembered velocity or order.
  EXPECT_EQ(k.Play("+128/50 -200"), "");
  EXPECT_EQ(k.kbd.KeyOrder(2), -1);
  // A key mode request waits for the next key-on.
  k.kbd.SetKeyMode(2);
  EXPECT_EQ(k.kbd.KeyMode(), 0);
  EXPECT_EQ(k.kbd.SetKeyMode(2), 2);
  k.Play("-64 +61 -61");
  EXPECT_EQ(k.kbd.KeyMode(), 1);
}

// The keys the controller counts as down, those the hold keeps, and those in the arpeggio.
std::string KeyState(const Keyboard& k) {
  std::string down, held, arp;
  for (int key = 0; key < 128; ++key) {
    const std::string s = ' ' + std::to_string(key);
    if (k.kbd.DirectNotes().IsSet(key) || k.kbd.HeldKeys().Contains(key)) down += s;
    if (k.kbd.DirectLatched().IsSet(key) || k.kbd.ArpLatchedKeys().Contains(key)) held += s;
    if (k.arp.Listed(key)) arp += s;
  }
  return "down" + down + ", held" + held + ", arp" + arp;
}

TEST(KbdCtrl, AllNotesOffReleasesEveryKeyDown) {
  struct Case {
    const char* name;
    bool arpeggiator, hold;
    const char* played;
    const char* sent;  // what All Notes Off sends the assigner
    const char* after;  // the key state after it, and after a late note-off of each key
    const char* unheld;  // what clearing the hold sends then
    // clang-format off
  } const cases[] = {
      {"direct: the voices end first, then each key", false, false, "+60 +64",
       "cc123=0 -60 -64", "down, held, arp", ""},
      {"direct, hold: the keys stay held", false, true, "+60 +64",
       "cc123=0", "down, held 60 64, arp", "-60 -64"},
      {"direct, hold: keys held before stay held", false, true, "+60 +64 -60 -64",
       "cc123=0", "down, held 60 64, arp", "-60 -64"},
      {"arpeggiator: its keys leave it", true, false, "+60 +64",
       "cc123=0", "down, held, arp", ""},
      {"arpeggiator, hold: the keys stay held in the arpeggio", true, true, "+60 +64",
       "cc123=0", "down, held 60 64, arp 60 64", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyboard k;
    k.kbd.SetArpRouting(c.arpeggiator);
    k.kbd.SetDirectHold(c.hold);
    k.kbd.SetArpHold(c.hold);
    k.Play(c.played);
    k.kbd.AllNotesOff();
    EXPECT_EQ(k.assign.Take(), c.sent);
    EXPECT_EQ(KeyState(k), c.after);
    k.Play("-60 -64");
    EXPECT_EQ(KeyState(k), c.after) << "a note-off for a released key changes nothing";
    k.kbd.SetDirectHold(false);
    k.kbd.SetArpHold(false);
    EXPECT_EQ(k.assign.Take(), c.unheld);
    EXPECT_EQ(KeyState(k), "down, held, arp");
  }
}

TEST(KbdCtrl, ArpeggiatorPathWithHold) {
  Keyboard k;
  k.kbd.SetArpRouting(true);
  EXPECT_EQ(k.Play("+60/80 +64 +60/90"), "");
  EXPECT_EQ(k.arp.KeyCount(), 2);
  EXPECT_EQ(k.kbd.Velocity(60), 90);
  k.kbd.SetArpHold(true);
  k.Play("-64");
  EXPECT_EQ(k.arp.KeyCount(), 2);  // a released key stays in the arpeggio
  EXPECT_EQ(k.kbd.ArpLatchedKeys().Count(), 1);
  // A latched key pressed again while another is held is held again without entering twice.
  k.Play("+64");
  EXPECT_EQ(k.arp.KeyCount(), 2);
  EXPECT_EQ(k.kbd.ArpLatchedKeys().Count(), 0);
  // A key-off for a key that is not held does nothing.
  k.Play("-70 -64 -60");
  EXPECT_EQ(k.arp.KeyCount(), 2);
  EXPECT_EQ(k.kbd.ArpLatchedKeys().Count(), 2);
  // The first key after all keys were lifted replaces the latched ones.
  k.Play("+67");
  EXPECT_EQ(k.arp.KeyCount(), 1);
  EXPECT_TRUE(k.arp.Listed(67));
  // Clearing the hold releases the latched keys.
  k.Play("-67");
  k.kbd.SetArpHold(false);
  EXPECT_EQ(k.arp.KeyCount(), 0);
  EXPECT_EQ(k.assign.Take(), "");
}

TEST(KbdCtrl, ResyncOnTheBeat) {
  struct Case {
    int division, requestAt, actsAt;
  } const cases[] = {{2, 30, 36}, {3, 30, 48}, {0, 24, 24}, {5, 1, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.division);
    Keyboard k;
    k.kbd.SetArpRouting(true);
    k.kbd.SetResyncDivision(c.division);
    k.Play("+60/80 +64/90");
    k.kbd.SetArpHold(true);
    k.Play("-64");
    int tick = 1;
    for (; tick < c.requestAt; ++tick) k.kbd.CountTick();
    k.kbd.RequestResync();
    for (; tick <= 60 && k.kbd.ResyncRequested(); ++tick) {
      k.kbd.CountTick();
      k.kbd.ClockTick();
    }
    EXPECT_EQ(tick - 1, c.actsAt);
    // The same keys, held before latched, each with its last velocity.
    EXPECT_EQ(k.arp.KeyCount(), 2);
    EXPECT_EQ(k.arp.Slot(0), 60);
    EXPECT_EQ(k.arp.Slot(1), 64);
    EXPECT_EQ(k.arp.KeyVelocity(64), 90);
    EXPECT_TRUE(k.kbd.HeldKeys().Contains(60));
    EXPECT_TRUE(k.kbd.ArpLatchedKeys().Contains(64));
  }
}

}  // namespace
