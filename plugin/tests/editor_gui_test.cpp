// The product's editor in our host's editor mode, under wine: real windows of the plug-in's
// panels in the host's window. The plug-in objects live in this process (so that the tests
// reach their model) and read a copy of the product's script with a probe control on "main"
// and a modal panel "dialog" that opens while vm.vs.setup is 1.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/root_panel.h"
#include "app/application_module_b.h"
#include "app/controls/control_factory.h"
#include "plugin/vst2/vst2_processor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "qel/view/control.h"
#include "qel/view/view_object.h"
#include "tools/vsthost/editor_host.h"
#include "tools/vsthost/plugin_host.h"
#include "ul/resource_ids.h"
#include "ul/tests/gui_harness.h"
#include "ul/window_functions_win.h"

namespace {

// The background's body and title band colours (tools/gen_pictures.cpp) and the sections'
// colour (the script).
constexpr uint32_t kBody = 0x22272E, kBand = 0x3A4656, kSection = 0x2E343E;
// The suite's own copy of the script folder, made once by MakeLibraryFolder and handed to the
// module as its library folder; the installed folder itself is only read.
const std::string kLibraryFolder = VELTRA_TEST_TMP_DIR "/editor-lib";

// Logs the mouse and wheel events it gets, in view coordinates, and the keys it gets.
class CProbeControl : public CQelControl {
 public:
  // A function-local static, so the name exists on first use; GetKindName returns it by reference,
  // and the factory's table refers to this function by address.
  static const std::string& Kind() {
    static const std::string kind = "probe";
    return kind;
  }
  // One log shared by every probe, kept across opens; TearDown clears it, and tests clear it again
  // just before the input they check, so earlier events do not count.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  const std::string& GetKindName() const override { return Kind(); }
  void Draw(UL::ADrawInfo&) override {}  // the background shows through
  // Only presses and releases are logged and claimed; every other mouse kind returns false. A
  // click therefore logs exactly two entries, "mouse 0" and "mouse 1", with e.kind written as a
  // number.
  bool OnMouse(const UL::CMouseEvent& e) override {
    if (e.kind != UL::CMouseEvent::kDown && e.kind != UL::CMouseEvent::kUp) return false;
    return Note("mouse " + std::to_string(e.kind), e.point);
  }
  // Logs kind, key code and modifiers as numbers and always returns true, so any key that reaches
  // the probe counts as handled.
  bool OnKey(const UL::CKeyEvent& e) override {
    Log().push_back("key " + std::to_string(e.kind) + " " + std::to_string(e.keyCode) + " " +
                    std::to_string(e.modifiers));
    return true;
  }
  // The steps are cast to int, so a turn of -2 logs "wheel -2", followed by the wheel's point.
  bool OnWheel(UL::CWheelInfo& wheel) override {
    return Note("wheel " + std::to_string(static_cast<int>(wheel.steps)), wheel.GetPoint());
  }

 private:
  // Appends "<what> at x,y" in view coordinates and claims the event.
  bool Note(const std::string& what, const GT::CPoint& p) {
    Log().push_back(what + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    return true;
  }
};

// Installed by Make after the module's start; "probe" comes from its one-entry table, and every
// other kind goes to the product's factory, so the rest of the script still builds.
class CProbeFactory : public CQelControlFactory {
 public:
  std::unique_ptr<CQelControl> CreateControl(const std::string& kind) override {
    static const Kind kTable[] = {
        {&CProbeControl::Kind, [] { return std::unique_ptr<CQelControl>(new CProbeControl); }}};
    // The count 1 matches kTable's single entry and must change with the table.
    if (auto control = CreateFromTable(kTable, 1, kind)) return control;
    return CControlFactory::GetInstance().CreateControl(kind);  // the product's kinds
  }
};

// Reads the whole file as bytes; a missing file gives an empty string, and the Replace that
// follows then fails its assertion.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces only the first occurrence and returns false when the text is absent, so a changed
// installed script fails the suite instead of running without the probe or the dialog.
bool Replace(std::string& text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  if (at == std::string::npos) return false;
  text.replace(at, what.size(), with);
  return true;
}

// The installed script folder, with the probe over main's sections and the modal panel added to
// the script.
void MakeLibraryFolder() {
  std::string script = ReadText(VELTRA6_FOLDER "/Script/Script.xml");
  // The probe sits at 400,240 with size 200,120 in view coordinates, so it covers x 400–600 and y
  // 240–360; the view points 500,300 and 500,304 used by the click test fall inside it.
  ASSERT_TRUE(Replace(script, "<panel><type>layout1</type></panel>\n",
                      "<panel><type>layout1</type></panel>\n"
                      "    <control><type>probe</type><name>probe</name>"
                      "<position>400,240</position><size>200,120</size></control>\n"));
  // A modal panel type that opens while vm.vs.setup is nonzero and closes when vm.vs.setup is set
  // back to 0; the modal test drives it through Set.
  ASSERT_TRUE(Replace(script, "  <panel><type>mainPanel</type></panel>\n",
                      "  <panel><type>mainPanel</type></panel>\n"
                      "  <panelType><type>dialogPanel</type><name>dialog</name><size>200,100</size>"
                      "<modal>1</modal><openCondition>vm.vs.setup</openCondition>"
                      "<closeValueRef>vm.vs.setup</closeValueRef><closeValue>0</closeValue>"
                      "</panelType>\n  <panel><type>dialogPanel</type></panel>\n"));
  // Failures are ignored, so a folder left by an earlier run is reused; the script and the copies,
  // made with FALSE, overwrite what is there.
  CreateDirectoryA(kLibraryFolder.c_str(), nullptr);
  CreateDirectoryA((kLibraryFolder + "/Script").c_str(), nullptr);
  std::ofstream(kLibraryFolder + "/Script/Script.xml", std::ios::binary) << script;
  // The pictures and tables beside it.
  WIN32_FIND_DATAA found{};
  const std::string from = VELTRA6_FOLDER "/Script/";
  HANDLE search = FindFirstFileA((from + "*.*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    const std::string file = found.cFileName;
    // Script.xml is skipped because the edited script was already written, and copying the
    // installed one would replace it.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || file == "Script.xml") continue;
    EXPECT_TRUE(
        CopyFileA((from + file).c_str(), (kLibraryFolder + "/Script/" + file).c_str(), FALSE))
        << file;
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// Handed to LoadEntry, so the host builds the plug-in from this process's own code and the tests
// reach its model directly.
Vst2::Effect* Entry(Vst2::HostCallback host) { return CVst2Processor::PluginMain(host); }

// m_editor is built from m_host, so m_host must stay declared first: it is constructed before the
// editor and destroyed after it.
struct Instance {
  VstHost::PluginHost m_host;
  VstHost::EditorHost m_editor{m_host};

  // Goes through the effect's object pointer, so it needs a loaded effect; OnTimer checks Effect()
  // first because its action may unload the instance.
  CVst2Processor& Processor() { return *static_cast<CVst2Processor*>(m_host.Effect()->object); }
  CQelSystemObject* System() { return Processor().Instance(); }
  // Null when the found root panel is not a CRootPanel.
  CRootPanel* Panel(const char* name) {
    auto* views = static_cast<CQelViewObject*>(System()->viewObject);
    return dynamic_cast<CRootPanel*>(views->FindRootPanel(name));
  }
  // A completed edit, as a panel makes it.
  void Set(const char* name, int32_t number) {
    // Sets the number, updates the views and flushes the changes, in the order a finished edit
    // from a panel does; a failed lookup's ASSERT returns from Set only.
    CQelBufferObject& model = *System()->bufferObject;
    CQelValue* value = nullptr;
    ASSERT_TRUE(model.FindValue(name, value)) << name;
    model.SetValueNumber(value, number, true);
    model.UpdateViews();
    model.FlushChanges();
  }
  HWND HostWindow() const { return static_cast<HWND>(m_editor.Window()); }
  // The host window's first child is main's panel window; it is null while the editor is closed,
  // or after Unload has taken the panels' windows.
  HWND PanelWindow() const { return HostWindow() ? GetWindow(HostWindow(), GW_CHILD) : nullptr; }
  // Waits until the screenshot shows the background and the sections over most of the window.
  bool ShowsMain() {
    // At zoom 50 the window is 960 x 604, so more than 960*604/3 = 193280 pixels must have the
    // section colour before main counts as shown.
    return m_editor.PumpUntil([&] {
      const VstHost::Image image = m_editor.Capture();
      return image.width > 0 && image.Count(kBody) > 0 && image.Count(kBand) > 0 &&
             image.Count(kSection) > int64_t{image.width} * image.height / 3;
    });
  }
};

class EditorGuiTest : public ::testing::Test {
 protected:
  // Runs before any Make: the message sink keeps the module's messages, so Make can report the
  // first one when an instance fails to build.
  static void SetUpTestSuite() {
    MakeLibraryFolder();
    CModuleB::GetInstance().SetFolders(kLibraryFolder, VELTRA_TEST_TMP_DIR "/editor-data",
                                       VELTRA_TEST_TMP_DIR "/editor-data");
    CModuleB::GetInstance().SetMessageSink(
        [](const std::string& text) { Messages().push_back(text); });
    CVst2Processor::SetModule(&CModuleB::GetInstance());
  }
  // Undoes the setup in reverse order, so the module is not left pointing at this suite's folders
  // or sink.
  static void TearDownTestSuite() {
    CVst2Processor::SetModule(nullptr);
    CModuleB::GetInstance().SetMessageSink(nullptr);
    CModuleB::GetInstance().SetFolders("", "", "");
  }
  // Instances go first, while the probe factory they were built with is still installed; then the
  // factory and the log are reset for the next test.
  void TearDown() override {
    m_instances.clear();
    CQelControlFactory::SetInstance(nullptr);
    CProbeControl::Log().clear();
  }

  // A started instance; the probe kind is made by the factory from its open on.
  Instance& Make() {
    auto instance = std::make_unique<Instance>();
    std::string error;
    EXPECT_TRUE(instance->m_host.LoadEntry(&Entry, error)) << error;
    // After the module's start installed its own: the probe kind, and the framework's report
    // of an instance that cannot be built.
    CQelControlFactory::SetInstance(&m_factory);
    // The monitor's text is captured only during Start and is printed, with the first module
    // message, when no system object results.
    GT::CTextOutString monitor;
    SetMonitorTextOut(&monitor);
    EXPECT_TRUE(instance->m_host.Start({48000.0, 256}, error)) << error;
    SetMonitorTextOut(nullptr);
    EXPECT_NE(instance->System(), nullptr)
        << (Messages().empty() ? "" : Messages().front()) << monitor;
    m_instances.push_back(std::move(instance));
    return *m_instances.back();
  }
  // Also false when the client size cannot be read.
  static bool ClientSizeIs(Instance& i, int32_t width, int32_t height) {
    int32_t w = 0, h = 0;
    return i.m_editor.ClientSize(w, h) && w == width && h == height;
  }

  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }

  CProbeFactory m_factory;
  std::vector<std::unique_ptr<Instance>> m_instances;
};

TEST_F(EditorGuiTest, OpensAtTheZoomedRectangleShowsMainAndShowsItAgainAfterReopening) {
  struct Case {
    int32_t zoom;
    int32_t width, height;
  };
  // Zoom appears to be a percentage of a 1920 x 1208 view: 50 gives 960 x 604, and 56 gives
  // 1920*0.56 = 1075.2 and 1208*0.56 = 676.48, that is 1075 x 676.
  for (const Case c : {Case{50, 960, 604}, Case{56, 1075, 676}}) {
    Instance& i = Make();
    ASSERT_NE(i.m_host.Effect()->flags & Vst2::EffectFlag::kHasEditor, 0);
    i.Set("vm.vs.zoom", c.zoom);
    std::string error;
    ASSERT_TRUE(i.m_editor.Open(error)) << error;
    const Vst2::EditorRect rect = i.m_editor.Rect();
    EXPECT_EQ(rect.right - rect.left, c.width) << c.zoom;
    EXPECT_EQ(rect.bottom - rect.top, c.height) << c.zoom;
    EXPECT_TRUE(ClientSizeIs(i, c.width, c.height)) << c.zoom;
    EXPECT_TRUE(i.ShowsMain()) << c.zoom;
    i.m_editor.Close();
    // After Close the instance lives on, but its main panel has no window until the next Open.
    EXPECT_EQ(i.Panel("main")->GetWindowHandle(), nullptr);
    ASSERT_TRUE(i.m_editor.Open(error)) << error;
    EXPECT_TRUE(i.ShowsMain()) << c.zoom;
  }
}

// Hosts size their window from the editor's rectangle before they open it.
TEST_F(EditorGuiTest, TheRectangleBeforeOpenIsTheOneTheEditorOpensAt) {
  for (int32_t zoom : {50, 56}) {
    Instance& i = Make();
    i.Set("vm.vs.zoom", zoom);
    Vst2::EditorRect* early = nullptr;
    // The plug-in answers with a pointer to its rectangle; the copy taken next keeps the size as
    // it was before Open.
    ASSERT_EQ(i.m_host.Dispatch(Vst2::EffectOp::kEditGetRect, 0, 0, &early), 1) << zoom;
    ASSERT_NE(early, nullptr);
    const Vst2::EditorRect before = *early;
    std::string error;
    ASSERT_TRUE(i.m_editor.Open(error)) << error;
    const Vst2::EditorRect opened = i.m_editor.Rect();
    EXPECT_EQ(before.right - before.left, opened.right - opened.left) << zoom;
    EXPECT_EQ(before.bottom - before.top, opened.bottom - opened.top) << zoom;
    EXPECT_TRUE(ClientSizeIs(i, before.right - before.left, before.bottom - before.top)) << zoom;
    i.m_editor.Close();
  }
}

TEST_F(EditorGuiTest, TwoInstancesEachShowTheirOwnEditor) {
  Instance& a = Make();
  Instance& b = Make();
  std::string error;
  ASSERT_TRUE(a.m_editor.Open(error)) << error;
  ASSERT_TRUE(b.m_editor.Open(error)) << error;
  ASSERT_NE(a.PanelWindow(), nullptr);
  ASSERT_NE(b.PanelWindow(), nullptr);
  // Each instance's main panel owns the child window of its own host, not the other's.
  EXPECT_NE(a.PanelWindow(), b.PanelWindow());
  EXPECT_EQ(a.Panel("main")->GetWindowHandle(), a.PanelWindow());
  EXPECT_EQ(b.Panel("main")->GetWindowHandle(), b.PanelWindow());
  a.m_editor.Close();
  // Closing one editor must leave the other one drawing.
  EXPECT_TRUE(b.ShowsMain());
}

TEST_F(EditorGuiTest, HostKeysReachTheFocusedViewAndHostWheelMessagesAreDeclined) {
  Instance& i = Make();
  std::string error;
  ASSERT_TRUE(i.m_editor.Open(error)) << error;
  using namespace Vst2::EffectOp;
  // Without a focused view the host keeps its keys.
  EXPECT_EQ(i.m_host.Dispatch(kEditKeyDown, 'a'), 0);
  auto* views = static_cast<CQelViewObject*>(i.System()->viewObject);
  // The focus is set directly on the probe instead of being given by a click, and it is cleared
  // again before Close.
  views->m_focusedView = i.Panel("main")->FindControl("main.probe");
  ASSERT_NE(views->m_focusedView, nullptr);
  CProbeControl::Log().clear();
  // index: the character, value: the virtual key, opt: the modifier bits.
  EXPECT_EQ(i.m_host.Dispatch(kEditKeyDown, 0, 12, nullptr, 4.0f), 1);  // up with command
  EXPECT_EQ(i.m_host.Dispatch(kEditKeyUp, 'a', 0, nullptr, 1.0f), 1);  // 'a' with shift
  EXPECT_EQ(CProbeControl::Log(), (std::vector<std::string>{"key 1 256 2", "key 2 97 1"}));
  EXPECT_EQ(i.m_host.Dispatch(kVendorSpecific, Vst2::FourCharCode("stCA"),
                              Vst2::FourCharCode("Whee"), nullptr, 1.0f),
            0);
  views->m_focusedView = nullptr;
  i.m_editor.Close();
}

TEST_F(EditorGuiTest, AZoomChangeResizesTheHostWindowWithOrWithoutTheHostsHelp) {
  // The case without a handler removes the host's size callback, so the plug-in must resize the
  // window itself: SizeRequests stays empty while the client still reaches 1075 x 676.
  for (const bool hostResizes : {true, false}) {
    Instance& i = Make();
    std::string error;
    ASSERT_TRUE(i.m_editor.Open(error)) << error;
    if (!hostResizes) i.m_host.SetSizeWindowHandler(nullptr);
    i.Set("vm.vs.zoom", 56);
    EXPECT_TRUE(i.m_editor.PumpUntil([&] { return ClientSizeIs(i, 1075, 676); })) << hostResizes;
    const std::vector<VstHost::SizeRecord> sizes = i.m_host.SizeRequests();
    if (hostResizes) {
      ASSERT_FALSE(sizes.empty());
      EXPECT_EQ(sizes.back().width, 1075);
      EXPECT_EQ(sizes.back().height, 676);
    } else {
      EXPECT_TRUE(sizes.empty());
    }
    // The panel's own window must follow the resize, not just the host's window.
    RECT panel{};
    GetClientRect(i.PanelWindow(), &panel);
    EXPECT_EQ(panel.right, 1075) << hostResizes;
    EXPECT_EQ(panel.bottom, 676) << hostResizes;
    EXPECT_TRUE(i.ShowsMain()) << hostResizes;
    i.m_editor.Close();
  }
}

TEST_F(EditorGuiTest, AClickAndAWheelTurnReachTheViewAtZoomedCoordinates) {
  struct Case {
    int32_t zoom;
    int32_t x, y;  // a window point inside the probe
    const char* point;  // the same point in view coordinates
  };
  // Window points divide by zoom/100: at 50, 250,150 becomes 500,300; at 56, 280/0.56 = 500 and
  // 170/0.56 = 303.57, which the expected text gives as 304.
  for (const Case c : {Case{50, 250, 150, "500,300"}, Case{56, 280, 170, "500,304"}}) {
    Instance& i = Make();
    i.Set("vm.vs.zoom", c.zoom);
    std::string error;
    ASSERT_TRUE(i.m_editor.Open(error)) << error;
    ASSERT_TRUE(i.ShowsMain());
    CProbeControl::Log().clear();
    VstHost::EditorAction click{VstHost::EditorAction::kClick, c.x, c.y};
    VstHost::EditorAction wheel{VstHost::EditorAction::kWheel, c.x, c.y, -2};
    // A click plays a press and a release, then the wheel turns at the same point: three entries,
    // in that order.
    ASSERT_TRUE(i.m_editor.Play({click, wheel}, error)) << error;
    const std::string at = std::string(" at ") + c.point;
    EXPECT_EQ(CProbeControl::Log(),
              (std::vector<std::string>{"mouse 0" + at, "mouse 1" + at, "wheel -2" + at}))
        << c.zoom;
    i.m_editor.Close();
  }
}

// Thread windows that are disabled: none may be left when a modal panel has gone.
int DisabledThreadWindows() {
  // Counts only visible, disabled windows of this thread; the callback returns TRUE to keep
  // enumerating and adds to the int passed through LPARAM.
  int disabled = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM count) {
        if (IsWindowVisible(window) && !IsWindowEnabled(window)) ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&disabled));
  return disabled;
}

// Runs an action once from inside the modal loop of the instance's "dialog" panel.
struct InsideModal {
  // A single pointer, so only one InsideModal may be active at a time; each case sets it and
  // clears it afterwards.
  static inline InsideModal* s_current = nullptr;
  Instance* m_instance;
  std::function<void()> m_action;
  bool m_ran = false;

  // A thread timer with no window fires from any message loop this thread runs, the dialog's modal
  // loop included; it waits for the dialog's modal state 1, then runs its action once.
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    InsideModal* self = s_current;
    if (!self || self->m_ran) return;
    Instance& instance = *self->m_instance;
    CRootPanel* dialog =
        instance.m_host.Effect() && instance.System() ? instance.Panel("dialog") : nullptr;
    if (!dialog || dialog->GetModalState() != 1) return;
    self->m_ran = true;
    KillTimer(nullptr, id);
    self->m_action();
  }
};

TEST_F(EditorGuiTest,
       ClosingTheEditorOrReleasingTheInstanceInsideAModalPanelLeavesNothingDisabled) {
  for (const bool release : {false, true}) {
    Instance& i = Make();
    std::string error;
    ASSERT_TRUE(i.m_editor.Open(error)) << error;
    // Release unloads the instance from inside the modal loop; otherwise the editor is closed
    // first, and setting setup to 0 then ends the dialog.
    InsideModal inside{&i, [&] {
                         if (release) {
                           i.m_host.Unload();  // the instance goes, with its panels
                         } else {
                           i.m_editor.Close();
                           i.Set("vm.vs.setup", 0);  // then the dialog closes
                         }
                       }};
    InsideModal::s_current = &inside;
    // The 10 ms timer is started before setup goes to 1, so it is already running whenever the
    // modal loop starts.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, &InsideModal::OnTimer);
    i.Set("vm.vs.setup", 1);
    EXPECT_TRUE(i.m_editor.PumpUntil([&] { return inside.m_ran; })) << release;
    // The modal loop has returned to ours: pump what it left.
    i.m_editor.Pump(5);
    // Also stops the timer when the action never ran and the callback never killed it.
    KillTimer(nullptr, timer);
    InsideModal::s_current = nullptr;
    if (!release) {
      EXPECT_FALSE(i.m_editor.IsOpen());
    }
    EXPECT_EQ(DisabledThreadWindows(), 0) << release;
    i.m_editor.Close();
    if (!release) {
      CRootPanel* dialog = i.Panel("dialog");
      // Once closed through its value, the dialog has no window and its modal state is 2.
      EXPECT_EQ(dialog->GetWindowHandle(), nullptr);
      EXPECT_EQ(dialog->GetModalState(), 2);
    }
  }
}

TEST_F(EditorGuiTest, ReleasingTheInstanceWithTheEditorOpenTakesItsWindowsAlong) {
  Instance& i = Make();
  std::string error;
  ASSERT_TRUE(i.m_editor.Open(error)) << error;
  ASSERT_NE(i.PanelWindow(), nullptr);
  i.m_host.Unload();
  EXPECT_EQ(i.PanelWindow(), nullptr);
  // Taking the panels' windows away must not leave the host window disabled.
  EXPECT_TRUE(IsWindowEnabled(i.HostWindow()));
  i.m_editor.Close();
  EXPECT_EQ(DisabledThreadWindows(), 0);
}

TEST_F(EditorGuiTest, TheAboutBoxRunsOverTheEditorWithTheModulesLine) {
  Instance& i = Make();
  std::string error;
  ASSERT_TRUE(i.m_editor.Open(error)) << error;
  std::string other;
  // Answers the about box once it shows: keeps the text of its "other" line, then presses OK, so
  // ShowAbout can return.
  ULTest::CDialogAnswerer answer([&](HWND dialog) {
    other = UL::GetDlgItemString(dialog, UL_IDC_ABOUT_OTHER);
    ULTest::PressDialogButton(dialog, IDOK);
    return true;
  });
  CModuleB::GetInstance().ShowAbout();
  EXPECT_TRUE(answer.IsDone());
  EXPECT_EQ(other, "VST PlugIn Technology by Steinberg Media Technologies.");
  EXPECT_EQ(DisabledThreadWindows(), 0);
  i.m_editor.Close();
}

// The times of repainting "main" at 100 % and at the largest zoom the screen allows (zoom 100
// asked), printed: the window's repaint (uncovered, nothing changed), which must stay inside the
// panels' 50 ms tick, and a redraw of every view, as a layout switch or a new window makes.
TEST_F(EditorGuiTest, RepaintsMainWellInsideTheTick) {
  for (const int32_t zoom : {50, 100}) {
    Instance& i = Make();
    i.Set("vm.vs.zoom", zoom);
    std::string error;
    ASSERT_TRUE(i.m_editor.Open(error)) << error;
    ASSERT_TRUE(i.ShowsMain());
    // Runs 20 repaints, flushes batched GDI drawing so that it is timed too, and returns the
    // milliseconds per repaint.
    const auto average = [&](const std::function<void()>& repaint) {
      constexpr int kRepaints = 20;
      const auto start = std::chrono::steady_clock::now();
      for (int n = 0; n < kRepaints; ++n) repaint();
      GdiFlush();
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count() /
             kRepaints;
    };
    const double window = average([&] {
      RedrawWindow(i.PanelWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    });
    // An empty rectangle invalidates every view of main; only this time is left unbounded, and it
    // is printed only.
    const double views = average([&] {
      i.Panel("main")->Invalidate(GT::CRect());
      UpdateWindow(i.PanelWindow());
    });
    int32_t cutoff = 0;
    // cutoff = 255 - cutoff alternates 255, 0, 255, so each Set is a real change and redraws the
    // knob.
    const double one = average([&] {
      i.Set("fm.PATCH.FLT.VCF CUTOFF", cutoff = 255 - cutoff);
      UpdateWindow(i.PanelWindow());
    });
    const Vst2::EditorRect rect = i.m_editor.Rect();
    std::printf(
        "repaint of main at %d x %d: window %.2f ms, one knob %.2f ms, every view %.2f ms\n",
        rect.right - rect.left, rect.bottom - rect.top, window, one, views);
    EXPECT_LT(window, 50.0);
    EXPECT_LT(one, 50.0);
    i.m_editor.Close();
  }
}

// A view's change redraws only its part of the kept picture; what the window then shows is what
// a redraw of every view shows.
TEST_F(EditorGuiTest, AViewsChangeShowsAsARedrawOfEveryViewWould) {
  Instance& i = Make();
  i.Set("vm.vs.zoom", 50);
  std::string error;
  ASSERT_TRUE(i.m_editor.Open(error)) << error;
  ASSERT_TRUE(i.ShowsMain());
  const VstHost::Image before = i.m_editor.Capture();
  i.Set("fm.PATCH.FLT.VCF CUTOFF", 0);
  // Waits until the knob's change shows, then pumps a few more times so that drawing that is still
  // queued has landed before the comparison.
  ASSERT_TRUE(i.m_editor.PumpUntil([&] { return i.m_editor.Capture().pixels != before.pixels; }));
  i.m_editor.Pump(3);
  const VstHost::Image changed = i.m_editor.Capture();
  i.Panel("main")->Invalidate(GT::CRect());
  UpdateWindow(i.PanelWindow());
  i.m_editor.Pump(3);
  const VstHost::Image whole = i.m_editor.Capture();
  ASSERT_EQ(changed.pixels.size(), whole.pixels.size());
  int64_t differ = 0;
  // Counts the pixels that differ between the partial redraw and the redraw of every view.
  for (size_t n = 0; n < whole.pixels.size(); ++n) differ += changed.pixels[n] != whole.pixels[n];
  EXPECT_EQ(differ, 0);
  i.m_editor.Close();
}

}  // namespace
