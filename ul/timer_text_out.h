#pragma once
// Base of the timed text popup: a text sink that shows the last text written to it for a
// while. The window itself is the platform's CTimerTextOutWindow (text_out_window_win.h).
#include <cstdint>

#include "toolkit/text_out.h"
#include "toolkit/value_types.h"

namespace UL {

class ATimerTextOut : public GT::ATextOut {
 public:
  virtual bool CreatePopup() { return true; }
  virtual bool DestroyPopup() { return true; }
  virtual void SetDisplayTime(int32_t milliseconds) { m_displayTime = milliseconds; }
  virtual int32_t GetDisplayTime() { return m_displayTime; }
  virtual void SetMargins(const GT::CRect& margins) { m_margins = margins; }
  virtual GT::CRect GetMargins() { return m_margins; }

 protected:
  int32_t m_displayTime = 3000;
  GT::CRect m_margins{20, 20, 20, 20};
};

}  // namespace UL
