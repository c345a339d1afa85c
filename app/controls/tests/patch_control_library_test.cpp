// The grid on the process-wide patch library itself: the forwarding of its gestures and keys
// reaches the banks, and the library opens the grid's name editor while the grid is open.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "patch_control_fixture.h"
#include "services/buffer_accessor.h"
#include "qel/model/environment.h"
#include "toolkit/paths.h"
#include "toolkit/shell_ops.h"

namespace {

class PatchGridLibraryTest : public PatchGridTest {
 protected:
  void SetUp() override {
    PatchGridTest::SetUp();
    SetPatchGridLibrary(nullptr);
    m_folder = std::string(VELTRA_TEST_TMP_DIR) + "/patch_grid_library";
    GT::DeleteTree(m_folder);
    ASSERT_TRUE(GT::MakeDirectory(m_folder, false));
    CQelEnvironment& env = CQelEnvironment::GetInstance();
    m_saved = {env.commonDataFolder, env.patchFolder};
    env.commonDataFolder = m_folder + "/User";
    env.patchFolder = m_folder + "/Patch";
    env.scriptFolder = m_folder;
    for (const std::string& f : {env.commonDataFolder, env.patchFolder})
      ASSERT_TRUE(GT::MakeDirectory(f, false));
    CPatchManager::SetProfile(&m_profile);
  }
  void TearDown() override {
    if (m_attached) m_manager.Terminate(m_object);
    CPatchManager::SetProfile(nullptr);
    CQelEnvironment& env = CQelEnvironment::GetInstance();
    env.commonDataFolder = m_saved[0];
    env.patchFolder = m_saved[1];
    PatchGridTest::TearDown();
  }

  // The patch blocks of the library's own tests, three values for the grid and the grid "g"
  // (role 0) on an open panel; the library attached with one bank of initial patches. Null when
  // the script does not build.
  CPatchControl* BuildOnLibrary() {
    std::ifstream in(VELTRA_PATCH_TEST_DATA "/patch.xml");
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    script.erase(script.rfind("</script>"));
    script +=
        std::string(kWriters) +
        "<structType><type>gridValues</type><name>vs</name><address>00</address>"
        "<value><type>int1x7</type><name>a</name><range>0,1</range><default>0</default></value>"
        "<value><type>int1x7</type><name>b</name><range>0,1</range><default>0</default></value>"
        "<value><type>int1x7</type><name>c</name><range>0,1</range><default>0</default></value></"
        "structType>"
        "<structType><type>gridRoot</type><name>$name</name><address>$address</address>"
        "<struct><type>gridValues</type></struct></structType>"
        "<struct><type>gridRoot</type><name>gv</name><address>7E 00 00 00</address></struct>"
        "<panelType><type>t</type><name>main</name><size>400,300</size>"
        "<control><type>patch</type><name>g</name><position>8,16</position>"
        "<size>200,128</size>" +
        kWriterRefs +
        "<valueRef>gv.vs.a</valueRef><valueRef>gv.vs.b</valueRef><valueRef>gv.vs.c</valueRef>"
        "</control></panelType><panel><type>t</type></panel></script>";
    if (!Load(script) || !(m_object = Open())) return nullptr;
    CBufferAccessorA* accessor = CBufferAccessorA::Create();
    accessor->Bind(m_object->bufferObject);
    m_object->bufferObject->SetBufferAccessor(accessor);
    m_manager.Initialize(m_object);
    m_attached = true;
    m_root = static_cast<CTestRootPanel*>(Views(m_object).FindRootPanel("main"));
    m_root->RequestOpen();
    return &Control<CPatchControl>("g");
  }
  std::string NameAt(int position) {
    const CPatchRecord* record = m_manager.GetPatch(0, position, 0);
    return record ? GT::Trim(GetPatchName(*record, 0)) : "(none)";
  }

  CPatchManager& m_manager = CPatchManager::GetInstance();
  bool m_attached = false;
  std::string m_folder;
  std::vector<std::string> m_saved;
};

TEST_F(PatchGridLibraryTest, RenameMoveAndUndoReachTheBank) {
  CPatchControl* grid = BuildOnLibrary();
  ASSERT_NE(grid, nullptr) << TakeMonitor();
  CPatchControl& g = *grid;
  ASSERT_EQ(m_manager.GetBankCount(), 1);
  // Space: the library opens the grid's editor and stores the confirmed name.
  m_popups.m_editAnswers = {{true, "Brass"}};
  EXPECT_TRUE(Key(g, UL::CKeyEvent::kDown, ' '));
  ASSERT_EQ(m_popups.m_edits.size(), 1u);
  EXPECT_EQ(m_popups.m_edits[0].rect, GT::CRect(8, 16, 58, 24));
  EXPECT_EQ(NameAt(0), "Brass");
  EXPECT_EQ(DrawLog(g)[0], "current: 01: Brass            in 11,17,61,25");

  // Dragged from position 0 onto position 2.
  const GT::CPoint from = Centre(g, 0), to = Centre(g, 2);
  Mouse(g, UL::CMouseEvent::kDown, from.x, from.y);
  Mouse(g, UL::CMouseEvent::kMove, to.x, to.y);
  Mouse(g, UL::CMouseEvent::kUp, to.x, to.y);
  EXPECT_EQ(NameAt(2), "Brass");
  EXPECT_NE(NameAt(0), "Brass");
  EXPECT_EQ(m_manager.GetCurrentPatch(0, 0), 2);

  // Ctrl+Z takes the move back, Ctrl+Shift+Z does it again.
  EXPECT_TRUE(Key(g, UL::CKeyEvent::kDown, 'Z', UL::kModCtrl));
  EXPECT_EQ(NameAt(0), "Brass");
  EXPECT_TRUE(Key(g, UL::CKeyEvent::kDown, 'Z', UL::kModCtrl | UL::kModShift));
  EXPECT_EQ(NameAt(2), "Brass");

  // Closed, the grid is no longer the library's editor.
  m_root->RequestClose();
  m_manager.RenamePatch(0, 0);
  EXPECT_EQ(m_popups.m_edits.size(), 1u);
}

}  // namespace
