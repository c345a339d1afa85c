/*
 * Builds the settings menu from a snapshot of the menu button's values and applies the chosen
 * leaf. ShowSettingsMenu reads the values, asks the installed ISettingsActions (the product's
 * unless a test installed one) about the controller map, builds a CSettingsMenu from that state
 * and tracks it as a popup. The leaf number maps back to a SettingsChoice. Developer commands run
 * first. Map items go only through the actions. Zoom is written straight into its value.
 * Everything else is set under the buffer lock. CAmpLevelPopupPrompt is installed only while the
 * AMP-level conversion runs.
 */
#include "app/controls/settings_menu.h"

#include "patch/patch_manager.h"
#include "app/controls/app_controls.h"
#include "instance/conductor.h"
#include "instance/conductor_map.h"
#include "qel/model/buffer_object.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "qel/view/panel.h"
#include "qel/view/resource_manager.h"
#include "qel/view/value_popup.h"
#include "qel/view/view_object.h"
#include "toolkit/text_format.h"

namespace {

// The voice-count items, in menu order; each one's number is stored as the chosen voice count.
constexpr int32_t kVoiceCounts[] = {2, 4, 6, 8};
constexpr int32_t kZoomSteps = 5;
// The number written when the lower-CPU option is switched on.
constexpr int32_t kLowerCpuOn = 3;

// The controller map of the product's default map 0.
constexpr int32_t kDefaultMap = 0;
// Passed as the map when clearing; the clear item is enabled only while the conductor's table does
// not already match it.
constexpr int32_t kNoMap = -1;

// The menu's zoom value of step k: half the percentage, 50 to 100.
int32_t ZoomValue(int32_t k) { return (100 + 25 * k) / 2; }

// Forwards the map queries to the conductor's table and the developer codes to the patch library
// singleton.
class CProductSettingsActions : public ISettingsActions {
 public:
  bool IsDefaultMapping(AConductor& conductor, int32_t map) override {
    return conductor.GetTable().IsDefaultMapping(map);
  }
  void ApplyDefaultMapping(AConductor& conductor, int32_t map) override {
    conductor.GetTable().ApplyDefaultMapping(map);
  }
  // Codes outside 16 to 23 do nothing.
  void RunDeveloperCommand(int32_t code, CQelSystemObject* object) override {
    CPatchManager& library = CPatchManager::GetInstance();
    switch (code) {
      case 16: library.ConvertReverbTimeTable(object); break;
      case 17: library.ConvertKeyFollowBendSwitch(object); break;
      case 18: library.ConvertModSens(object); break;
      case 19: {
        // The converter asks only while it runs; nothing else may answer for it later.
        CAmpLevelPopupPrompt prompt;
        SetAmpLevelPrompt(&prompt);
        library.ConvertAmpLevel(object);
        SetAmpLevelPrompt(nullptr);
        break;
      }
      case 20: library.ConvertHighResolution(object); break;
      case 21: library.ConvertChordMemory(object); break;
      case 22: library.ConvertStepSequencer(object); break;
      case 23:
        // The dump runs only when the library returns a bank; otherwise the command does nothing.
        if (const CPatchBankState* bank = library.GetBankPatches(-1, 0))
          library.DumpFactoryPresets(*bank, object);
        break;
      default: break;
    }
  }
};

// Null means the product's actions are used.
ISettingsActions* g_actions = nullptr;

}  // namespace

ISettingsActions& GetSettingsActions() {
  static CProductSettingsActions product;
  // The product's actions are built on first use and live for the rest of the program.
  return g_actions ? *g_actions : product;
}

void SetSettingsActions(ISettingsActions* actions) { g_actions = actions; }

const std::vector<DeveloperCommand>& GetDeveloperCommands() {
  // clang-format off
  static const std::vector<DeveloperCommand> commands = {
      {16, "Convert20160629B Reverb Time Table"},
      {17, "Convert20160704 Env 1/2 Key Follow & VCO 1/2 Bend Sw"},
      {18, "Convert20160712A MOD Sens"},
      {19, "Convert20160712B AMP Level"},
      {20, "Convert20160713 LFO RATE/FILTER CUTOFF (HD)"},
      {21, "Convert20160722A Chord Memory"},
      {22, "Convert20160722B Step Sequencer"},
      {23, "Dump20160713 Dump Factory Preset"},
  };
  // clang-format on
  return commands;
}

// Separators go only to m_items, so m_leaves stays indexed by leaf number only as long as every
// leaf is added through Add.
CSettingsMenu::CSettingsMenu(const SettingsMenuState& s) {
  using C = SettingsChoice;
  Add("VELTRA-6 Layout", true, s.layout == 0, {C::kLayout, 0});
  Add("OSTRAL-5 Layout", true, s.layout == 1, {C::kLayout, 1});
  m_items.AddSeparator();
  // A zoom item is enabled only up to the root panel's largest zoom. For example, a maximumZoom of
  // 75 enables 100 %, 125 % and 150 %. The item whose value equals the current zoom is checked.
  for (int32_t k = 0; k < kZoomSteps; ++k) {
    const int32_t z = ZoomValue(k);
    Add(GT::FormatString("Zoom %d%%", 100 + 25 * k), s.maximumZoom >= z, s.zoom == z,
        {C::kZoom, z});
  }
  m_items.AddSeparator();
  Add("Set MIDI Control Mapping for OSTRAL-5", s.canSetMap, false, {C::kSetMap, kDefaultMap});
  Add("Clear MIDI Control Mapping", s.canClearMap, false, {C::kClearMap, kNoMap});
  m_items.AddSeparator();
  for (const int32_t n : kVoiceCounts)
    Add(GT::FormatString("%d Voices", n), true, s.voices == n, {C::kVoices, n});
  m_items.AddSeparator();
  // The choice's number is unused here: the new setting is worked out from the state when the
  // choice is applied.
  Add("Optimize for Lower CPU Usage", true, s.lowerCpu != 0, {C::kLowerCpu, 0});
  // The developer section and its separator appear only for the developer gesture.
  if (!s.developer) return;
  m_items.AddSeparator();
  for (const DeveloperCommand& command : GetDeveloperCommands())
    Add(command.text, true, false, {C::kDeveloper, command.code});
}

void CSettingsMenu::Add(const std::string& text, bool enabled, bool checked,
                        SettingsChoice choice) {
  m_items.AddLeaf(text, enabled, checked);
  // A disabled leaf records kNone, so choosing it does nothing.
  m_leaves.push_back(enabled ? choice : SettingsChoice{});
}

SettingsChoice CSettingsMenu::GetChoice(int32_t leaf) const {
  // Also covers -1, the result of a dismissed menu.
  if (leaf < 0 || static_cast<size_t>(leaf) >= m_leaves.size()) return {};
  return m_leaves[static_cast<size_t>(leaf)];
}

// The text is written back even when the edit is cancelled; only the return value tells the two
// cases apart.
bool CAmpLevelPopupPrompt::AskDecibels(CQelSystemObject* object, std::string& text) {
  auto* views = dynamic_cast<CQelViewObject*>(object ? object->viewObject : nullptr);
  CQelRootPanel* main = views ? views->FindRootPanel("main") : nullptr;
  if (!main) return false;
  const CQelTextWriter* writer = CQelResourceManager::GetInstance().textWriters.Find("lcdL");
  const GT::CRect rect(kLeft, kTop, kRight, kBottom);
  std::string typed;
  const bool confirmed =
      CQelPopupEdit::GetInstance().Edit(*main, rect, typed, "(dB)", writer, false);
  text = typed;
  return confirmed;
}

bool CMenuButtonControl::ShowSettingsMenu(const UL::CMouseEvent& event) {
  CQelBufferObject* buffers = GetBufferObject();
  // Without a buffer object or a full set of value references, no menu opens.
  if (!buffers || m_references.size() < kValueCount) return false;
  CQelValue* values[kValueCount] = {};
  for (int32_t i = 0; i < kValueCount; ++i) values[i] = GetValue(i);
  // A value that is missing reads as 0 and is skipped by every later write.
  auto number = [&](int32_t i) { return values[i] ? values[i]->GetNumber() : 0; };

  SettingsMenuState state;
  state.layout = number(kLayout);
  state.zoom = number(kZoom);
  state.voices = number(kVoices);
  state.lowerCpu = number(kLowerCpu);
  auto* root = dynamic_cast<CQelRootPanel*>(GetRoot());
  state.maximumZoom = root ? root->GetMaximumZoom() : 0;
  ISettingsActions& actions = GetSettingsActions();
  // Without the instance's conductor there is no map to set or clear.
  if (m_conductor) {
    state.canSetMap = !actions.IsDefaultMapping(*m_conductor, kDefaultMap);
    state.canClearMap = !actions.IsDefaultMapping(*m_conductor, kNoMap);
  }
  state.developer = CSettingsMenu::IsDeveloperGesture(event.modifiers);

  // The same state is used both to build the menu and to apply the choice, so the lower-CPU toggle
  // flips the value as it was shown.
  const CSettingsMenu menu(state);
  const int32_t leaf =
      QelGetValuePopups().TrackMenu(menu.GetItems(), -1, ViewToScreen(event.point));
  const SettingsChoice choice = menu.GetChoice(leaf);
  if (choice.kind == SettingsChoice::kNone) return false;

  // The developer commands may ask the user: they run before the instance's values are locked.
  if (choice.kind == SettingsChoice::kDeveloper)
    actions.RunDeveloperCommand(choice.number, GetSystemObject());
  // Map items change only the conductor's table, never a value.
  if (choice.kind == SettingsChoice::kSetMap || choice.kind == SettingsChoice::kClearMap) {
    if (m_conductor) actions.ApplyDefaultMapping(*m_conductor, choice.number);
    return true;
  }

  if (choice.kind == SettingsChoice::kZoom) {
    // Straight into the value: the root panel takes its zoom from it at the resize (which asks
    // the host to resize its window, so no lock is held), and no handler has a say.
    if (values[kZoom]) values[kZoom]->SetNumber(choice.number);
    if (root) root->SetRect(root->GetRect());
    if (values[kZoom]) buffers->StoreValueInProfile(values[kZoom]);
    return true;
  }

  // The lock is held until the function returns, covering every write and flush below.
  CQelBufferObject::CLock lock(*buffers);
  auto set = [&](int32_t i, int32_t n) {
    if (values[i]) buffers->SetValueNumber(values[i], n, true);
  };
  auto complete = [buffers] {
    buffers->TransmitChanges();
    buffers->UpdateViews();
    buffers->FlushChanges();
  };
  auto store = [&](int32_t i) {
    if (values[i]) buffers->StoreValueInProfile(values[i]);
  };
  switch (choice.kind) {
    // Layout is transmitted, shown and flushed, and then saved to the profile.
    case SettingsChoice::kLayout:
      set(kLayout, choice.number);
      complete();
      store(kLayout);
      break;
    // The voice count is only flushed: it is neither transmitted nor saved to the profile.
    case SettingsChoice::kVoices:
      set(kVoices, choice.number);
      buffers->FlushChanges();
      break;
    case SettingsChoice::kLowerCpu:
      set(kLowerCpu, state.lowerCpu == 0 ? kLowerCpuOn : 0);
      buffers->FlushChanges();
      store(kLowerCpu);
      break;
    case SettingsChoice::kDeveloper:
      set(kDeveloperCode, choice.number);
      complete();
      break;
    default: break;
  }
  return true;
}
