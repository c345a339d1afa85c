#pragma once
// The settings menu that a menu button opens: the instance's panel layout, the window zoom, the
// controller map, the voice count and the lower-CPU option, and, opened with Shift, Ctrl and
// the right button together (no Alt), the developer conversions of the current patch bank.
//
// The menu is decided anew at each opening from the settings read then (the menu button's
// values, see CMenuButtonControl), the controller map, the root panel's largest zoom and the
// opening gesture; the choice is applied from the same reading. Zoom values 50, 62, 75, 87 and
// 100 show as 100 % to 200 %; the lower-CPU option is 0 or 3. Disabled items cannot be chosen.
//
// Threads: the user-interface thread only; the menu runs its own modal loop.
#include <cstdint>
#include <string>
#include <vector>

#include "patch/patch_converters.h"
#include "ul/popup_menu.h"

class AConductor;
class CQelSystemObject;

// What the menu shows.
struct SettingsMenuState {
  int32_t layout = 0;
  int32_t zoom = 0;
  int32_t voices = 0;
  int32_t lowerCpu = 0;
  int32_t maximumZoom = 0;
  bool canSetMap = false;  // the default controller map is not in force
  bool canClearMap = false;  // some controller is assigned
  bool developer = false;
};

// What a leaf of the menu does.
struct SettingsChoice {
  enum Kind { kNone, kLayout, kZoom, kSetMap, kClearMap, kVoices, kLowerCpu, kDeveloper };
  Kind kind = kNone;
  int32_t number = 0;  // the layout, zoom value, voice count or developer code

  bool operator==(const SettingsChoice&) const = default;
};

class CSettingsMenu {
 public:
  explicit CSettingsMenu(const SettingsMenuState& state);

  const UL::CMenuItemList& GetItems() const { return m_items; }
  // The choice behind a leaf number; kNone for -1, an unknown leaf or a disabled one.
  SettingsChoice GetChoice(int32_t leaf) const;

  // Shift, Ctrl and the right button, without Alt.
  static bool IsDeveloperGesture(uint32_t modifiers) { return modifiers == 7; }

 private:
  void Add(const std::string& text, bool enabled, bool checked, SettingsChoice choice);

  UL::CMenuItemList m_items;
  std::vector<SettingsChoice> m_leaves;  // by leaf number; kNone where disabled
};

// What the menu does beyond the instance's values: the conductor's controller map and the
// patch library's developer commands. The product's by default; tests install fakes.
class ISettingsActions {
 public:
  virtual ~ISettingsActions() = default;
  virtual bool IsDefaultMapping(AConductor& conductor, int32_t map) = 0;
  virtual void ApplyDefaultMapping(AConductor& conductor, int32_t map) = 0;
  // Codes 16 to 23; the AMP-level conversion asks for its decibels through
  // CAmpLevelPopupPrompt while it runs.
  virtual void RunDeveloperCommand(int32_t code, CQelSystemObject* object) = 0;
};
ISettingsActions& GetSettingsActions();
// Not owned; null puts back the product's.
void SetSettingsActions(ISettingsActions* actions);

// The developer commands: their code (16 to 23) and text, in menu order.
struct DeveloperCommand {
  int32_t code;
  const char* text;
};
const std::vector<DeveloperCommand>& GetDeveloperCommands();

// Asks for the AMP-level conversion's decibels in the framework's popup edit over the
// instance's root panel "main", in the script's text writer "lcdL", "(dB)" shown selected.
class CAmpLevelPopupPrompt : public IAmpLevelPrompt {
 public:
  // False (cancelled) also when the instance has no panel "main".
  bool AskDecibels(CQelSystemObject* object, std::string& text) override;
};
