#pragma once
// Base of every panel and control the script describes: a name, a rectangle in the unzoomed
// coordinates of its root panel, references to parameter values, open and capture state and the
// instance it belongs to. Its virtual operations are the protocol through which windows and
// parent panels draw views, route mouse, wheel, key and tick events to them, tell them about
// changed values, open and close them and move the keyboard focus.
//
// Every view is built in two steps: ReadAttributes consumes its script tags (base class first;
// a tag left over is the caller's error), Create binds it to an instance and makes its rectangle
// absolute. Errors are lines on the monitor text sink; operations answer false.
//
// Threads: the user-interface thread only. The wheel direction flag is process-wide.
#include <cstdint>
#include <string>
#include <vector>

#include "qel/model/element_definition.h"
#include "qel/model/value_reference.h"
#include "toolkit/profile.h"
#include "toolkit/text_out.h"
#include "toolkit/timer.h"
#include "toolkit/value_types.h"
#include "ul/cursor.h"
#include "ul/draw_info.h"
#include "ul/input_events.h"

class CQelBitmap;
class CQelBuffer;
class CQelBufferObject;
class CQelSystemObject;
class CQelValue;
class CQelViewObject;

// Left <= x < right and top <= y < bottom.
bool QelIsInside(const GT::CRect& rect, const GT::CPoint& point);
// Left >= right or top >= bottom.
bool QelIsEmpty(const GT::CRect& rect);

class CQelView : public UL::ACursorChanger {
 public:
  CQelView() = default;
  // Frees the references; a cursor still held is not given back.
  ~CQelView() override;

  void OnCursorPoint(const GT::CPoint& screenPoint) override;
  virtual void SetCapture(bool capture);
  virtual CQelView* GetParent() const = 0;
  virtual GT::CPoint ViewToScreen(const GT::CPoint& point) = 0;
  virtual GT::CPoint ScreenToView(const GT::CPoint& point) = 0;
  // "name", "position", "size"; the last "size" counts.
  virtual bool ReadAttributes(QelTagTextList& pairs);
  virtual bool Create(CQelSystemObject* object, CQelView* parent);
  virtual void Draw(UL::ADrawInfo& draw) = 0;
  // Each answers whether the event was taken.
  virtual bool OnMouse(const UL::CMouseEvent& event) { return false; }
  virtual bool OnWheel(UL::CWheelInfo& wheel) { return false; }
  virtual bool OnKey(const UL::CKeyEvent& event) { return false; }
  virtual bool OnTick(const GT::CTimerInfo& info) { return false; }
  // An empty rectangle stands for the whole view.
  virtual void Invalidate(const GT::CRect& rect) = 0;
  // Rebinds references whose index expressions read a changed value; true when one of the
  // view's values changed (the view has then been invalidated).
  virtual bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed);
  virtual bool Reassociate();
  virtual bool Open();
  virtual bool Close();
  virtual void OnValueChanged() {}
  virtual void SetFocus(bool focus);
  virtual bool HasFocus() const;
  // Index -1 means the first reference. The index must name a reference.
  const CQelValueReference& GetValueReference(int32_t index) const;
  CQelValueReference& GetValueReference(int32_t index);
  // The bound value of a reference, null while unbound.
  virtual CQelValue* GetValue(int32_t index);
  virtual void SetRect(const GT::CRect& rect) { m_rect = rect; }
  // "%s : %s : %s\n" (message, absolute name, detail) and "%s : %s\n".
  virtual void ReportError(const std::string& message, const std::string& detail);
  virtual void ReportError(const std::string& message);
  // The script's bitmap of that name; false with "Unable to find bitmap." when there is none.
  bool FindBitmap(const std::string& name, CQelBitmap*& bitmap);
  virtual void DumpGeometry(GT::ITextOut& out);
  virtual void DumpName(GT::ITextOut& out);

  // The names from the root panel down, joined with "."; empty names are joined too.
  std::string GetAbsoluteName() const;
  CQelView* GetRoot();
  GT::CRect GetRectInParent() const;
  // False when the view already is in that state; else Open or Close.
  bool SetOpen(bool open);

  const std::string& GetName() const { return m_name; }
  const GT::CRect& GetRect() const { return m_rect; }
  bool IsOpen() const { return m_open; }
  bool HasCapture() const { return m_capture; }
  CQelBitmap* GetBitmap() const { return m_bitmap; }
  CQelSystemObject* GetSystemObject() const { return m_object; }
  CQelBufferObject* GetBufferObject() const;
  CQelViewObject* GetViewObject() const;
  std::vector<CQelValueReference>& GetValueReferences() { return m_references; }

  // "View/InvertWheel" in the settings profile: a stored number other than 0 inverts.
  static void LoadInvertWheel(GT::IProfile& profile = GT::GetProfile());
  static void SaveInvertWheel(GT::IProfile& profile = GT::GetProfile());
  static bool GetInvertWheel();
  static void SetInvertWheel(bool invert);

 protected:
  CQelSystemObject* m_object = nullptr;  // not owned; null until Create
  GT::CRect m_rect;
  CQelBitmap* m_bitmap = nullptr;  // the resource manager's
  bool m_capture = false;
  std::string m_name;
  std::vector<CQelValueReference> m_references;
  bool m_open = false;
};
