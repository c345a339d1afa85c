#pragma once
// Base of every control of a panel, its operators and the factory that makes an empty control
// from the kind name of a script's control element. A control adds to the view its parent panel
// and its "valueRef" references (a control's values are positions in that list, in attribute
// order); it passes geometry, capture and repainting to its parent, opens and closes with it,
// and names its kind in every error line: "%s : %s : %s : %s\n" (message, kind, absolute name,
// detail).
//
// The application installs its own factory at start; kinds it does not make go on to the
// framework's table. Kind names compare exactly, letter case included.
//
// Threads: the user-interface thread only; the installed factory is written before any panel is
// built.
#include <cstdint>
#include <memory>
#include <string>

#include "qel/view/view.h"

class CQelControl : public CQelView {
 public:
  // The parent's capture first, so that every panel up to the root skips its hit test.
  void SetCapture(bool capture) override;
  CQelView* GetParent() const override;
  GT::CPoint ViewToScreen(const GT::CPoint& point) override;
  GT::CPoint ScreenToView(const GT::CPoint& point) override;
  // The view's tags, then every "valueRef" in order.
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  // An empty rectangle stands for the control's own.
  void Invalidate(const GT::CRect& rect) override;
  // Also follows the parent's open state; true when a value or the open state changed.
  bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) override;
  void ReportError(const std::string& message, const std::string& detail) override;
  void ReportError(const std::string& message) override;
  void DumpName(GT::ITextOut& out) override;
  // The one process-wide constant of the control's kind.
  virtual const std::string& GetKindName() const = 0;

 protected:
  // The checks every control drawn from its "bitmapRef" shares. After the attributes: one was
  // named, else "There is no bitmap reference.". At Create: its picture opens, else "Unable to
  // create bitmap.".
  bool HasBitmapReference();
  bool OpenBitmap();

  CQelView* m_parent = nullptr;  // the panel, not owned; set once Create has succeeded
};

// Base of the key, wheel, tip-bar and text operators a control owns.
class CQelControlOperator {
 public:
  explicit CQelControlOperator(CQelControl* owner) : m_owner(owner) {}
  virtual ~CQelControlOperator() = default;
  virtual bool ReadAttributes(QelTagTextList& pairs) = 0;
  // The owner's error lines.
  void ReportError(const std::string& message, const std::string& detail) const;
  void ReportError(const std::string& message) const;

 protected:
  CQelControl* m_owner;  // not owned
};

class CQelControlFactory {
 public:
  virtual ~CQelControlFactory() = default;
  // A new empty control of the kind, or null for a name outside the table.
  virtual std::unique_ptr<CQelControl> CreateControl(const std::string& kind);

  // The installed factory, else the framework's.
  static CQelControlFactory& GetInstance();
  // Stays owned by its maker; null puts back the framework's.
  static void SetInstance(CQelControlFactory* factory);

  // One kind of a factory's table: its name constant and its maker.
  struct Kind {
    const std::string& (*name)();
    std::unique_ptr<CQelControl> (*make)();
  };
  // The first kind whose name equals the text exactly, made; null when none does.
  static std::unique_ptr<CQelControl> CreateFromTable(const Kind* table, size_t count,
                                                      const std::string& kind);
};
