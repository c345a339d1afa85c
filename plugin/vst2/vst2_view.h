#pragma once
// The plug-in's editor: the bridge between the host's editor calls and the instance's root
// panel "main". Open puts the panel's window into the host's window, close takes it out, the
// rectangle is the panel's at the current zoom, and the key events of hosts that forward them
// go to the panel. The panels and their windows are the view layer's; this is only the bridge.
//
// Key codes: the host's virtual keys (1 to 51) name the cursor, editing, numeric-pad and
// function keys, which become the window library's codes from UL::kFirstKeyCode up; every
// other key (virtual key 0, space and the rest) passes its character on unchanged.
//
// Threads: the host's UI thread only.
#include <cstddef>
#include <cstdint>

#include "app/editor_link.h"
#include "plugin/vst2/vst2_abi.h"
#include "toolkit/value_types.h"
#include "ul/input_events.h"

class CQelSystemObject;
class CRootPanel;

// What the editor needs of the plug-in object that owns it: the instance it shows, calls to the
// host, and the module's editor stage. The plug-in object answers it.
class IVst2EditorHost {
 public:
  virtual CQelSystemObject* Instance() const = 0;
  // A call to the host; 0 without a host.
  virtual intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0,
                            void* ptr = nullptr, float opt = 0.0f) = 0;
  // The module's editor stage, run each time the editor opens.
  virtual bool StartEditorServices() = 0;

 protected:
  ~IVst2EditorHost() = default;
};

// The window library's key code of a host key event.
int32_t TranslateVstKey(const Vst2::KeyCode& key);
// The window library's modifier flags (UL::kModShift ...) of the host's modifier bits; bits
// without a counterpart are dropped.
uint32_t TranslateVstKeyModifiers(uint8_t modifiers);

class CVst2View : public IEditorLink {
 public:
  // The name of the root panel the editor shows.
  static constexpr const char* kMainPanelName = "main";

  explicit CVst2View(IVst2EditorHost& processor) : m_processor(processor) {}
  ~CVst2View() override = default;
  CVst2View(const CVst2View&) = delete;
  CVst2View& operator=(const CVst2View&) = delete;

  // The root panel's rectangle in window pixels at the current zoom, kept until the next call;
  // false (and `out` untouched) before the first open.
  bool GetRect(Vst2::EditorRect** out);
  virtual bool Open(void* parentWindow) = 0;
  virtual void Close() = 0;
  bool IsOpen() const { return m_systemWindow != nullptr; }
  void Idle() {}
  virtual bool OnKeyDown(const Vst2::KeyCode&) { return false; }
  virtual bool OnKeyUp(const Vst2::KeyCode&) { return false; }
  // Wheel input reaches the panels through their own windows, never through the host.
  bool OnWheel(float) { return false; }
  // Called by the root panel when its rectangle changes while this editor shows it: the host
  // resizes its window where it can, else the host's window is resized under it.
  void ResizeHostWindow(const GT::CSize& size) override;
  // The instance went with the editor still open: nothing of the panel is touched again.
  void OnRootPanelDeleted(CRootPanel& panel) override;

  CRootPanel* GetRootPanel() const { return m_rootPanel; }
  void* GetSystemWindow() const { return m_systemWindow; }

 protected:
  // The instance's root panel "main"; false when it has none.
  bool FindRootPanel();

  IVst2EditorHost& m_processor;
  void* m_systemWindow = nullptr;  // the host's window while open
  Vst2::EditorRect m_rect{};
  CRootPanel* m_rootPanel = nullptr;  // the instance's; found when first asked for
  bool m_instanceGone = false;  // its panel went with it: nothing of it is looked for again
};

class CVst2ViewA : public CVst2View {
 public:
  explicit CVst2ViewA(IVst2EditorHost& processor) : CVst2View(processor) {}
  // An editor deleted while open closes first: its panel must not keep a link to it.
  ~CVst2ViewA() override;

  // False when the instance has no panel "main" (nothing is touched then) or when the tip bar
  // does not start (the panel is open all the same).
  bool Open(void* parentWindow) override;
  void Close() override;
  bool OnKeyDown(const Vst2::KeyCode& key) override;
  bool OnKeyUp(const Vst2::KeyCode& key) override;

 private:
  bool SendKey(int32_t kind, const Vst2::KeyCode& key);
};

// What the editor needs of the system's windows (vst2_view_win.cpp; the native build has no
// editor: vst2_view_posix.cpp).
namespace Vst2ViewPlatform {
// Whether this build gives its instances an editor.
bool HasEditor();
// Gives the panel's window the size `size` and repaints the host window's parent; unless the
// host has resized its window already, first resizes the host's window (the panel window's
// parent) so that the panel's window fills its client area.
void ResizeWindows(CRootPanel& panel, const GT::CSize& size, bool hostResized);
}  // namespace Vst2ViewPlatform
