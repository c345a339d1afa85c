// The product's script builds every instance's panels without a single error line: read and
// built as the module does it with every line on the monitor kept, and through the module for
// the instance that starts it and a later one, with main's title label in place.
#include <gtest/gtest.h>

#include "app/root_panel.h"
#include "app/ui_services.h"
#include "midi/midi_manager.h"
#include "midi/midi_struct.h"
#include "plugin/tests/bridge_fixture.h"
#include "qel/model/environment.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system.h"
#include "qel/view/label_control.h"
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
};

TEST(ProductScriptViewTest, ReadsAndBuildsAnInstanceWithoutAnErrorLine) {
  GT::CTextOutString monitor;
  SetMonitorTextOut(&monitor);
  CQelSystem& system = CQelSystem::GetInstance();
  system.SetResourceManager(&CQelResourceManager::GetInstance());
  system.SetViewManager(&CQelViewManager::GetInstance());
  system.SetViewObjectBuilder(&CQelViewManager::GetInstance());
  // As the module does: the panels open their pictures through the window library.
  QelSetViewPlatform(&QelGetWindowLibraryPlatform());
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

}  // namespace
}  // namespace bridge_test
