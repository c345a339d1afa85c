/*
 * Counts GDI+ users under one lock and starts GDI+ on demand. A scope first adds itself as a user,
 * then asks for start-up; its destructor removes the user. When the count reaches zero while a
 * token is held, GDI+ is shut down.
 */
#include "ul/gdiplus_win.h"

#include <gdiplus.h>

namespace UL {

CGdiplusRecord& CGdiplusRecord::GetInstance() {
  // Never destroyed: its destructor would run in the unload notification.
  static CGdiplusRecord* record = new CGdiplusRecord();
  return *record;
}

void CGdiplusRecord::AddUser() {
  std::lock_guard<std::mutex> lock(m_lock);
  ++m_users;
}

void CGdiplusRecord::RemoveUser() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_users > 0) --m_users;
  if (m_users == 0 && m_token) {
    Gdiplus::GdiplusShutdown(m_token);
    m_token = 0;
  }
}

bool CGdiplusRecord::EnsureStarted() {
  std::lock_guard<std::mutex> lock(m_lock);
  // Already running: the existing token is kept, so GDI+ is started at most once until the next
  // shutdown.
  if (m_token) return true;
  Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, background thread on
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  m_token = token;
  return true;
}

bool CGdiplusRecord::IsStarted() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_token != 0;
}

CGdiplusScope::CGdiplusScope() {
  CGdiplusRecord::GetInstance().AddUser();
  // A failed start-up still counts this scope as a user, and its destructor removes it again.
  m_started = CGdiplusRecord::GetInstance().EnsureStarted();
}

CGdiplusScope::~CGdiplusScope() { CGdiplusRecord::GetInstance().RemoveUser(); }

}  // namespace UL
