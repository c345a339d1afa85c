#pragma once
// The process-wide cursor set. Whoever wants a cursor shape (a view under the pointer, a long
// operation that wants the wait cursor) is a cursor changer: it pushes a cursor id and gets a
// token, and releases its entry with that token. The top entry's cursor is the one shown; the
// arrow (id 0) shows whenever the stack is empty.
//
// Threads: the user-interface thread only; nothing here is locked.
//
// Window protocol: on WM_SETCURSOR a window calls RefreshCursor with the pointer's screen
// position and answers the message as handled when HasCursor, so that Windows does not set
// the class cursor; otherwise it leaves the message to default processing.
#include <cstdint>
#include <map>
#include <vector>

#include "toolkit/value_types.h"

namespace UL {

// Cursor ids the set defines (0 to 18); only the first two are ever pushed here.
enum : int32_t {
  kCursorArrow = 0,
  kCursorWait = 1,
  kCursorIBeam = 2,
  kCursorCross = 3,
  kCursorCount = 19
};

class ICursorChanger {
 public:
  virtual ~ICursorChanger() = default;
  // The set tells the top entry's changer where the pointer is at each refresh, so that it can
  // release its entry once the pointer has left it.
  virtual void OnCursorPoint(const GT::CPoint& screenPoint) {}
};

class ICursor {
 public:
  virtual ~ICursor() = default;
  virtual void DefineCursor(int32_t id, int32_t resourceId) {}
  virtual int32_t PushCursor(int32_t id, ICursorChanger* changer) = 0;
  // A token that no entry holds removes nothing but still shows the top cursor again.
  virtual void ReleaseCursor(int32_t token) = 0;
  virtual void ResetCursor() = 0;
  virtual void RefreshCursor(const GT::CPoint& screenPoint) = 0;
  virtual bool HasCursor() = 0;
  // -1 when the stack is empty.
  virtual int32_t GetTopToken() = 0;
  virtual void ApplyCursor(int32_t id) = 0;

  // The process-wide CCursor, made on first use.
  static ICursor& GetInstance();
};

// The stack; showing a cursor is left to the subclass.
class ACursor : public ICursor {
 public:
  ACursor();
  int32_t PushCursor(int32_t id, ICursorChanger* changer) override;
  void ReleaseCursor(int32_t token) override;
  void RefreshCursor(const GT::CPoint& screenPoint) override;
  bool HasCursor() override { return !m_stack.empty(); }
  int32_t GetTopToken() override { return m_stack.empty() ? -1 : m_stack.back().token; }

 protected:
  struct Entry {
    int32_t token;
    int32_t id;
    ICursorChanger* changer;  // not owned
  };
  int32_t m_nextToken = 0;  // wraps to 0 after the largest int32
  std::vector<Entry> m_stack;  // bottom first
};

// The set with its definitions: system cursors and cursor resources of this module.
class CCursor : public ACursor {
 public:
  CCursor();
  void DefineCursor(int32_t id, int32_t resourceId) override;
  void ResetCursor() override;
  // An id without a definition leaves the cursor as it is.
  void ApplyCursor(int32_t id) override;

  // The id last applied, -1 before any; what the pointer shows over our windows.
  int32_t GetShownId() const { return m_shownId; }

  struct Definition {
    bool system;
    uint16_t resourceId;
  };
  // The definition of an id, or nullptr.
  const Definition* FindDefinition(int32_t id) const;

 private:
  // Sets the platform cursor (the platform file).
  static void ShowDefinition(const Definition& definition);

  std::map<int32_t, Definition> m_definitions;
  int32_t m_shownId = -1;
};

class ACursorChanger : public ICursorChanger {
 public:
  ACursorChanger() = default;
  // A changer that still holds an entry gives it back: the set would otherwise call it later.
  ~ACursorChanger() override;
  ACursorChanger(const ACursorChanger&) = delete;
  ACursorChanger& operator=(const ACursorChanger&) = delete;

  // Puts the id on top of the set, unless this changer already shows it there.
  void ChangeCursor(int32_t id);
  // Gives back the held entry, if any.
  void RestoreCursor();

  int32_t GetToken() const { return m_token; }
  int32_t GetCursorId() const { return m_cursorId; }

 protected:
  int32_t m_token = -1;  // -1 when no entry is held
  int32_t m_cursorId = -1;
};

// Shows the wait cursor for its lifetime.
class CWaitCursor : public ACursorChanger {
 public:
  CWaitCursor() { ChangeCursor(kCursorWait); }
  ~CWaitCursor() override { RestoreCursor(); }
};

}  // namespace UL
