/*
 * The grid reaches its patch data only through the library set with SetPatchGridLibrary, and that
 * library here is m_library, so every query and command it makes can be checked. CRecordingLibrary
 * answers queries from two lists of 64 records and turns each command into one line of m_calls,
 * which tests drain with Take. SetUp must run before BuildGrid: it installs the font platform, the
 * factory, the library and the popups, and sets the process-wide number style to 0. TearDown
 * restores the saved style and unhooks the popups and the library. BuildGrid drops the calls made
 * while the panel opens, so each test sees only its own.
 */
#pragma once
// A panel holding one patch grid over a recording patch library (64 named records per list, a
// current patch per list, every command the grid starts as one line of text), with the edits
// of its values recorded and the popup edit answered from a queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/patch_control.h"
#include "app/controls/patch_control_library.h"
#include "more_controls_fixture.h"
#include "patch/patch_manager.h"
#include "qel/view/value_popup.h"
#include "value_fixture.h"

class CRecordingLibrary : public IPatchGridLibrary {
 public:
  // Record i of list 0 is named "P" plus i, and of list 1 "S" plus i, so a draw log or an edit
  // start shows which list and position a cell came from.
  CRecordingLibrary() {
    for (int list = 0; list < 2; ++list)
      for (int i = 0; i < 64; ++i) {
        CPatchRecord record(kPatchNameEnd);
        SetPatchName(record, (list ? "S" : "P") + std::to_string(i), 0);
        m_patches[list].push_back(record);
      }
  }

  // The part argument is ignored: state is kept per list only, so tests choose the current patch
  // by writing m_current[list] directly, before or after building.
  int32_t GetCurrentPatch(int, int list) override { return m_current[list]; }
  void SetCurrentPatch(int, int patch, int list) override { m_current[list] = patch; }
  const std::vector<CPatchRecord>* GetPatches(int, int list) override { return &m_patches[list]; }
  // The pointer is kept so tests can check that it is set while the panel is open and null after
  // it closes, and can call ResetActiveValue through it.
  void SetPatchControl(IPatchControl* control, int part, int list) override {
    Log(std::string("SetPatchControl ") + (control ? "on " : "off ") + Slot(part, list));
    m_controls[list] = control;
  }
  void LoadPatch(CQelSystemObject* o, int part) override {
    Log("LoadPatch " + Object(o) + " " + std::to_string(part));
  }
  void StorePatch(CQelSystemObject* o, int part) override {
    Log("StorePatch " + Object(o) + " " + std::to_string(part));
  }
  // This only logs: m_patches is never reordered, so any order the grid shows during or after a
  // drag comes from the grid itself.
  void MovePatch(int part, int from, int to, int list) override {
    Log("MovePatch " + std::to_string(from) + " " + std::to_string(to) + " " + Slot(part, list));
  }
  void RenamePatch(int part, int list) override { Log("RenamePatch " + Slot(part, list)); }
  void CopyPatch(int part, int list) override { Log("CopyPatch " + Slot(part, list)); }
  void CutPatch(int part, int list) override { Log("CutPatch " + Slot(part, list)); }
  void PastePatch(int part, int list) override { Log("PastePatch " + Slot(part, list)); }
  void InsertInitialPatch(int part, int list) override {
    Log("InsertInitialPatch " + Slot(part, list));
  }
  void InsertClipboardPatch(int part, int list) override {
    Log("InsertClipboardPatch " + Slot(part, list));
  }
  void DeletePatch(int part, int list) override { Log("DeletePatch " + Slot(part, list)); }
  void Undo(int list) override { Log("Undo " + std::to_string(list)); }
  void Redo(int list) override { Log("Redo " + std::to_string(list)); }
  void ShowBankMenu(int list) override { Log("ShowBankMenu " + std::to_string(list)); }
  void EditBankName(int list) override { Log("EditBankName " + std::to_string(list)); }
  void NewBank() override { Log("NewBank"); }
  void DeleteBank() override { Log("DeleteBank"); }
  void SaveBankAs(CQelSystemObject* o, bool asText) override {
    Log("SaveBankAs " + Object(o) + (asText ? " text" : " bin"));
  }
  void LoadBankOrImport(CQelSystemObject* o, bool asText) override {
    Log("LoadBankOrImport " + Object(o) + (asText ? " text" : " bin"));
  }
  void ExportBankText(int list) override { Log("ExportBankText " + std::to_string(list)); }
  void GetUserPatches(CQelSystemObject* o) override { Log("GetUserPatches " + Object(o)); }
  void SendUserPatches(CQelSystemObject* o) override { Log("SendUserPatches " + Object(o)); }

  // Swapping hands back every call since the last Take and leaves the log empty, so each check
  // sees the calls of one step only.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(m_calls);
    return taken;
  }

  std::vector<CPatchRecord> m_patches[2];
  int32_t m_current[2] = {0, 0};
  IPatchControl* m_controls[2] = {};
  // BuildGrid sets this after building; until then every command logs "other".
  CQelSystemObject* m_instance = nullptr;  // the object the commands must name
  std::vector<std::string> m_calls;

 private:
  void Log(const std::string& line) { m_calls.push_back(line); }
  static std::string Slot(int part, int list) {
    return std::to_string(part) + " " + std::to_string(list);
  }
  // Logging "this" or "other" lets expectations check that a command names the panel's own object
  // without printing pointers.
  std::string Object(CQelSystemObject* o) const { return o == m_instance ? "this" : "other"; }
};

class CGridFactory : public CProbeFactory {
 public:
  // Only the patch kind is made here; every other kind, the probe included, falls back to
  // CProbeFactory.
  std::unique_ptr<CQelControl> CreateControl(const std::string& kind) override {
    if (kind == CPatchControl::Kind()) return std::make_unique<CPatchControl>();
    return CProbeFactory::CreateControl(kind);
  }
};

class PatchGridTest : public MoreControlsTest {
 protected:
  // Each writer's face is its own name, and the font platform reports faces, so a draw log line
  // starts with the writer that drew it; the editor's height of 12 is what the popup font must
  // carry.
  static constexpr const char* kWriters =
      "<textWriter><name>plain</name><fontFaceName>plain</fontFaceName></textWriter>"
      "<textWriter><name>current</name><fontFaceName>current</fontFaceName></textWriter>"
      "<textWriter><name>editor</name><fontFaceName>editor</fontFaceName>"
      "<fontHeight>12</fontHeight></textWriter>";
  // The grid refuses a definition with fewer than three writer references; the tests read the
  // first as the plain style, the second as the current patch and the third as the editor font.
  static constexpr const char* kWriterRefs =
      "<textWriterRef>plain</textWriterRef><textWriterRef>current</textWriterRef>"
      "<textWriterRef>editor</textWriterRef>";
  // Pulse, active, activate.
  static constexpr const char* kValueRefs =
      "<valueRef>vm.vs.a</valueRef><valueRef>vm.vs.b</valueRef><valueRef>vm.vs.c</valueRef>";

  // The base SetUp runs first so that the platform and factory set after it replace its own. Style
  // 0 is the one that numbers cells "01:" to "64:", and m_style keeps the previous style for
  // TearDown.
  void SetUp() override {
    MoreControlsTest::SetUp();
    QelSetViewPlatform(&m_faces);
    CQelControlFactory::SetInstance(&m_gridFactory);
    SetPatchGridLibrary(&m_library);
    QelSetValuePopups(&m_popups);
    m_style = CPatchManager::GetInstance().GetNumberStyle();
    CPatchManager::GetInstance().SetNumberStyle(0);
  }
  // Looping tests call TearDown and then SetUp to get a fresh panel for each case.
  void TearDown() override {
    MoreControlsTest::TearDown();
    CPatchManager::GetInstance().SetNumberStyle(m_style);
    QelSetValuePopups(nullptr);
    SetPatchGridLibrary(nullptr);
  }

  // The grid "g" of 200 x 128 at (8, 16) in the role beside a probe "p"; the panel is open.
  CPatchControl& BuildGrid(int32_t role, const std::string& more = "") {
    // Any extra elements in more go after the value references, inside the control.
    const std::string grid =
        "<control><type>patch</type><name>g</name><position>8,16</position>"
        "<size>200,128</size><role>" +
        std::to_string(role) + "</role>" + kWriterRefs + kValueRefs + more + "</control>";
    const std::string probe =
        "<control><type>probe</type><name>p</name><position>300,0</position><size>10,10</size>"
        "<valueRef>vm.vs.a</valueRef></control>";
    // On failure the monitor text shows why the script did not build.
    EXPECT_NE(Build(kWriters, grid + probe), nullptr) << TakeMonitor();
    m_library.m_instance = m_object;
    // Discards the calls made while the panel opened, such as the grid's registration.
    m_library.Take();
    // From here each change of a value is recorded as "name=value" in m_edits.
    m_object->bufferObject->m_handlers.AddHandler(&m_edits);
    return Control<CPatchControl>("g");
  }
  // The centre of a cell.
  static GT::CPoint Centre(const CPatchControl& g, int32_t index) {
    // Integer halves: a 50 x 8 cell at (8, 16, 58, 24) gives (33, 20).
    const GT::CRect cell = g.GetCellRect(index);
    return GT::CPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }

  CRecordingLibrary m_library;
  CFakePopups m_popups;
  CNamedFontPlatform m_faces;
  CRecordingEdits m_edits;
  CGridFactory m_gridFactory;
  int32_t m_style = 2;
};
