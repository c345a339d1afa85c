// The settings menu: its items with their enabled and checked marks, the developer gesture, each
// choice's writes into the instance's values and profile, the controller map, and the AMP-level
// conversion's decibel prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_controls_fixture.h"
#include "app/controls/app_controls.h"
#include "app/controls/settings_menu.h"

namespace {

// The controller map as a flag pair; records every action.
class CFakeSettingsActions : public ISettingsActions {
 public:
  // A negative map asks whether nothing is assigned; any other map asks whether the default is
  // assigned.
  bool IsDefaultMapping(AConductor&, int32_t map) override {
    return map < 0 ? !m_assigned : m_assigned && m_defaultMap;
  }
  // A map of 0 or more assigns the default, and a negative one clears it; each call is logged as,
  // for example, "map -1".
  void ApplyDefaultMapping(AConductor&, int32_t map) override {
    m_calls.push_back("map " + std::to_string(map));
    m_assigned = map >= 0;
    m_defaultMap = map >= 0;
  }
  // Logs the code and whether an instance was passed.
  void RunDeveloperCommand(int32_t code, CQelSystemObject* m_object) override {
    m_calls.push_back("developer " + std::to_string(code) + (m_object ? " on the instance" : ""));
  }
  bool m_assigned = false;
  bool m_defaultMap = false;
  std::vector<std::string> m_calls;
};

// One line per item, as "label" with ", enable" and ", checked" added when they apply; separators
// show as "----".
std::string Outline(const CSettingsMenu& menu) {
  GT::CTextOutString text;
  menu.GetItems().Describe(text);
  return text;
}

// Shown for zoom 62, maximum 80, 8 voices, a nonzero lower-CPU value and a map that can be set.
// Zoom 125 % is checked, and the 175 % and 200 % items are grey because their numbers, 87 and 100,
// exceed the maximum of 80.
const char kCommonItems[] =
    "----\n"
    "Zoom 100%, enable\n"
    "Zoom 125%, enable, checked\n"
    "Zoom 150%, enable\n"
    "Zoom 175%\n"
    "Zoom 200%\n"
    "----\n"
    "Set MIDI Control Mapping for OSTRAL-5, enable\n"
    "Clear MIDI Control Mapping\n"
    "----\n"
    "2 Voices, enable\n"
    "4 Voices, enable\n"
    "6 Voices, enable\n"
    "8 Voices, enable, checked\n"
    "----\n"
    "Optimize for Lower CPU Usage, enable, checked\n";

TEST(SettingsMenuTest, ItemsWithTheirMarks) {
  SettingsMenuState state;
  state.layout = 1;
  // 62 is the number that pairs with the 125 % item.
  state.zoom = 62;
  state.voices = 8;
  state.lowerCpu = 3;
  state.maximumZoom = 80;
  state.canSetMap = true;
  const std::string head = "VELTRA-6 Layout, enable\nOSTRAL-5 Layout, enable, checked\n";
  // With layout 1, the second layout item is checked.
  EXPECT_EQ(Outline(CSettingsMenu(state)), head + kCommonItems);

  // The developer flag adds a separator and the eight conversion and dump items after the common
  // items.
  state.developer = true;
  EXPECT_EQ(Outline(CSettingsMenu(state)),
            head + kCommonItems +
                "----\n"
                "Convert20160629B Reverb Time Table, enable\n"
                "Convert20160704 Env 1/2 Key Follow & VCO 1/2 Bend Sw, enable\n"
                "Convert20160712A MOD Sens, enable\n"
                "Convert20160712B AMP Level, enable\n"
                "Convert20160713 LFO RATE/FILTER CUTOFF (HD), enable\n"
                "Convert20160722A Chord Memory, enable\n"
                "Convert20160722B Step Sequencer, enable\n"
                "Dump20160713 Dump Factory Preset, enable\n");
}

TEST(SettingsMenuTest, CheckedAndEnabledByTheSettings) {
  // The leaves: 0-1 layouts, 2-6 zooms, 7 set map, 8 clear map, 9-12 voices, 13 lower CPU.
  auto marks = [](const SettingsMenuState& state) {
    // Separators are skipped, so positions in the strings count only leaves: layouts 0-1, zooms
    // 2-6, set and clear map 7-8, voices 9-12, lower CPU 13.
    const CSettingsMenu menu(state);
    std::string checked;
    std::string enabled;
    for (size_t i = 0; i < menu.GetItems().size(); ++i) {
      const UL::CMenuItem& item = menu.GetItems()[i];
      if (item.IsSeparator()) continue;
      checked += item.checked ? 'x' : '.';
      enabled += item.enabled ? 'e' : '-';
    }
    return checked + " " + enabled;
  };
  // clang-format off
  const struct { int32_t layout, zoom, voices, cpu, maxZoom; bool set, clear; const char* marks; }
      // Only the exact numbers check an item: zoom 63 and 5 voices check nothing, layout 2 checks
      // neither layout, and any nonzero CPU value checks lower CPU. A zoom item is enabled when
      // its number (50, 62, 75, 87, 100) is at most the maximum, so a maximum of 49 greys them
      // all. Set and clear follow their own flags.
      cases[] = {
      {0, 50, 2, 0, 100, false, false, "x.x......x.... eeeeeee--eeeee"},
      {1, 63, 5, 1, 87, true, true,    ".x...........x eeeeee-eeeeeee"},
      {2, 100, 6, 0, 49, false, true,  "......x....x.. ee------eeeeee"},
      {0, 87, 4, 3, 62, true, false,   "x....x....x..x eeee---e-eeeee"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SettingsMenuState state;
    state.layout = c.layout;
    state.zoom = c.zoom;
    state.voices = c.voices;
    state.lowerCpu = c.cpu;
    state.maximumZoom = c.maxZoom;
    state.canSetMap = c.set;
    state.canClearMap = c.clear;
    EXPECT_EQ(marks(state), c.marks) << c.zoom << " " << c.maxZoom;
  }
}

TEST(SettingsMenuTest, DeveloperItemsOnlyWithShiftCtrlAndTheRightButton) {
  // Bits: 1 Shift, 2 Ctrl, 4 right button, 8 Alt.
  // clang-format off
  const struct { uint32_t modifiers; bool developer; } cases[] = {
      {7, true}, {15, false}, {3, false}, {5, false}, {6, false}, {0, false},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(CSettingsMenu::IsDeveloperGesture(c.modifiers), c.developer) << c.modifiers;
}

TEST(SettingsMenuTest, DisabledAndUnknownLeavesChooseNothing) {
  SettingsMenuState state;
  state.maximumZoom = 75;
  const CSettingsMenu menu(state);
  using C = SettingsChoice;
  // -1 (dismissed) gives the empty choice.
  EXPECT_EQ(menu.GetChoice(-1), C{});
  // Leaf 4 is the 150 % zoom, whose number 75 equals the maximum and so still fits.
  EXPECT_EQ(menu.GetChoice(4), (C{C::kZoom, 75}));
  EXPECT_EQ(menu.GetChoice(5), C{});  // 175 % does not fit
  EXPECT_EQ(menu.GetChoice(7), C{});  // the map is already the default
  // The choice carries the lower-CPU kind with the number 0.
  EXPECT_EQ(menu.GetChoice(13), (C{C::kLowerCpu, 0}));
  // Leaf 14 would be the first developer item, which the menu does not have without the developer
  // flag.
  EXPECT_EQ(menu.GetChoice(14), C{});  // no developer items
}

class SettingsChoiceTest : public AppControlsTest {
 protected:
  void SetUp() override {
    AppControlsTest::SetUp();
    // The fake is replaced for each SetUp, so calls and map flags do not carry over when a loop
    // rebuilds with TearDown and SetUp.
    m_actions = CFakeSettingsActions();
    SetSettingsActions(&m_actions);
  }
  void TearDown() override {
    SetSettingsActions(nullptr);
    AppControlsTest::TearDown();
  }
  bool BuildMenu(bool withConductor = true) {
    // The button's values are, in order, layout, zoom, voices, cpu and dev.
    return Build(
        "<control><type>menuButton</type><name>menu</name><position>300,0</position>"
        "<bitmapRef>b2</bitmapRef><valueRef>vm.vs.layout</valueRef>"
        "<valueRef>vm.vs.zoom</valueRef><valueRef>vm.vs.voices</valueRef>"
        "<valueRef>vm.vs.cpu</valueRef><valueRef>vm.vs.dev</valueRef></control>",
        withConductor);
  }
  // Opens the menu with the modifiers and chooses the leaf.
  bool Choose(int32_t leaf, uint32_t modifiers = 0) {
    // The answer is queued before the menu opens at 310,10 on the button; modifiers 7 make the
    // menu add the developer items.
    m_popups.m_menuAnswers.push_back(leaf);
    UL::CMouseEvent event;
    event.kind = UL::CMouseEvent::kDown;
    event.point = GT::CPoint(310, 10);
    event.modifiers = modifiers;
    return Control<CMenuButtonControl>("menu").ShowSettingsMenu(event);
  }
  // The profile's remembered values as "name=number".
  std::vector<std::string> Profile() {
    std::vector<QelProfileEntry> entries;
    m_object->bufferObject->LoadProfileValues(entries);
    std::vector<std::string> out;
    // Lists what the buffer object remembers in the profile, in its own order.
    for (const QelProfileEntry& e : entries) out.push_back(e.name + "=" + std::to_string(e.number));
    return out;
  }
  std::string LastMenu() { return m_popups.m_menus.empty() ? "" : m_popups.m_menus.back().outline; }

  CFakeSettingsActions m_actions;
};

TEST_F(SettingsChoiceTest, EachChoiceWritesItsValues) {
  using V = std::vector<std::string>;
  // clang-format off
  const struct { int32_t leaf; uint32_t modifiers; V writes; V profile; const char* value;
                 // Zoom is set directly, with no edit record, but is still stored in the profile.
                 // Voices is written but not stored. Choosing the map writes no value and leaves
                 // layout at 0. Developer leaves 14 and 21 write dev 16 and 23, and run that code
                 // on the instance.
                 int32_t number; V calls; } cases[] = {
      {1, 0, {"layout=1 final"}, {"vm.vs.layout=1"}, "layout", 1, {}},
      {3, 0, {}, {"vm.vs.zoom=62"}, "zoom", 62, {}},  // straight into the value
      {6, 0, {}, {"vm.vs.zoom=100"}, "zoom", 100, {}},
      {10, 0, {"voices=4 final"}, {}, "voices", 4, {}},
      {13, 0, {"cpu=3 final"}, {"vm.vs.cpu=3"}, "cpu", 3, {}},
      {7, 0, {}, {}, "layout", 0, {"map 0"}},
      {14, 7, {"dev=16 final"}, {}, "dev", 16, {"developer 16 on the instance"}},
      {21, 7, {"dev=23 final"}, {}, "dev", 23, {"developer 23 on the instance"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    ASSERT_TRUE(BuildMenu()) << TakeMonitor();
    EXPECT_TRUE(Choose(c.leaf, c.modifiers)) << c.leaf;
    EXPECT_EQ(m_edits.Take(), c.writes) << c.leaf;
    EXPECT_EQ(Profile(), c.profile) << c.leaf;
    EXPECT_EQ(Number(c.value), c.number) << c.leaf;
    EXPECT_EQ(m_actions.m_calls, c.calls) << c.leaf;
    // Each case gets a new instance and a fresh fake.
    TearDown();
    SetUp();
  }
}

TEST_F(SettingsChoiceTest, RepeatedChoicesWriteAgainOrToggle) {
  ASSERT_TRUE(BuildMenu()) << TakeMonitor();
  using V = std::vector<std::string>;
  EXPECT_TRUE(Choose(1));
  // The profile keeps one entry per value, holding its latest number.
  EXPECT_TRUE(Choose(1));  // checked already: written, completed and stored again
  EXPECT_EQ(m_edits.Take(), (V{"layout=1 final", "layout=1 final"}));
  EXPECT_TRUE(Choose(13));
  EXPECT_EQ(Number("cpu"), 3);
  // From 3 the item writes 0, and a third choice would turn it back on.
  EXPECT_TRUE(Choose(13));
  EXPECT_EQ(Number("cpu"), 0);
  EXPECT_EQ(m_edits.Take(), (V{"cpu=3 final", "cpu=0 final"}));
  EXPECT_EQ(Profile(), (V{"vm.vs.layout=1", "vm.vs.cpu=0"}));
}

TEST_F(SettingsChoiceTest, DismissedOrDisabledChangesNothing) {
  ASSERT_TRUE(BuildMenu()) << TakeMonitor();
  // With a maximum of 80, the 175 % and 200 % items turn grey for the menus that follow.
  m_root->m_maximumZoom = 80;
  EXPECT_FALSE(Choose(-1));
  EXPECT_FALSE(Choose(5));  // 175 % is grey
  EXPECT_FALSE(Choose(15));  // no developer items without the gesture
  EXPECT_TRUE(m_edits.Take().empty());
  EXPECT_TRUE(Profile().empty());
  EXPECT_EQ(Number("zoom"), 100);
  // The menu opens three times even though nothing is chosen.
  EXPECT_EQ(m_popups.m_menus.size(), 3u);
  EXPECT_EQ(m_popups.m_menus[0].marked, -1);
  // Zoom is still 100, so 200 % stays checked while grey.
  EXPECT_NE(LastMenu().find("Zoom 150%, enable\nZoom 175%\nZoom 200%, checked\n"),
            std::string::npos);
}

TEST_F(SettingsChoiceTest, ControllerMapItemsFollowTheTable) {
  ASSERT_TRUE(BuildMenu()) << TakeMonitor();
  const std::string bothGrey =
      "Set MIDI Control Mapping for OSTRAL-5\nClear MIDI Control Mapping\n";
  const std::string setOnly =
      "Set MIDI Control Mapping for OSTRAL-5, enable\nClear MIDI Control Mapping\n";
  const std::string clearOnly =
      "Set MIDI Control Mapping for OSTRAL-5\nClear MIDI Control Mapping, enable\n";
  // With nothing assigned, clearing is grey, so choosing it does nothing and returns false.
  EXPECT_FALSE(Choose(8));  // nothing assigned: clearing is grey
  EXPECT_NE(LastMenu().find(setOnly), std::string::npos);
  // Assigning the default makes setting grey and clearing available in the next menu.
  EXPECT_TRUE(Choose(7));
  EXPECT_EQ(m_actions.m_calls, std::vector<std::string>{"map 0"});
  EXPECT_FALSE(Choose(7));  // the default map in force: setting is grey
  EXPECT_NE(LastMenu().find(clearOnly), std::string::npos);
  EXPECT_TRUE(Choose(8));
  EXPECT_EQ(m_actions.m_calls, (std::vector<std::string>{"map 0", "map -1"}));
  EXPECT_TRUE(m_edits.Take().empty());

  // Without the instance's conductor there is no map to offer.
  TearDown();
  SetUp();
  ASSERT_TRUE(BuildMenu(false)) << TakeMonitor();
  // With false, the fixture builds without a conductor, and the menu then offers neither map item.
  EXPECT_EQ(Control<CMenuButtonControl>("menu").GetConductor(), nullptr);
  EXPECT_FALSE(Choose(7));
  EXPECT_NE(LastMenu().find(bothGrey), std::string::npos);
  EXPECT_TRUE(Choose(1));  // the rest works
}

TEST_F(SettingsChoiceTest, ProductActionsAskTheConductorsTable) {
  // The fake installed by SetUp is removed here, so the product's own actions answer using the
  // conductor's table.
  SetSettingsActions(nullptr);
  ASSERT_TRUE(BuildMenu()) << TakeMonitor();
  // A table without rows has nothing assigned and nothing to assign.
  EXPECT_FALSE(Choose(7));
  EXPECT_NE(LastMenu().find("Set MIDI Control Mapping for OSTRAL-5\nClear MIDI Control Mapping\n"),
            std::string::npos);
}

TEST_F(SettingsChoiceTest, AmpLevelPromptEditsOverTheMainPanel) {
  ASSERT_TRUE(BuildMenu()) << TakeMonitor();
  CAmpLevelPopupPrompt prompt;
  std::string text = "old";
  m_popups.m_editAnswers.push_back({true, "-6"});
  // The edit box starts from "(dB)", not from the passed text, and sits at 700,60,750,80 with the
  // lcd font.
  EXPECT_TRUE(prompt.AskDecibels(m_object, text));
  EXPECT_EQ(text, "-6");
  ASSERT_EQ(m_popups.m_edits.size(), 1u);
  EXPECT_EQ(m_popups.m_edits[0].start, "(dB)");
  EXPECT_EQ(Describe(m_popups.m_edits[0].rect), "700,60,750,80");
  EXPECT_TRUE(m_popups.m_edits[0].hasFont);
  EXPECT_EQ(m_popups.m_edits[0].font.face, "lcd");
  EXPECT_FALSE(m_popups.m_edits[0].hidden);
  // Cancelled: the typed text is empty.
  EXPECT_FALSE(prompt.AskDecibels(m_object, text));
  // A cancelled prompt returns false and leaves the text empty rather than keeping "-6".
  EXPECT_EQ(text, "");
  // No instance, no panel: cancelled without an edit box.
  EXPECT_FALSE(prompt.AskDecibels(nullptr, text));
  // A null instance returns false before any box opens, so the count stays at 2.
  EXPECT_EQ(m_popups.m_edits.size(), 2u);
}

}  // namespace
