#pragma once
// Long operations of the model show the window library's wait cursor. The application installs
// the cursor at start; without one nothing is shown.
class IQelWaitCursor {
 public:
  virtual ~IQelWaitCursor() = default;
  virtual void Begin() = 0;
  virtual void End() = 0;
};

void SetQelWaitCursor(IQelWaitCursor* cursor);

// Shows the wait cursor for its lifetime.
class CQelWaitCursorScope {
 public:
  CQelWaitCursorScope();
  ~CQelWaitCursorScope();
  CQelWaitCursorScope(const CQelWaitCursorScope&) = delete;
  CQelWaitCursorScope& operator=(const CQelWaitCursorScope&) = delete;

 private:
  IQelWaitCursor* m_cursor;
};
