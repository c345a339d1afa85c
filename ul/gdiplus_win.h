#pragma once
// The process's GDI+ start-up. GDI+ is started at most once at a time and shut down when its
// last user goes: users are the living pictures and the scopes below. The module holds a
// scope from its start to its stop, on the user-interface thread, so that every paint (each
// one makes a GDI+ Graphics) finds GDI+ running. It is never shut down from the module's
// unload notification, where the system forbids it: the record's own destructor leaves it.
//
// Threads: guarded by the record's lock.
#include <windows.h>

#include <mutex>

namespace UL {

class CGdiplusRecord {
 public:
  static CGdiplusRecord& GetInstance();

  void AddUser();
  // GDI+ is shut down when the last user leaves while it runs.
  void RemoveUser();
  // Starts GDI+ when it is not running; false when it cannot be started.
  bool EnsureStarted();
  bool IsStarted();

 private:
  CGdiplusRecord() = default;
  std::mutex m_lock;
  ULONG_PTR m_token = 0;
  int m_users = 0;
};

// Keeps GDI+ running while it lives.
class CGdiplusScope {
 public:
  CGdiplusScope();
  ~CGdiplusScope();
  CGdiplusScope(const CGdiplusScope&) = delete;
  CGdiplusScope& operator=(const CGdiplusScope&) = delete;
  bool IsStarted() const { return m_started; }

 private:
  bool m_started;
};

}  // namespace UL
