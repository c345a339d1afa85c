// The patch and bank name controls on a small script whose "vm.vs" holds the selection values
// the library reads and writes, with the library's banks held in memory, recording fakes for
// drawing, menus and edit boxes, and the library's dialogs answered by a fake.
#include "app/controls/patch_name_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/patch_manager.h"
#include "services/buffer_accessor.h"
#include "services/text_code_table_a.h"
#include "qel/model/environment.h"
#include "testing/memory_profile.h"
#include "toolkit/paths.h"
#include "toolkit/shell_ops.h"
#include "value_fixture.h"

namespace {

// Only m_messages are asked for here.
class MessageDialogs : public IPatchLibraryDialogs {
 public:
  // Every save, open and confirmation is refused, so any library path that needs one of them stops
  // there; only ShowMessage leaves a trace.
  bool SaveFile(const std::string&, const std::string&, const std::vector<std::string>&,
                std::string&) override {
    return false;
  }
  bool OpenFiles(const std::string&, const std::string&, const std::vector<std::string>&,
                 std::vector<std::string>&) override {
    return false;
  }
  bool Confirm(int) override { return false; }
  // Codes are kept in the order they are shown, so a test can check both which messages appeared
  // and how many.
  void ShowMessage(int code) override { m_messages.push_back(code); }
  std::vector<int> m_messages;
};

// Installed as the factory instance in SetUp, so the script's patchName and patchBankName controls
// are built here; any other kind goes to the base factory.
class NameControlFactory : public CQelControlFactory {
 public:
  std::unique_ptr<CQelControl> CreateControl(const std::string& kind) override {
    static const Kind kTable[] = {
        {&CPatchNameControl::Kind,
         [] { return std::unique_ptr<CQelControl>(new CPatchNameControl); }},
        {&CPatchBankNameControl::Kind,
         [] { return std::unique_ptr<CQelControl>(new CPatchBankNameControl); }}};
    // The count 2 must match the length of kTable.
    if (auto control = CreateFromTable(kTable, 2, kind)) return control;
    return CQelControlFactory::CreateControl(kind);
  }
};

// A record long enough to carry a name.
CPatchRecord Named(const std::string& name) {
  // The record is sized to kPatchNameEnd so that SetPatchName has room to write the name.
  CPatchRecord record(kPatchNameEnd);
  SetPatchName(record, name, 0);
  return record;
}

class PatchNameControlTest : public ViewTest {
 protected:
  // The fakes, factory, profile and dialogs are installed before any script loads, because Build
  // creates its controls through them. Each test gets its own folder, named after the test,
  // deleted and made again so nothing from an earlier run remains. Both environment folders are
  // saved for TearDown and pointed into that folder, with the patch folder at a "none" subfolder
  // that is not created here.
  void SetUp() override {
    ViewTest::SetUp();
    QelSetViewPlatform(&m_fonts);
    QelSetValuePopups(&m_popups);
    CQelControlFactory::SetInstance(&m_nameFactory);
    CPatchManager::SetProfile(&m_libraryProfile);
    CPatchManager::SetDialogs(&m_dialogs);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = std::string(VELTRA_TEST_TMP_DIR) + "/patch_names/" + info->name();
    GT::DeleteTree(m_folder);
    ASSERT_TRUE(GT::MakeDirectory(m_folder, false));
    CQelEnvironment& env = CQelEnvironment::GetInstance();
    m_savedFolders = {env.commonDataFolder, env.patchFolder};
    env.commonDataFolder = m_folder;
    env.patchFolder = m_folder + "/none";
  }
  // The patch manager, environment and installed services are process-wide, so TearDown puts back
  // what the tests change. A test that terminates the instance itself sets m_object to null first,
  // so it is not terminated twice. Several tests call TearDown and then SetUp in the middle to
  // rebuild with another script.
  void TearDown() override {
    if (m_object) m_manager.Terminate(m_object);
    for (int list = 0; list < 2; ++list) m_manager.SetBankNameControl(nullptr, list);
    m_manager.SetNumberStyle(2);
    InitialPatchTable().assign(1, CPatchRecord());
    CQelEnvironment& env = CQelEnvironment::GetInstance();
    env.commonDataFolder = m_savedFolders.first;
    env.patchFolder = m_savedFolders.second;
    CPatchManager::SetDialogs(nullptr);
    CPatchManager::SetProfile(nullptr);
    QelSetValuePopups(nullptr);
    ViewTest::TearDown();
  }

  // The controls on a panel "main" of 300 x 200; the library attached with the banks "Alpha",
  // "Beta" and "Gamma", whose patches are named "<bank letter><number>".
  CQelRootPanel* Build(const std::string& controls) {
    // In the "vs" struct, bankId takes 0 to 99 and patchId 0 to 63, f0 and f1 are 0/1 flags, and
    // pname is a 16-character string. The given controls are spliced into the 300 x 200 panel type
    // "main".
    const std::string script = R"(<script>
      <structType><type>settings</type><name>vs</name>
        <value><type>int1x7</type><name>bankId</name><range>0,99</range><default>0</default></value>
        <value><type>int1x7</type><name>patchId</name><range>0,63</range><default>0</default></value>
        <value><type>int1x7</type><name>f0</name><range>0,1</range><default>0</default></value>
        <value><type>int1x7</type><name>f1</name><range>0,1</range><default>0</default></value>
        <value><type>stringNx7</type><name>pname</name><range>32,127</range><size>16</size><default>Init</default></value>
      </structType>
      <structType><type>machine</type><name>vm</name><address>00</address>
        <struct><type>settings</type></struct>
      </structType>
      <struct><type>machine</type></struct>
      <bitmap><name>btn</name></bitmap>
      <textWriter><name>w0</name><fontFaceName>w0</fontFaceName></textWriter>
      <textWriter><name>w1</name><fontFaceName>w1</fontFaceName></textWriter>
      <panelType><type>t</type><name>main</name><size>300,200</size>)" +
                               controls + "</panelType><panel><type>t</type></panel></script>";
    // Load and Open failures return nullptr, and the caller reads the reason from the monitor.
    if (!Load(script)) return nullptr;
    m_object = Open();
    if (!m_object) return nullptr;
    // The accessor is bound and installed before the library is initialised on the instance.
    CBufferAccessorA* accessor = CBufferAccessorA::Create();
    accessor->Bind(m_object->bufferObject);
    m_object->bufferObject->SetBufferAccessor(accessor);
    // The loop below reads banks 0 to 2, so the bank that exists after Initialize plus the two new
    // ones make up the three banks.
    m_manager.Initialize(m_object);
    m_manager.NewBank();
    m_manager.NewBank();
    const char* names[] = {"Alpha", "Beta", "Gamma"};
    for (int b = 0; b < 3; ++b) {
      CPatchBankState& state = m_manager.GetBank(b)->GetCurrentState();
      state.name = names[b];
      // Only list 0 is filled. For example, Beta's patch 10 is named "B10".
      for (int k = 0; k < kPatchesPerBank; ++k)
        state.lists[0][static_cast<size_t>(k)] =
            Named(std::string(1, names[b][0]) + std::to_string(k));
    }
    // The edit recorder is attached only after this selection, and Take after RequestOpen drops
    // whatever opening the panel wrote, so each test starts with an empty record.
    m_manager.SelectBank(0, 0);
    m_object->bufferObject->m_handlers.AddHandler(&m_edits);
    m_main = Views(m_object).FindRootPanel("main");
    m_main->RequestOpen();
    m_edits.Take();
    return m_main;
  }
  template <typename T>
  T* Find(const std::string& name) {
    // Both controls live on "main", so names are qualified with "main.". A control of another type
    // gives null, which the tests assert against.
    return dynamic_cast<T*>(m_main->FindControl("main." + name));
  }
  std::string FirstLine() {
    const std::string text = TakeMonitor();
    // When there is no newline, find gives npos and substr returns the whole text.
    return text.substr(0, text.find('\n'));
  }
  void SetNumber(const std::string& name, int32_t number) {
    Set(m_object, "vm.vs." + name, number);
  }
  int32_t Number(const std::string& name) {
    return ViewTest::Value(m_object, "vm.vs." + name)->GetNumber();
  }
  std::vector<std::string> Drawn(CQelView* view) {
    CRecordingDraw draw;
    view->Draw(draw);
    return draw.m_log;
  }
  static UL::CMouseEvent Mouse(int32_t kind, int32_t x, int32_t y) {
    UL::CMouseEvent e;
    e.kind = kind;
    e.point = GT::CPoint(x, y);
    return e;
  }
  // Returns whether the panel took the press. A cancelled menu or the non-active area gives false.
  bool Press(int32_t x, int32_t y) { return m_main->OnMouse(Mouse(UL::CMouseEvent::kDown, x, y)); }
  // The current bank of the main list, its current patch and the selection values.
  std::string Selection() {
    // Gives, for example, "2/63 values 2/63". The tests compare both halves to show that the
    // library's selection and the values agree.
    return std::to_string(m_manager.GetCurrentBank(0)) + "/" +
           std::to_string(m_manager.GetCurrentPatch(0, 0)) + " values " +
           std::to_string(Number("bankId")) + "/" + std::to_string(Number("patchId"));
  }

  CNamedFontPlatform m_fonts;
  CFakePopups m_popups;
  CRecordingEdits m_edits;
  NameControlFactory m_nameFactory;
  CMemoryProfile m_libraryProfile;
  MessageDialogs m_dialogs;
  // A reference to the singleton, which is why TearDown has to reset its number style, bank name
  // controls and initial table.
  CPatchManager& m_manager = CPatchManager::GetInstance();
  CQelSystemObject* m_object = nullptr;
  CQelRootPanel* m_main = nullptr;
  std::string m_folder;
  std::pair<std::string, std::string> m_savedFolders;
};

// A patch name control "p" at 100,50 of 120 x 20 with its button at the left (8 x 10), showing
// the patch name, the patch number and the bank number.
std::string PatchName(const std::string& more = "") {
  // The values are referenced in the order pname, f0, patchId, bankId. The left button spans
  // 100..108 x 50..60, so a press at 102,52 hits it.
  return "<control><type>patchName</type><name>p</name><position>100,50</position>"
         "<size>120,20</size><bitmapRef>btn</bitmapRef><textWriterRef>w0</textWriterRef>"
         "<textWriterRef>w1</textWriterRef>"
         "<valueRef>vm.vs.pname</valueRef><valueRef>vm.vs.f0</valueRef>"
         "<valueRef>vm.vs.patchId</valueRef><valueRef>vm.vs.bankId</valueRef>" +
         more + "</control>";
}

// A bank name control "b" at 10,120 of 80 x 20 with its button at the left.
std::string BankName(const std::string& more = "") {
  // No bank value is referenced here. The tests show that a bank change writes 1 to both f0 and
  // f1.
  return "<control><type>patchBankName</type><name>b</name><position>10,120</position>"
         "<size>80,20</size><bitmapRef>btn</bitmapRef><textWriterRef>w0</textWriterRef>"
         "<valueRef>vm.vs.f0</valueRef><valueRef>vm.vs.f1</valueRef>" +
         more + "</control>";
}

TEST_F(PatchNameControlTest, KindsAndAttributes) {
  EXPECT_EQ(CPatchNameControl().GetKindName(), "patchName");
  EXPECT_EQ(CPatchBankNameControl().GetKindName(), "patchBankName");

  ASSERT_NE(
      Build(PatchName("<patchIdPosition>4,2</patchIdPosition><patchIdSize>30,10</patchIdSize>"
                      "<bankNamePosition>40,2</bankNamePosition><bankNameSize>50,10</bankNameSize>"
                      "<patchIdSuffix>&lt;</patchIdSuffix><patchType>0</patchType>"
                      "<nonActiveAreaPosition>2,3</nonActiveAreaPosition>"
                      "<nonActiveAreaSize>40,20</nonActiveAreaSize>") +
            BankName("<role>1</role>")),
      nullptr)
      << TakeMonitor();
  auto* name = Find<CPatchNameControl>("p");
  ASSERT_NE(name, nullptr);
  // The positions are offsets from the control's origin 100,50: 4,2 gives 104,52, and the size
  // 30,10 takes that to 134,62. Likewise 40,2 plus 50,10 gives 140,52,190,62.
  EXPECT_EQ(::Describe(name->GetPatchIdRect()), "104,52,134,62");
  EXPECT_EQ(::Describe(name->GetBankNameRect()), "140,52,190,62");
  // The second pair is the area's far corner, and the area is not moved again at creation.
  EXPECT_EQ(::Describe(name->GetNonActiveArea()), "102,53,140,70");
  // The script's "&lt;" arrives as a plain "<".
  EXPECT_EQ(name->GetPatchIdSuffix(), "<");
  // role 1 selects list 1.
  EXPECT_EQ(Find<CPatchBankNameControl>("b")->GetList(), 1);
  // The instance is terminated here and m_object is nulled, so the TearDown and SetUp that follow
  // rebuild cleanly for the failure cases.
  m_manager.Terminate(m_object);
  m_object = nullptr;
  TearDown();
  SetUp();

  struct Case {
    std::string controls;
    const char* line;
  };
  const Case cases[] = {
      {PatchName("<patchIdPosition>4</patchIdPosition>"), "patchIdPosition is invalid."},
      {PatchName("<patchIdSize>x,1</patchIdSize>"), "patchIdSize is invalid."},
      {PatchName("<bankNamePosition></bankNamePosition>"), "bankNamePosition is invalid."},
      {PatchName("<bankNameSize>1</bankNameSize>"), "bankNameSize is invalid."},
      {PatchName("<nonActiveAreaPosition>a</nonActiveAreaPosition>"),
       "nonActiveAreaPosition is invalid."},
      {PatchName("<nonActiveAreaSize>3</nonActiveAreaSize>"), "nonActiveAreaSize is invalid."},
      {PatchName("<patchType>first</patchType>"), "patchType is invalid."},
      {BankName("<role>main</role>"), "role is invalid."},
  };
  // Each bad attribute must make Build fail, and the monitor's first line must start with the
  // message; rfind(line, 0) == 0 is a starts-with test.
  for (const Case& c : cases) {
    EXPECT_EQ(Build(c.controls), nullptr) << c.line;
    EXPECT_EQ(FirstLine().rfind(c.line, 0), 0u) << c.line;
    m_object = nullptr;
    TearDown();
    SetUp();
  }
}

TEST_F(PatchNameControlTest, DrawsTheNumberAndTheBankNameWhereTheScriptPlacesThem) {
  ASSERT_NE(
      Build(PatchName("<patchIdPosition>4,2</patchIdPosition><patchIdSize>30,10</patchIdSize>"
                      "<bankNamePosition>40,2</bankNamePosition><bankNameSize>50,10</bankNameSize>"
                      "<patchIdSuffix>&lt;</patchIdSuffix>")),
      nullptr)
      << TakeMonitor();
  auto* name = Find<CPatchNameControl>("p");
  SetNumber("patchId", 10);
  SetNumber("bankId", 1);
  std::vector<std::string> drawn = Drawn(name);
  ASSERT_GE(drawn.size(), 2u);
  // With bankId 1, Beta is drawn first, in w0, inside the bank name rectangle.
  EXPECT_EQ(drawn[0], "w0: Beta in 140,52,190,62");
  // The number is drawn second, also in w0, inside the patch number rectangle, with the suffix
  // appended.
  EXPECT_EQ(drawn[1], "w0: B-3< in 104,52,134,62");
  // A bank number past the banks shows the last bank.
  SetNumber("bankId", 99);
  // 99 is inside bankId's range but past the three banks.
  EXPECT_EQ(Drawn(name)[0], "w0: Gamma in 140,52,190,62");

  // Without the rectangles neither is drawn.
  m_manager.Terminate(m_object);
  // Nulled after the explicit Terminate so that TearDown does not terminate the same instance
  // again.
  m_object = nullptr;
  TearDown();
  SetUp();
  ASSERT_NE(Build(PatchName()), nullptr) << TakeMonitor();
  for (const std::string& line : Drawn(Find<CPatchNameControl>("p"))) {
    EXPECT_EQ(line.find("Alpha"), std::string::npos) << line;
    EXPECT_EQ(line.find("A-1"), std::string::npos) << line;
  }
}

TEST_F(PatchNameControlTest, StepsStayInTheBankAndLoadThePatch) {
  ASSERT_NE(Build(PatchName("<nonActiveAreaPosition>100,0</nonActiveAreaPosition>"
                            "<nonActiveAreaSize>120,20</nonActiveAreaSize>")),
            nullptr)
      << TakeMonitor();
  auto* name = Find<CPatchNameControl>("p");
  // 64 is the number of values in patchId's range, 0 to 63.
  EXPECT_EQ(name->GetIndexCount(), 64);
  SetNumber("bankId", 2);
  SetNumber("patchId", 62);
  // Drops the writes made by the two SetNumber calls, so only the steps are recorded.
  m_edits.Take();

  name->Step(1);
  EXPECT_EQ(Selection(), "2/63 values 2/63");
  // A step always writes the bank and the patch, both as final edits, even when the bank does not
  // change.
  EXPECT_EQ(m_edits.Take(), (std::vector<std::string>{"bankId=2 final", "patchId=63 final"}));
  // At the last patch a step loads it again; the bank stays.
  name->Step(1);
  EXPECT_EQ(Selection(), "2/63 values 2/63");
  EXPECT_EQ(m_edits.Take(), (std::vector<std::string>{"bankId=2 final", "patchId=63 final"}));
  // A zero step writes nothing at all.
  name->Step(0);
  EXPECT_TRUE(m_edits.Take().empty());
  // From 63, a step of -70 stops at patch 0 and stays in bank 2.
  name->Step(-70);
  EXPECT_EQ(Selection(), "2/0 values 2/0");

  // The wheel steps through the control's own step; over the non-active area it takes nothing
  // and the control gives the focus up.
  UL::CWheelInfo wheel(0, 1.0, GT::CPoint(120, 55), 0);
  // With position 100,0 and size 120,20, the non-active area covers x 200..220 and y 50..70 on the
  // panel. Point 120,55 lies outside it, so a wheel notch of 1.0 steps from patch 0 to patch 1 and
  // takes the focus.
  EXPECT_TRUE(m_main->OnWheel(wheel));
  EXPECT_EQ(Selection(), "2/1 values 2/1");
  EXPECT_TRUE(name->HasFocus());
  UL::CWheelInfo inactive(0, 1.0, GT::CPoint(205, 55), 0);
  EXPECT_FALSE(m_main->OnWheel(inactive));
  EXPECT_EQ(Selection(), "2/1 values 2/1");
  EXPECT_FALSE(name->HasFocus());

  // The key operator lets a press in the non-active area go and drops the focus.
  CQelKeyOperator* keys = name->GetKeyOperator();
  // The control's key operator must be the patch name operator for the non-active area handling
  // tested below.
  ASSERT_NE(dynamic_cast<CPatchNameKeyOperator*>(keys), nullptr);
  name->SetFocus(true);
  EXPECT_FALSE(keys->OnMouse(Mouse(UL::CMouseEvent::kDown, 205, 55)));
  EXPECT_FALSE(name->HasFocus());
  EXPECT_TRUE(keys->OnMouse(Mouse(UL::CMouseEvent::kDown, 150, 55)));
  EXPECT_TRUE(name->HasFocus());
}

TEST_F(PatchNameControlTest, APressOpensTheMenuOfAllPatchesAndLoadsTheChosenOne) {
  ASSERT_NE(Build(PatchName("<nonActiveAreaPosition>100,0</nonActiveAreaPosition>"
                            "<nonActiveAreaSize>120,20</nonActiveAreaSize>")),
            nullptr)
      << TakeMonitor();
  auto* name = Find<CPatchNameControl>("p");
  SetNumber("bankId", 1);
  SetNumber("patchId", 40);
  m_manager.SelectBank(0, 0);  // the press reads the selection back from the values
  m_edits.Take();

  // Menu items are numbered bank * 64 + patch, so 133 picks bank 2, Gamma, patch 5, as the
  // selection check confirms.
  m_popups.m_menuAnswers = {2 * 64 + 5};  // Gamma, patch 6
  EXPECT_TRUE(Press(150, 55));
  ASSERT_EQ(m_popups.m_menus.size(), 1u);
  const CFakePopups::Menu& menu = m_popups.m_menus[0];
  // Bank 1's second half, item 8.
  EXPECT_EQ(menu.marked, 64 + 32 + 8);
  // The outline starts with the bank as an item and then its patches, each with its number label
  // and padded name.
  EXPECT_EQ(menu.outline.substr(0, 48), "Alpha, enable\n    A-1: A0              , enable\n");
  // A separately listed entry with a blank label appears before B32, the second half of bank 1.
  EXPECT_NE(menu.outline.find("\n , enable\n    E-1: B32 "), std::string::npos);
  EXPECT_EQ(Selection(), "2/5 values 2/5");
  EXPECT_TRUE(name->HasFocus());
  EXPECT_EQ(m_edits.Take(), (std::vector<std::string>{"bankId=2 final", "patchId=5 final"}));

  // Cancelled: nothing loads.
  EXPECT_FALSE(Press(150, 55));
  // The second menu still opens, but with no choice Press reports false and nothing is written.
  EXPECT_EQ(m_popups.m_menus.size(), 2u);
  EXPECT_TRUE(m_edits.Take().empty());

  // The non-active area opens nothing and drops the focus.
  EXPECT_FALSE(Press(205, 55));
  // A press in the non-active area (x 200..220) opens no menu.
  EXPECT_EQ(m_popups.m_menus.size(), 2u);
  EXPECT_FALSE(name->HasFocus());

  // A release is not a press; the button opens the name's edit box instead of the menu.
  EXPECT_FALSE(m_main->OnMouse(Mouse(UL::CMouseEvent::kUp, 150, 55)));
  // 102,52 falls on the left button, so an edit box opens for the name instead of a menu.
  EXPECT_TRUE(Press(102, 52));
  EXPECT_EQ(m_popups.m_menus.size(), 2u);
  EXPECT_EQ(m_popups.m_edits.size(), 1u);
}

TEST_F(PatchNameControlTest, TheBankNameStepsAndChoosesBanksAndMarksTheChange) {
  ASSERT_NE(Build(BankName()), nullptr) << TakeMonitor();
  auto* bank = Find<CPatchBankNameControl>("b");
  EXPECT_EQ(bank->GetIndexCount(), 100);
  // Opening the panel registers the control for list 0, its default; RequestClose removes it
  // again.
  EXPECT_EQ(m_manager.GetBankNameControl(0), bank);
  EXPECT_EQ(m_manager.GetBankNameControl(1), nullptr);
  EXPECT_EQ(bank->GetText(), "Alpha");

  // Moving from bank 0 to 1 changes the text and writes 1 to f0 and f1, without marking them
  // final.
  bank->Step(1);
  EXPECT_EQ(m_manager.GetCurrentBank(0), 1);
  EXPECT_EQ(bank->GetText(), "Beta");
  EXPECT_EQ(m_edits.Take(), (std::vector<std::string>{"f0=1", "f1=1"}));
  // From bank 1, a step of 5 stops at the last bank, 2.
  bank->Step(5);
  EXPECT_EQ(m_manager.GetCurrentBank(0), 2);
  bank->Step(0);
  // The record holds only the f0/f1 pair from Step(5), so Step(0) wrote nothing.
  EXPECT_TRUE(m_edits.Take().size() == 2u);  // only the step of 5 marked a change

  // The menu: one item per bank, the list's current one checked.
  m_popups.m_menuAnswers = {0};
  // Answer 0 picks Alpha. Before that, Gamma is the current bank and so the checked item.
  EXPECT_TRUE(Press(50, 130));
  ASSERT_EQ(m_popups.m_menus.size(), 1u);
  EXPECT_EQ(m_popups.m_menus[0].outline, "Alpha, enable\nBeta, enable\nGamma, enable, checked\n");
  // The bank menu marks its current item with a check rather than with the marked index, which
  // stays -1.
  EXPECT_EQ(m_popups.m_menus[0].marked, -1);
  EXPECT_EQ(m_manager.GetCurrentBank(0), 0);
  EXPECT_EQ(bank->GetText(), "Alpha");
  EXPECT_EQ(m_edits.Take(), (std::vector<std::string>{"f0=1", "f1=1"}));
  // No answer is left, so the menu yields no choice and the bank stays.
  EXPECT_FALSE(Press(50, 130));  // cancelled
  EXPECT_EQ(m_manager.GetCurrentBank(0), 0);

  m_main->RequestClose();
  EXPECT_EQ(m_manager.GetBankNameControl(0), nullptr);
}

TEST_F(PatchNameControlTest, TheSubListsBankNameShowsAndChoosesItsOwnBank) {
  // role 1 registers this control for list 1 instead of list 0.
  ASSERT_NE(Build(BankName("<role>1</role>")), nullptr) << TakeMonitor();
  auto* bank = Find<CPatchBankNameControl>("b");
  EXPECT_EQ(m_manager.GetBankNameControl(1), bank);
  m_popups.m_menuAnswers = {2};
  // The menu choice sets list 1's bank and leaves list 0 at bank 0.
  EXPECT_TRUE(Press(50, 130));
  EXPECT_EQ(m_manager.GetCurrentBank(1), 2);
  EXPECT_EQ(m_manager.GetCurrentBank(0), 0);
  EXPECT_EQ(bank->GetText(), "Gamma");
  // Stepping always moves the main list.
  bank->Step(1);
  // Step moves list 0 from 0 to 1, while list 1 keeps bank 2.
  EXPECT_EQ(m_manager.GetCurrentBank(0), 1);
  EXPECT_EQ(m_manager.GetCurrentBank(1), 2);
}

TEST_F(PatchNameControlTest, RenamingABankRefusesNamesThatAreNoFileNamesOrTaken) {
  ASSERT_NE(Build(BankName()), nullptr) << TakeMonitor();
  auto* bank = Find<CPatchBankNameControl>("b");
  struct Case {
    const char* text;
    bool applied;
    const char* name;  // of the current bank afterwards
  };
  // The cases run in order on bank 0, and each one sees the name left by the one before.
  // Re-entering the bank's own name is accepted. Beta is taken, gamma collides with Gamma despite
  // the case, and the empty name, "A:B" and ".hidden" are refused. ALPHA is only a case change of
  // the bank's own name and is accepted.
  const Case cases[] = {
      {"Alpha", true, "Alpha"}, {"Beta", false, "Alpha"}, {"gamma", false, "Alpha"},
      {"", false, "Alpha"},     {"A:B", false, "Alpha"},  {".hidden", false, "Alpha"},
      {"ALPHA", true, "ALPHA"}, {"Delta", true, "Delta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_dialogs.m_messages.clear();
    m_edits.Take();
    // A refused name shows the rename error once and leaves the name unchanged.
    EXPECT_EQ(bank->ApplyEditedText(c.text), c.applied);
    EXPECT_EQ(m_manager.GetBankNames()[0], c.name);
    EXPECT_EQ(bank->GetText(), c.name);
    EXPECT_EQ(m_dialogs.m_messages, c.applied
                                        ? std::vector<int>{}
                                        : std::vector<int>{TextCode::CodeRenamePatchBankError});
    // Refused or not, every attempt writes 1 to f0 and f1.
    EXPECT_EQ(m_edits.Take(), (std::vector<std::string>{"f0=1", "f1=1"}));
  }
  // Renames add no state to the bank, so there is nothing to undo.
  EXPECT_EQ(m_manager.GetBank(0)->GetStateCount(), 1);  // no undo state

  // Through the library: a refused name opens the edit box again with the typed text.
  m_popups.m_editAnswers = {{true, "Beta"}, {true, "Omega"}};
  // The first box starts with the current name, Delta. Beta is refused, so the box opens again
  // starting with Beta, and Omega is then accepted.
  EXPECT_TRUE(m_manager.EditBankName(0));
  ASSERT_EQ(m_popups.m_edits.size(), 2u);
  EXPECT_EQ(m_popups.m_edits[0].start, "Delta");
  EXPECT_EQ(m_popups.m_edits[1].start, "Beta");
  EXPECT_EQ(m_manager.GetBankNames()[0], "Omega");
  // After editing through the library, the control is no longer shown as pressed.
  EXPECT_FALSE(bank->IsPressed());
}

}  // namespace
