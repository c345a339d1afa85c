#pragma once
// Panels: the containers of the script-built user interface. A panel holds child panels and
// controls, paints a background (a bitmap or a colour), opens and closes itself by an
// expression over parameter values ("openCondition"), knows which value a window close request
// writes, may be modal, and routes drawing, mouse, wheel and tick events to its children: the
// last control first (the topmost drawn view), then the child panels from last to first. A view
// holding the capture is reached without the hit test; a modal panel swallows what nothing took.
//
// CQelRootPanel tops one window: a list of sizes with an expression choosing among them, a zoom
// value and the conversions between view and window coordinates (all integer, truncating):
//   window to view: ((e * 200) / z + 1) / 2      view to window: ((e * z * 2) / 100 + 1) / 2
// with z the zoom in percent, capped at the window's maximum zoom. CQelNodePanel is a panel
// inside another.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qel/view/view.h"

class CQelControl;
class CQelNodePanel;

class CQelPanel : public CQelView {
 public:
  ~CQelPanel() override;

  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  bool OnWheel(UL::CWheelInfo& wheel) override;
  bool OnTick(const GT::CTimerInfo& info) override;
  bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) override;
  // Also opens and closes the background bitmap; a bitmap that fails to load does not stop it.
  bool Open() override;
  bool Close() override;
  void OnValueChanged() override;
  // Moves the children by the same offset.
  void SetRect(const GT::CRect& rect) override;
  void ReportError(const std::string& message, const std::string& detail) override;
  void ReportError(const std::string& message) override;
  void DumpGeometry(GT::ITextOut& out) override;
  void DumpName(GT::ITextOut& out) override;
  // 0 root panel, 1 node panel.
  virtual int32_t GetPanelKind() const = 0;

  // Opens the panel for good (its condition becomes "1") when its parent allows.
  void RequestOpen();
  // A window's close request: writes the close value into the close value reference, or
  // without one sets the condition to "0".
  void RequestClose();
  void OnActivate(bool active);
  void ReleaseFocus();
  bool IsActive() const;
  bool NotifyChildren(const std::vector<CQelBuffer*>& changed, bool reassociate);
  // The path starts with this panel's name and "."; first hit or null.
  CQelControl* FindControl(const std::string& path) const;
  CQelPanel* FindPanel(const std::string& path);

  std::vector<std::unique_ptr<CQelNodePanel>>& GetChildPanels() { return m_childPanels; }
  std::vector<std::unique_ptr<CQelControl>>& GetControls() { return m_controls; }
  const std::string& GetOpenCondition() const { return m_openCondition; }
  int32_t GetOpenConditionValue() const { return m_openConditionValue; }
  int32_t GetCloseValueReference() const { return m_closeValueReference; }
  int32_t GetCloseValue() const { return m_closeValue; }
  const GT::CColor& GetBackColor() const { return m_backColor; }
  bool IsModal() const { return m_modal; }

 protected:
  // Offers an event to the controls, then the child panels, each from last to first.
  template <typename F>
  bool OfferToChildren(F&& offer);
  bool CreateChildren(CQelSystemObject* object);

  std::vector<std::unique_ptr<CQelNodePanel>> m_childPanels;
  std::vector<std::unique_ptr<CQelControl>> m_controls;
  GT::CColor m_backColor{0, 0, 0, 0};
  std::string m_openCondition = "1";
  int32_t m_openConditionValue = 1;
  int32_t m_closeValueReference = -1;
  int32_t m_closeValue = 0;
  bool m_modal = false;
};

class CQelRootPanel : public CQelPanel {
 public:
  CQelView* GetParent() const override { return nullptr; }
  // "size" (every one, in order), the panel's tags, "windowPosition", "zoomValueRef",
  // "sizeIndex".
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  // Negates the steps of a kind-0 wheel event while the wheel direction is inverted.
  bool OnWheel(UL::CWheelInfo& wheel) override;
  bool OnTick(const GT::CTimerInfo& info) override;
  // To the instance's focused view.
  bool OnKey(const UL::CKeyEvent& event) override;
  // Re-evaluates the size index and resizes through SetRect.
  void OnValueChanged() override;
  int32_t GetPanelKind() const override { return 0; }
  // The largest zoom the window allows.
  virtual int32_t GetMaximumZoom() = 0;

  GT::CPoint ScreenToViewPoint(const GT::CPoint& point);
  GT::CRect ScreenToViewRect(const GT::CRect& rect);
  GT::CSize ScreenToViewSize(const GT::CSize& size);
  int32_t ScreenToViewLength(int32_t length);
  GT::CPoint ViewToScreenPoint(const GT::CPoint& point);
  GT::CRect ViewToScreenRectRounded(const GT::CRect& rect);
  GT::CSize ViewToScreenSize(const GT::CSize& size);
  int32_t ViewToScreenLength(int32_t length);
  // Rounds outward: the window rectangle covers every pixel the view rectangle touches.
  GT::CRect ViewToScreenRectOuter(const GT::CRect& rect);
  bool IsZoomed();
  int32_t GetZoom();

  const std::vector<GT::CSize>& GetSizes() const { return m_sizes; }
  const std::string& GetSizeIndex() const { return m_sizeIndex; }
  int32_t GetSizeIndexValue() const { return m_sizeIndexValue; }
  int32_t GetZoomValueReference() const { return m_zoomValueReference; }
  const GT::CPoint& GetWindowPosition() const { return m_windowPosition; }
  void SetWindowPosition(const GT::CPoint& position) { m_windowPosition = position; }
  void* GetEditor() const { return m_editor; }
  void SetEditor(void* editor) { m_editor = editor; }

 protected:
  // The zoom, capped at the maximum and written back into the value; 0 without a zoom value.
  int32_t TakeZoom();
  // Sets the rectangle to sizes[index] at its corner; false when the index names no size.
  bool ApplySize(int32_t index);

  GT::CPoint m_windowPosition;
  int32_t m_zoomValueReference = -1;
  std::vector<GT::CSize> m_sizes;
  std::string m_sizeIndex = "0";
  int32_t m_sizeIndexValue = 0;
  void* m_editor = nullptr;  // the plug-in editor showing the panel; not owned
};

class CQelNodePanel : public CQelPanel {
 public:
  void SetCapture(bool capture) override;
  CQelView* GetParent() const override { return m_parent; }
  GT::CPoint ViewToScreen(const GT::CPoint& point) override {
    return m_parent->ViewToScreen(point);
  }
  GT::CPoint ScreenToView(const GT::CPoint& point) override {
    return m_parent->ScreenToView(point);
  }
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Invalidate(const GT::CRect& rect) override;
  int32_t GetPanelKind() const override { return 1; }

 private:
  CQelPanel* m_parent = nullptr;  // not owned
};
