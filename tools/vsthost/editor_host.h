#pragma once
// The host's editor mode: the plug-in's editor in a top-level window of the host, with scripted
// mouse and wheel input, idle calls and screenshots. Windows only; elsewhere Open refuses.
//
// Points are the editor window's own pixels (its client coordinates): a test that thinks in
// view coordinates converts them with the editor's zoom first.
//
// The pointer steps reach the editor in one of two ways. As window messages (the default) they
// go straight to the window under the point, as the system would address them. As system input
// they are synthesised pointer events that the window system places, hit tests and activates
// for, as it does a user's mouse: a window over the point (a popup of the editor's) gets them
// if it takes them. System input moves the real pointer, so nothing else may use the display's
// pointer meanwhile.
//
// Threads: the thread that made the window; it must also be the thread that loads the plug-in.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugin/vst2/vst2_abi.h"
#include "tools/vsthost/plugin_host.h"

namespace VstHost {

// One step of an editor script. A script is text, one step a line, '#' starts a comment:
//   click X Y          left button down and up at (X, Y)
//   press X Y / move X Y / release X Y      the parts of a drag
//   wheel X Y NOTCHES  a wheel turn; positive away from the user
//   idle N             N rounds of message pumping and idle calls
//   wait MS            MS milliseconds of a host's message loop: waits for messages, pumps
//                      them and calls the editor's idle, without spinning; also after close
//   close / open       closes or reopens the editor
//   screenshot FILE    the editor's pixels into a BMP file
struct EditorAction {
  enum Kind { kClick, kPress, kMove, kRelease, kWheel, kIdle, kWait, kClose, kOpen, kScreenshot };
  Kind kind = kIdle;
  int32_t x = 0, y = 0;
  int32_t amount = 0;  // notches of a wheel turn, rounds of an idle, milliseconds of a wait
  std::string path;  // screenshot file
};
bool ParseEditorScript(const std::string& text, std::vector<EditorAction>& out, std::string& error);

// 32-bit pixels 0x00RRGGBB, top row first.
struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int64_t Count(uint32_t color) const;
};
// A 24-bit bottom-up BMP file.
bool WriteBmp(const std::string& path, const Image& image, std::string& error);

enum class InputMode { kMessages, kSystem };
// "messages" or "system"; false for another word.
bool ParseInputMode(const std::string& word, InputMode& out);

class EditorHost {
 public:
  // Gives up waiting for a condition after this long. A time, not a count of rounds: a busy
  // queue makes rounds short, and a loaded machine delays the timers being waited for.
  static constexpr uint32_t kPumpLimitMs = 15000;

  // `host` holds a started instance and outlives this object.
  explicit EditorHost(PluginHost& host);
  ~EditorHost();
  EditorHost(const EditorHost&) = delete;
  EditorHost& operator=(const EditorHost&) = delete;

  // Asks the editor's rectangle, makes the window with that client size and opens the editor
  // in it; the rectangle asked after the open is the one the window keeps. False with a reason
  // when the plug-in has no editor, refuses, or answers no rectangle once open.
  bool Open(std::string& error);
  // Closes the editor (when the instance still lives) and destroys the window.
  void Close();
  bool IsOpen() const { return m_window != nullptr; }

  // Rounds of dispatching what is queued and calling the editor's idle.
  void Pump(int rounds = 1);
  // Runs a host's message loop for that long: waits for messages, pumps, calls idle.
  void Wait(uint32_t milliseconds);
  // Pumps until the condition holds or kPumpLimitMs pass; the condition's last value.
  bool PumpUntil(const std::function<bool()>& condition);

  // The rectangle getRect answered after the last open.
  Vst2::EditorRect Rect() const { return m_rect; }
  // The window's client size now.
  bool ClientSize(int32_t& width, int32_t& height) const;
  // The top-level window (an HWND), null while closed.
  void* Window() const { return m_window; }

  void SetInputMode(InputMode mode) { m_inputMode = mode; }
  InputMode GetInputMode() const { return m_inputMode; }

  // A pointer step returns once the editor has handled it; with system input, once the input
  // the system queued for this thread is handled (what it sent elsewhere is not waited for).
  bool Play(const EditorAction& action, std::string& error);
  bool Play(const std::vector<EditorAction>& script, std::string& error);
  // The window's client area as it is on the screen, with this thread's popups over it (a
  // value tip, a menu) where they cover it.
  Image Capture();

 private:
  bool ResizeClient(int32_t width, int32_t height);
  void PlayMessages(const EditorAction& action);
  bool PlaySystemInput(const EditorAction& action, std::string& error);

  PluginHost& m_host;
  Vst2::Effect* m_effect = nullptr;  // the instance the editor was opened for
  void* m_window = nullptr;
  bool m_editorOpen = false;
  Vst2::EditorRect m_rect{};
  InputMode m_inputMode = InputMode::kMessages;
};

}  // namespace VstHost
