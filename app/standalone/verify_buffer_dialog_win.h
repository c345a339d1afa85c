#pragma once
// The developer dialog "Verify Buffer": the user types the absolute names of structs of the
// parameter tree, one a line, and OK has the device's copies of them compared with the tree
// (CQelBufferVerification::VerifyBuffers writes the report). The dialog is resizable with a size
// grip, and keeps its last names and its position in the settings profile.
//
// Beside it, the window-state functions of frames: maximised state, a full-screen toggle that
// keeps the menu aside, and the frame styles.
//
// Threads: the user-interface thread.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/standalone/documents_resource_ids.h"
#include "app/standalone/verify_buffer_dialog.h"
#include "ul/window_win.h"

class CQelSystemObject;
namespace GT {
class IProfile;
}

class CVerifyBufferDialog : public UL::CDialogImpl {
 public:
  // Runs the verification: (instance, struct names separated by LF).
  using CVerifier = std::function<bool(CQelSystemObject&, const std::string&)>;
  // The id of the size grip the dialog adds.
  static constexpr int32_t kSizeGripId = 0xE801;

  // `instance` is borrowed: the one whose buffers are verified.
  CVerifyBufferDialog(int32_t dialogNumber, int32_t nameEditId, CQelSystemObject* instance);

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // Puts the dialog on top and repaints it at once.
  void Raise();

  // The settings profile by default; tests give their own.
  void SetProfile(GT::IProfile* profile) { m_profile = profile; }
  // CQelBufferVerification::VerifyBuffers by default.
  void SetVerifier(CVerifier verifier) { m_verifier = std::move(verifier); }
  HWND GetSizeGrip() const { return m_sizeGrip; }
  int32_t GetDialogNumber() const { return m_dialogNumber; }

 private:
  void OnInitDialog();
  void OnOK();
  void OnCancel();
  void RestorePosition();
  void SavePosition();
  void InitResize();
  void OnSize(UINT type, int width, int height);
  void OnGetMinMaxInfo(MINMAXINFO* info);

  int32_t m_dialogNumber;
  int32_t m_nameEditId;
  CQelSystemObject* m_instance;
  GT::IProfile* m_profile;
  CVerifier m_verifier;
  std::vector<CDialogResizeItem> m_resizeItems;
  GT::CSize m_initialClient;
  POINT m_minimumTrackSize = {0, 0};
  HWND m_sizeGrip = nullptr;
};

// Whether the window's placement shows it maximised.
bool IsWindowMaximized(HWND window);

// The menu a full-screen window gave up, kept to be given back.
struct CMenuHolder {
  HMENU menu = nullptr;
};
// Removes the caption, keeps the window's menu in the holder and shows the window maximised.
void EnterFullScreen(CMenuHolder& holder, HWND window);
// Restores the window, its caption and its menu, and empties the holder.
void LeaveFullScreen(CMenuHolder& holder, HWND window);
// A frame that can be maximised, over a view without the sunken client edge.
void PrepareFrameStyles(HWND frame, HWND view);
