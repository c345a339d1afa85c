#pragma once
#include <string>

namespace GT {

// Progress of long work. Every operation has a safe default, so an
// implementation overrides only what it can show.
class IProgress {
 public:
  virtual ~IProgress() = default;
  virtual void Begin() {}
  virtual void End() {}
  virtual void SetRange(int range) {}
  virtual int GetRange() { return 0; }
  virtual void SetPosition(int position) {}
  virtual int GetPosition() { return 0; }
  virtual void Step() { SetPosition(GetPosition() + 1); }
  virtual void SetTitle(const std::string& title) {}
  virtual std::string GetTitle() { return std::string(); }
  virtual void SetText(const std::string& text) {}
  virtual std::string GetText() { return std::string(); }
  virtual void ShowCancel(bool show) {}
  virtual bool IsCancelShown() { return false; }
  virtual bool IsCancelled() { return false; }
};

// Ties Begin and End of a progress to a block.
class CProgressScope {
 public:
  explicit CProgressScope(IProgress* progress) : m_progress(progress) {
    if (m_progress) m_progress->Begin();
  }
  ~CProgressScope() {
    if (!m_progress) return;
    try {
      m_progress->End();
    } catch (...) {
    }
  }
  CProgressScope(const CProgressScope&) = delete;
  CProgressScope& operator=(const CProgressScope&) = delete;

 private:
  IProgress* m_progress;
};

// A progress with every default, for callers without a display.
IProgress& GetNullProgress();

}  // namespace GT
