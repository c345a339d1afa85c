#pragma once
// The value tip: one small window per process that shows a table of texts next to the control
// being operated. Callers only change its model (content, position, anchor, margins,
// visibility); a 50 ms timer applies the changes in Update, so a control may set the text on
// every mouse move. The platform's CTipBar (tip_bar_win.h) is the window; ATipBar keeps the
// model and the layout rules that do not need a window.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/value_types.h"

namespace UL {

// Rows of cell texts; rows may hold different numbers of cells.
using CTipTable = std::vector<std::vector<std::string>>;

// Which corner of the window lies on the anchor point (position + offset); or the middle of
// its top edge, for a tip centred below a point whatever its width.
enum : int32_t {
  kTipCornerTopLeft = 0,
  kTipCornerTopRight = 1,
  kTipCornerBottomLeft = 2,
  kTipCornerBottomRight = 3,
  kTipTopCentre = 4
};

// How the tip looks. Without a face, the system's tooltip look: the default GUI font in black
// on the tooltip colour. With one, that font at the height (its characters' height in screen
// pixels, so the caller scales it with the window it serves) in the colours given. A window
// made wider than its table by the least width centres the table.
struct CTipLook {
  std::string face;
  int32_t height = 0;
  GT::CColor text{0, 0, 0};
  GT::CColor back{255, 255, 255};
  int32_t minimumWidth = 0;  // of the window, screen pixels
  bool operator==(const CTipLook& o) const {
    return face == o.face && height == o.height && text == o.text && back == o.back &&
           minimumWidth == o.minimumWidth;
  }
};

class ITipBar {
 public:
  virtual ~ITipBar() = default;
  virtual bool Open() { return true; }
  virtual bool Close() { return true; }
  virtual void SetTextAt(const std::string& text, const GT::CPoint& position) {}
  virtual void SetText(const std::string& text) {}
  virtual void SetTableAt(const CTipTable& table, const GT::CPoint& position) {}
  virtual void SetLinesAt(const std::vector<std::string>& lines, const GT::CPoint& position) {}
  virtual void SetTable(const CTipTable& table) {}
  virtual void SetLines(const std::vector<std::string>& lines) {}
  // Screen coordinates.
  virtual void SetPosition(const GT::CPoint& position) {}
  virtual void SetAnchor(const GT::CPoint& offset, int32_t corner) {}
  // Space between the window's edge and the table: left, top, right, bottom.
  virtual void SetMargins(const GT::CRect& margins) {}
  virtual void SetLook(const CTipLook& look) {}
  // Only stored; the window follows at the next Update.
  virtual void SetVisible(bool visible) {}
  virtual bool IsVisible() { return false; }
  // Lays out, places, shows or hides the window as the model says.
  virtual void Update() = 0;

  // The process-wide tip bar, made on first use (its window only by Open).
  static ITipBar& GetInstance();
};

// The model. A setter that changes content or placement marks it changed; Update clears the
// mark once the window follows.
class ATipBar : public ITipBar {
 public:
  void SetTextAt(const std::string& text, const GT::CPoint& position) override;
  void SetText(const std::string& text) override;
  void SetTableAt(const CTipTable& table, const GT::CPoint& position) override;
  void SetLinesAt(const std::vector<std::string>& lines, const GT::CPoint& position) override;
  void SetTable(const CTipTable& table) override;
  void SetLines(const std::vector<std::string>& lines) override;
  void SetPosition(const GT::CPoint& position) override;
  void SetAnchor(const GT::CPoint& offset, int32_t corner) override;
  void SetMargins(const GT::CRect& margins) override;
  void SetLook(const CTipLook& look) override;
  void SetVisible(bool visible) override;
  bool IsVisible() override;

  // The window's rectangle for a window of this size placed at the anchor point by the
  // corner; the empty rectangle for an unknown corner.
  GT::CRect GetWindowRect(const GT::CSize& size) const;

  const CTipTable& GetTable() const { return m_table; }
  const GT::CPoint& GetPosition() const { return m_position; }
  const GT::CPoint& GetOffset() const { return m_offset; }
  int32_t GetCorner() const { return m_corner; }
  const GT::CRect& GetMargins() const { return m_margins; }
  const CTipLook& GetLook() const { return m_look; }
  bool IsChanged() const { return m_changed; }

 protected:
  CTipTable m_table;
  GT::CPoint m_position;
  GT::CPoint m_offset;
  int32_t m_corner = kTipCornerTopLeft;
  GT::CRect m_margins{2, 2, 2, 2};
  CTipLook m_look;
  bool m_visible = false;
  bool m_changed = false;
};

// The table's layout, given the size of each cell's text.
struct CTipLayout {
  std::vector<int32_t> columnWidths;  // widest text of the column + 1
  std::vector<int32_t> rowHeights;  // tallest text of the row; 0 for a row without cells
  // Sum of the column widths, sum of the row heights.
  GT::CSize GetContentSize() const;
  // Top-left corner of a cell's text inside the window, margins included.
  GT::CPoint GetCellOrigin(size_t row, size_t column, const GT::CRect& margins) const;
};
using CTipTextMeasurer = std::function<GT::CSize(const std::string& text)>;
CTipLayout MeasureTipTable(const CTipTable& table, const CTipTextMeasurer& measure);
// The window's size: the content plus the margins.
GT::CSize GetTipWindowSize(const CTipLayout& layout, const GT::CRect& margins);

}  // namespace UL
