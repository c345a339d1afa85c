// The product's script builds every instance's panels without a single error line: read and
// built as the module does it with every line on the monitor kept, and through the module for
// the instance that starts it and a later one, with main's title label in place. Main's two
// layouts each reach every host parameter through a control whose values all resolve, fit the
// sizes main gives them and their background pictures, and the knobs' value tips name the ends
// of every value text table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "app/root_panel.h"
#include "app/ui_services.h"
#include "midi/functors.h"
#include "midi/midi_manager.h"
#include "midi/midi_struct.h"
#include "instance/cc_assign_table.h"
#include "app/controls/control_factory.h"
#include "plugin/tests/bridge_fixture.h"
#include "qel/model/environment.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system.h"
#include "qel/view/button_control.h"
#include "qel/view/drag_control.h"
#include "qel/view/label_control.h"
#include "qel/view/panel.h"
#include "qel/view/tip_bar_operator.h"
#include "qel/view/resource_manager.h"
#include "qel/view/view_manager.h"
#include "qel/view/view_object.h"
#include "qel/view/view_platform.h"

namespace bridge_test {
namespace {

class ProductViewTest : public ModuleTest {
 protected:
  static CQelViewObject* Views(Plugin& plugin) {
    CQelSystemObject* instance = plugin.m_processor->Instance();
    return instance ? static_cast<CQelViewObject*>(instance->viewObject) : nullptr;
  }
  static CQelPanel* Layout(Plugin& plugin, int layout) {
    CQelViewObject* views = Views(plugin);
    return views ? views->FindPanel("main.layout" + std::to_string(layout)) : nullptr;
  }
  // Every control under the panel, with the panel that holds it.
  static void ForEachControl(CQelPanel& panel,
                             const std::function<void(CQelPanel&, CQelControl&)>& visit) {
    for (auto& control : panel.GetControls()) visit(panel, *control);
    for (auto& child : panel.GetChildPanels()) ForEachControl(*child, visit);
  }
  // The drag control of the layout whose first value is the named one.
  static CQelDragControl* DragControlOf(Plugin& plugin, int layout, const std::string& name) {
    CQelValue* value = plugin.Value(name);
    CQelDragControl* found = nullptr;
    CQelPanel* panel = Layout(plugin, layout);
    if (!panel || !value) return nullptr;
    ForEachControl(*panel, [&](CQelPanel&, CQelControl& control) {
      auto* drag = dynamic_cast<CQelDragControl*>(&control);
      if (drag && !found && !drag->GetValueReferences().empty() && drag->GetValue(0) == value)
        found = drag;
    });
    return found;
  }
};

// Width and height of a BMP file; 0, 0 when it cannot be read.
std::pair<int32_t, int32_t> BmpSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char header[26] = {};
  if (!in.read(header, sizeof header) || header[0] != 'B' || header[1] != 'M') return {0, 0};
  auto at = [&](int offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(header[offset + i]);
    return static_cast<int32_t>(v);
  };
  return {at(18), at(22)};
}

TEST(ProductScriptViewTest, ReadsAndBuildsAnInstanceWithoutAnErrorLine) {
  GT::CTextOutString monitor;
  SetMonitorTextOut(&monitor);
  CQelSystem& system = CQelSystem::GetInstance();
  // As the module does: the application's control kinds, and the panels open their pictures
  // through the window library.
  CModuleB::InstallViewLayer();
  CQelMidiStruct::InstallFactory();
  CQelMidiManager::GetInstance().Install();
  CQelEnvironment::GetInstance().scriptFolder = VELTRA_PLUGIN_DIR "/Script";
  system.ClearDefinitions();
  EXPECT_TRUE(system.ReadScriptFile(VELTRA_PLUGIN_DIR "/Script/Script.xml"));
  EXPECT_TRUE(system.CreateResources());
  CQelSystemObject* instance = system.CreateObject();
  ASSERT_NE(instance, nullptr) << monitor;
  EXPECT_NE(instance->viewObject, nullptr);
  system.DestroyObject(instance);
  system.ClearDefinitions();
  CQelControlFactory::SetInstance(nullptr);
  SetMonitorTextOut(nullptr);
  EXPECT_EQ(static_cast<const std::string&>(monitor), "");
}

TEST_F(ProductViewTest, EveryInstanceBuildsItsPanelsWithoutAnErrorLine) {
  Plugin& first = Make();
  ASSERT_NE(Views(first), nullptr);
  EXPECT_TRUE(m_messages.empty()) << m_messages.front();
  GT::CTextOutString monitor;
  SetMonitorTextOut(&monitor);
  Plugin& second = Make();
  InstallMonitorTextOut(true);
  EXPECT_EQ(static_cast<const std::string&>(monitor), "");
  for (Plugin* plugin : {&first, &second}) {
    CQelViewObject* views = Views(*plugin);
    ASSERT_NE(views, nullptr);
    ASSERT_NE(views->FindRootPanel("main"), nullptr);
    auto* title = dynamic_cast<CQelLabelControl*>(views->FindControl("main.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), "VELTRA-6");
  }
}

// Each layout shows a control for every host parameter, every control's values resolve, and
// each layout's panel, main's size for it and its background picture agree. Switching the
// layout value opens the other layout alone.
TEST_F(ProductViewTest, EachLayoutReachesEveryHostParameterWithResolvedValues) {
  Plugin& plugin = Make();
  CQelViewObject* views = Views(plugin);
  ASSERT_NE(views, nullptr);
  CQelRootPanel* main = views->FindRootPanel("main");
  ASSERT_NE(main, nullptr);
  const auto& hostNames = CCcAssignTable::GetHostParameterNames();
  ASSERT_EQ(hostNames.size(), 94u);
  ASSERT_EQ(main->GetSizes().size(), 2u);
  for (int layout = 0; layout < 2; ++layout) {
    SCOPED_TRACE(layout);
    CQelPanel* panel = Layout(plugin, layout);
    ASSERT_NE(panel, nullptr);
    const GT::CSize size = main->GetSizes()[static_cast<size_t>(layout)];
    EXPECT_EQ(panel->GetRect().Width(), size.cx);
    EXPECT_EQ(panel->GetRect().Height(), size.cy);
    EXPECT_EQ(BmpSize(VELTRA_PLUGIN_DIR "/Script/MainBack" + std::to_string(layout) + ".bmp"),
              std::make_pair(size.cx, size.cy));
    std::set<CQelValue*> shown;
    ForEachControl(*panel, [&](CQelPanel& holder, CQelControl& control) {
      const std::string name = control.GetAbsoluteName();
      const GT::CRect& rect = control.GetRect();
      EXPECT_TRUE(rect.left >= holder.GetRect().left && rect.top >= holder.GetRect().top &&
                  rect.left < holder.GetRect().right && rect.top < holder.GetRect().bottom)
          << name << " starts outside its panel";
      const auto count = static_cast<int32_t>(control.GetValueReferences().size());
      for (int32_t i = 0; i < count; ++i) {
        CQelValue* value = control.GetValue(i);
        EXPECT_NE(value, nullptr) << name << " value " << i;
        shown.insert(value);
      }
    });
    for (const std::string& name : hostNames) {
      CQelValue* value = plugin.Value(name);
      ASSERT_NE(value, nullptr) << name;
      EXPECT_TRUE(shown.count(value)) << name << " has no control";
    }
  }
  main->RequestOpen();  // as the editor does
  // Under Windows main opens only inside the host's window; the editor's GUI tests switch the
  // layouts there.
  if (!main->IsOpen()) return;
  for (const int layout : {0, 1, 0}) {
    plugin.Edit("vm.vs.panelSize", layout);
    EXPECT_TRUE(Layout(plugin, layout)->IsOpen()) << layout;
    EXPECT_FALSE(Layout(plugin, 1 - layout)->IsOpen()) << layout;
  }
}

// Each of main's command buttons names a functor that the module has registered, with the
// command word its functor knows.
TEST_F(ProductViewTest, EveryCommandButtonRunsARegisteredFunctor) {
  Plugin& plugin = Make();
  ASSERT_NE(Views(plugin), nullptr);
  // A name that a functor holds cannot be taken again.
  class CProbe : public IQelFunctor {
   public:
    std::string Invoke(const std::string&, CQelSystemObject*) override { return ""; }
  } probe;
  const std::set<std::string> known = {"ManagePatchBank new",
                                       "ManagePatchBank delete",
                                       "ManagePatchBank import",
                                       "ManagePatchBank export",
                                       "ManagePatch save",
                                       "ManagePatchA sendTemp",
                                       "ManagePatchA getTemp",
                                       "ExoLink ",
                                       "About ",
                                       "Help "};
  std::set<std::string> found;
  for (const int layout : {0, 1}) {
    CQelPanel* panel = Layout(plugin, layout);
    ASSERT_NE(panel, nullptr) << layout;
    ForEachControl(*panel, [&](CQelPanel&, CQelControl& control) {
      auto* button = dynamic_cast<CQelUnlatchButton*>(&control);
      if (!button || control.GetKindName() != CQelUnlatchButton::Kind()) return;
      const std::string& name = button->GetFunction();
      EXPECT_FALSE(CQelFunctorManager::GetInstance().Register(name, &probe))
          << control.GetAbsoluteName() << " runs " << name;
      const std::string command = name + " " + button->GetArguments();
      EXPECT_TRUE(known.count(command)) << control.GetAbsoluteName() << " runs " << command;
      found.insert(command);
    });
  }
  EXPECT_EQ(found, known);
}

// The value tip of a knob at both ends of its value's range: the first and last text of each
// value text table, the offsets and the units, in both layouts.
TEST_F(ProductViewTest, KnobValueTipsNameBothEndsOfTheirValues) {
  struct Case {
    const char* value;
    int32_t number;
    const char* tip;
  };
  // clang-format off
  const Case cases[] = {
      {"fm.PATCH.LFO.LFO WAVE",              0,    "SIN"},
      {"fm.PATCH.LFO.LFO WAVE",              5,    "RANDOM 2"},
      {"fm.PATCH.OSC1.VCO1 WAVE",            5,    "NOISE"},
      {"fm.PATCH.OSC1.VCO PWM SOURCE",       5,    "ENV2-"},
      {"fm.PATCH.OSC2.VCO2 RANGE",           0,    "64FEET"},
      {"fm.PATCH.OSC2.VCO2 RANGE",           5,    "2FEET"},
      {"fm.PATCH.CTRL.ASSIGN MODE",          3,    "POLY2"},
      {"fm.PATCH.NAME3.VCF SLOPE",           0,    "-24dB"},
      {"fm.PATCH.NAME3.EFFECT TYPE",         5,    "PHASER"},
      {"fm.PATCH.NAME3.DELAY TYPE",          5,    "DELAY+CHORUS"},
      {"fm.PATCH.NAME3.REVERB TYPE",         5,    "MODULATION"},
      {"fm.PATCH.NAME2.BEND GAIN",           3,    "x4"},
      {"fm.PATCH.CTRL.PORTAMENTO",           0,    "OFF"},
      {"fm.PATCH.EFX.DELAY LEVEL",           255,  "255"},
      {"fm.PATCH.NAME2.BEND SENS VCO",       0,    "x0.00"},
      {"fm.PATCH.NAME2.BEND SENS VCF",       255,  "x1.00"},
      {"fm.PATCH2.DLY.DELAY HIGH CUT",       0,    "630Hz"},
      {"fm.PATCH2.DLY.DELAY HIGH CUT",       13,   "12.5kHz"},
      {"fm.PATCH2.DLY.DELAY HIGH CUT",       14,   "Flat"},
      {"fm.PATCH2.DLY.DELAY HF DAMP FREQ",   13,   "12.5kHz"},
      {"fm.PATCH2.DLY.DELAY HF DAMP",        80,   "-40.0dB"},
      {"fm.PATCH2.DLY.DELAY LF DAMP",        81,   "-INF"},
      {"fm.PATCH2.DLY.DELAY LF DAMP FREQ",   0,    "80Hz"},
      {"fm.PATCH2.DLY.DELAY LF DAMP FREQ",   10,   "800Hz"},
      {"fm.PATCH2.CHO.CHORUS PRE DELAY",     80,   "40.0ms"},
      {"fm.PATCH2.CHO.CHORUS LOW CUT",       0,    "Flat"},
      {"fm.PATCH2.FL.FLANGER LOW CUT",       17,   "800Hz"},
      {"fm.PATCH2.REV.REVERB HIGH CUT",      14,   "Flat"},
      {"fm.PATCH2.REV.REVERB PRE DELAY",     100,  "100ms"},
      {"fm.PATCH2.DLY.DELAY TAP TIME",       0,    "0%"},
      {"fm.PATCH.NAME2.CONDITION",           0,    "-128"},
      {"fm.PATCH.NAME2.CONDITION",           255,  "127"},
      {"fm.PATCH.CTRL.BEND RANGE",           23,   "24 semi"},
      {"fm.PATCH.NAME1.ARPEGGIO MODE",       0,    "1"},
      {"fm.SYSTEM.COM.MASTER TUNE",          -100, "430.0 Hz"},
      {"fm.PATCH2.LFO.LFO RATE H",           1065353216, "1.000"},
      {"fm.PATCH.FLT.VCF CUTOFF",            200,  "200"},
  };
  // clang-format on
  Plugin& plugin = Make();
  for (int layout = 0; layout < 2; ++layout)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.number) + " layout " +
                   std::to_string(layout));
      CQelDragControl* control = DragControlOf(plugin, layout, c.value);
      ASSERT_NE(control, nullptr);
      auto* tip = dynamic_cast<CQelSingleTipBarOperator*>(control->GetTipBarOperator());
      ASSERT_NE(tip, nullptr);
      plugin.Edit(c.value, c.number);
      ASSERT_EQ(plugin.Number(c.value), c.number);
      EXPECT_EQ(tip->GetText(), c.tip);
    }
}

// Every panel under the panel, the panel first.
void ForEachPanel(CQelPanel& panel, const std::function<void(CQelPanel&)>& visit) {
  visit(panel);
  for (auto& child : panel.GetChildPanels()) ForEachPanel(*child, visit);
}

bool Overlap(const GT::CRect& a, const GT::CRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const GT::CRect& inner, const GT::CRect& outer, int32_t margin = 0) {
  return inner.left >= outer.left + margin && inner.top >= outer.top + margin &&
         inner.right <= outer.right - margin && inner.bottom <= outer.bottom - margin;
}

std::string Describe(const GT::CRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// The largest zoom offered is worked out from the layout in use: on a 1920 x 1080 screen (the
// window-less build's) the wide layout (1920 x 1208) zooms to 79, so the menu offers 150 %, the
// compact one (1344 x 1482) to 64, 125 %; switching caps the zoom at the new layout's maximum.
TEST_F(ProductViewTest, EachLayoutOffersTheZoomsThatFitIt) {
  Plugin& plugin = Make();
  CQelRootPanel* main = Views(plugin)->FindRootPanel("main");
  ASSERT_NE(main, nullptr);
  const GT::CSize screen = CRootPanel::GetScreenSize();
  auto fits = [&](int32_t layout) {
    const GT::CSize& size = main->GetSizes().at(static_cast<size_t>(layout));
    return std::min((screen.cx - 40) * 100 / size.cx, (screen.cy - 120) * 100 / size.cy);
  };
  if (screen == GT::CSize(1920, 1080)) {
    EXPECT_EQ(fits(0), 79);
    EXPECT_EQ(fits(1), 64);
  }
  plugin.Edit("vm.vs.zoom", 75);
  int32_t zoom = 75;
  for (const int32_t layout : {0, 1, 0}) {
    SCOPED_TRACE(layout);
    plugin.Edit("vm.vs.panelSize", layout);
    EXPECT_EQ(main->GetMaximumZoom(), fits(layout));
    main->GetZoom();
    zoom = std::min(zoom, fits(layout));
    EXPECT_EQ(plugin.Number("vm.vs.zoom"), zoom);
  }
}

// Both layouts at every zoom the settings menu offers: no two labels of a panel overlap (the
// captions of neighbouring controls included), every control and section lies inside the panel
// that holds it, and nothing of a layout comes within 8 view pixels of the window's edge, in
// view pixels and in the zoomed window's.
TEST_F(ProductViewTest, EachLayoutKeepsCaptionsApartAndControlsInsideAtEveryZoom) {
  Plugin& plugin = Make();
  CQelRootPanel* main = Views(plugin)->FindRootPanel("main");
  ASSERT_NE(main, nullptr);
  constexpr int32_t kMargin = 8;
  for (const int32_t layout : {0, 1}) {
    plugin.Edit("vm.vs.panelSize", layout);
    CQelPanel* panel = Layout(plugin, layout);
    ASSERT_NE(panel, nullptr);
    for (const int32_t zoom : {50, 62, 75, 87, 100}) {
      SCOPED_TRACE("layout " + std::to_string(layout) + " zoom " + std::to_string(zoom));
      plugin.Edit("vm.vs.zoom", zoom);
      const GT::CRect window = main->GetRect();
      const GT::CRect zoomed = main->ViewToScreenRectRounded(window);
      // The margin's whole window pixels: the window rounds a view edge down or up by one.
      const int32_t zoomedMargin = kMargin * main->GetZoom() / 100;
      auto checkEdge = [&](const std::string& name, const GT::CRect& r) {
        EXPECT_TRUE(Inside(r, window, kMargin)) << name << " at " << Describe(r);
        EXPECT_TRUE(Inside(main->ViewToScreenRectOuter(r), zoomed, zoomedMargin)) << name;
      };
      ForEachPanel(*panel, [&](CQelPanel& holder) {
        std::vector<CQelLabelControl*> labels;
        for (auto& control : holder.GetControls()) {
          const std::string name = control->GetAbsoluteName();
          EXPECT_TRUE(Inside(control->GetRect(), holder.GetRect()))
              << name << " at " << Describe(control->GetRect()) << " outside "
              << Describe(holder.GetRect());
          checkEdge(name, control->GetRect());
          auto* label = dynamic_cast<CQelLabelControl*>(control.get());
          if (label && !label->GetText().empty()) labels.push_back(label);
        }
        for (auto& child : holder.GetChildPanels()) {
          EXPECT_TRUE(Inside(child->GetRect(), holder.GetRect())) << child->GetAbsoluteName();
          checkEdge(child->GetAbsoluteName(), child->GetRect());
        }
        for (size_t i = 0; i < labels.size(); ++i)
          for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(Overlap(labels[i]->GetRect(), labels[j]->GetRect()))
                << labels[i]->GetText() << " and " << labels[j]->GetText() << " in "
                << holder.GetAbsoluteName();
      });
    }
  }
}

}  // namespace
}  // namespace bridge_test
