#pragma once
// The modal window stack. Each modal run (message box, about box, file dialog, progress dialog,
// modal panel) opens a frame that disables every enabled top-level window of the process and
// the owner chain of the window that asked; closing the frame enables exactly those windows
// again and re-activates the window that was active. Frames nest.
//
// Threads: the user-interface thread only; not locked.
#include <windows.h>

#include <vector>

namespace UL {

class CModalStack {
 public:
  static CModalStack& GetInstance();

  // Opens a frame; answers the window the modal window should be owned by. Without an owner
  // (the desktop counts as none) the frame is empty and the answer is none.
  HWND BeginModal(HWND owner);
  // Closes the most recent frame; nothing on an empty stack.
  void EndModal();
  size_t GetDepth() const { return m_frames.size(); }

 private:
  struct Frame {
    HWND active = nullptr;
    std::vector<HWND> disabled;  // in the order they were disabled
  };
  std::vector<Frame> m_frames;
};

// One modal run: BeginModal on construction, EndModal on destruction.
class CModalScope {
 public:
  explicit CModalScope(HWND owner) : m_owner(CModalStack::GetInstance().BeginModal(owner)) {}
  ~CModalScope() { CModalStack::GetInstance().EndModal(); }
  CModalScope(const CModalScope&) = delete;
  CModalScope& operator=(const CModalScope&) = delete;
  HWND GetOwner() const { return m_owner; }

 private:
  HWND m_owner;
};

// Top-level windows of the process (top of the z-order first), of the calling thread, and of
// the desktop; each appends to the list.
void GetProcessWindows(std::vector<HWND>& windows);
void GetThreadWindows(std::vector<HWND>& windows);
void GetTopLevelWindows(std::vector<HWND>& windows);

}  // namespace UL
