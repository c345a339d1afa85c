#pragma once
// The patch grid, kind "patch": the 64 patches of the patch library's current bank as a grid of
// 4 columns by 16 rows (role 0) or a list of 64 rows (roles 1 to 4; roles 1 and 2 add four
// detail columns, roles 2 and 4 show the sub list), numbered in the library's number style. The
// current patch is drawn with the second text writer. A click makes a patch current on release,
// a double click also loads it, a drag moves a patch to another position, and the keys run the
// library's commands. The control holds no patch data: it reads and commands the process-wide
// patch library (through IPatchGridLibrary, patch_control_library.h), with which it registers
// while open so that the library can open its name editor and end its active value.
//
// After every mouse or key action the pulse value is set to 1 by one edit (views bound to it
// redraw) and put back to 0 without an edit at the next buffer change. The overview (role 0)
// holds the keyboard focus while open; the lists draw a focus line in the active colour while
// they have it.
//
// Geometry: c = 4 columns for role 0, else 1; r = 64 / c rows per column; cell width
// cw = width / c, row height rh = height / r. Index i lies in column i / r, row i mod r, so
// role 0 numbers its cells down the first column, then down the next.
//
// Script: three "textWriterRef" (patches, current and dragged patch, name editor) and three
// "valueRef" (pulse, active, activate); a definition with fewer of either is refused, so that
// nothing reads past a list.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "patch/patch_controls.h"
#include "patch/patch_record.h"
#include "qel/view/control.h"
#include "toolkit/timer.h"

class CQelTextWriter;

class CPatchControl : public CQelControl, public IPatchControl {
 public:
  // The kind name, for factory tables; instances answer it through the virtual GetKindName (a
  // static member of that name cannot stand beside the virtual one).
  static const std::string& Kind();
  // Value references by position.
  enum : int32_t { kPulse = 0, kActive = 1, kActivate = 2, kValueCount = 3 };
  static constexpr int32_t kPatchCount = 64;
  static constexpr int32_t kWriterCount = 3;
  static constexpr int32_t kFirstRepeat = 200;  // ms until a held arrow key repeats
  static constexpr int32_t kNextRepeat = 50;  // ms between repeats

  CPatchControl() = default;
  ~CPatchControl() override;

  bool ReadAttributes(QelTagTextList& pairs) override;
  void Draw(UL::ADrawInfo& draw) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  bool OnKey(const UL::CKeyEvent& event) override;
  bool OnTick(const GT::CTimerInfo& info) override;
  bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) override;
  bool Open() override;
  bool Close() override;
  void SetFocus(bool focus) override;
  const std::string& GetKindName() const override { return Kind(); }

  // IPatchControl: the manager's calls.
  bool EditPatchName(std::string& text) override;
  bool IsPartRole() const override { return m_role == 1 || m_role == 2; }
  void ResetActiveValue() override;

  // The patch manager's list the role shows: 1 for roles 2 and 4, else 0.
  bool IsSecondList() const { return m_role == 2 || m_role == 4; }
  int32_t GetList() const { return IsSecondList() ? 1 : 0; }
  int32_t GetColumnCount() const { return m_role == 0 ? 4 : 1; }
  int32_t GetRowCount() const { return kPatchCount / GetColumnCount(); }
  // The cell of index i; the index under a point, -1 outside the control.
  GT::CRect GetCellRect(int32_t index) const;
  int32_t CellFromPoint(const GT::CPoint& point) const;
  // The patch drawn at a position while a drag is shown (the position itself without one).
  int32_t GetShownPatch(int32_t position) const;
  // Runs the command of a key down; false for keys that have none.
  bool OnKeyCommand(const UL::CKeyEvent& event);

  int32_t GetRole() const { return m_role; }
  int32_t GetPatchType() const { return m_patchType; }
  const GT::CColor& GetActiveColor() const { return m_activeColor; }
  // Patches, current and dragged patch, name editor.
  const std::vector<CQelTextWriter*>& GetTextWriters() const { return m_textWriters; }
  int32_t GetDragSource() const { return m_dragSource; }
  int32_t GetDragTarget() const { return m_dragTarget; }
  bool GetLoadOnRelease() const { return m_loadOnRelease; }

 private:
  static constexpr int32_t kNoPoint = static_cast<int32_t>(0x80000001u);  // no drag point

  std::string GetRowText(int32_t position, const CPatchRecord& record) const;
  void BeginDrag(const UL::CMouseEvent& event);
  void DragTo(const UL::CMouseEvent& event);
  void EndDrag(const UL::CMouseEvent& event);
  void Pulse();
  int32_t CurrentPatch() const;
  void SetCurrentPatch(int32_t patch);

  int32_t m_role = 0;
  std::vector<CQelTextWriter*> m_textWriters;  // the resource manager's
  GT::CColor m_activeColor{0, 0, 0, 255};
  int32_t m_patchType = 0;
  bool m_loadOnRelease = false;
  UL::CKeyEvent m_repeatKey;
  GT::CTickTimer m_repeatTimer;
  int32_t m_dragSource = -1;
  int32_t m_dragTarget = -1;
  GT::CPoint m_dragPoint{kNoPoint, kNoPoint};
  GT::CPoint m_grabOffset{kNoPoint, kNoPoint};
};
