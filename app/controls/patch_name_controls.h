#pragma once
// Two display controls that show the patch library's selection on a panel.
//
//   patchName:      the current patch's name (through the display's text operator), its number
//                   and its bank's name in rectangles of their own; arrow keys and the wheel
//                   step through the bank's 64 patches, a press opens the menu of all patches
//                   of all banks. A "non-active area" inside the control takes no press or
//                   wheel and gives the focus up.
//   patchBankName:  the name of a list's current bank; steps through the banks, a press opens
//                   the bank menu, the button renames the bank in place. Registered with the
//                   library while open, so that the library can open the rename.
//
// Value references of patchName: with d the text operator's char-count entries (at least 1),
// value d + 1 is the patch number and value d + 2 the bank number. patchBankName sets its
// values 0 and 1 to 1 whenever it changes the bank selection, so the panel can follow.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "patch/patch_controls.h"
#include "qel/view/key_operator.h"
#include "qel/view/pop_control.h"
#include "qel/view/wheel_operator.h"

class CPatchNameControl : public CQelDisplayControl {
 public:
  CPatchNameControl() = default;
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  // Then "patchIdPosition", "patchIdSize", "bankNamePosition", "bankNameSize",
  // "patchIdSuffix", "nonActiveAreaPosition", "nonActiveAreaSize" and "patchType".
  bool ReadAttributes(QelTagTextList& pairs) override;
  // The number and bank name rectangles move with the control's position.
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  std::unique_ptr<CQelWheelOperator> CreateWheelOperator() override;
  std::unique_ptr<CQelKeyOperator> CreateKeyOperator() override;

  int32_t GetIndexCount() override { return 64; }
  // Moves the part's patch in the main list by delta (within the bank) and loads it; 0 does
  // nothing.
  void Step(int32_t delta) override;

  bool IsInNonActiveArea(const GT::CPoint& point) const;
  const GT::CRect& GetPatchIdRect() const { return m_patchIdRect; }
  const GT::CRect& GetBankNameRect() const { return m_bankNameRect; }
  const GT::CRect& GetNonActiveArea() const { return m_nonActiveArea; }
  const std::string& GetPatchIdSuffix() const { return m_patchIdSuffix; }
  int32_t GetPart() const { return m_part; }

 private:
  // The number of entries of the text operator's char counts, at least 1.
  int32_t GetCharCountSpan() const;
  // Loads the part's current patch of the main list into the instance and completes the edit.
  void LoadCurrentPatch();

  GT::CRect m_patchIdRect{0, 0, 0, 0};
  GT::CRect m_bankNameRect{0, 0, 0, 0};
  std::string m_patchIdSuffix = ": ";
  GT::CRect m_nonActiveArea{0, 0, 0, 0};
  int32_t m_part = 0;
};

class CPatchBankNameControl : public CQelDisplayControl, public IPatchBankNameControl {
 public:
  CPatchBankNameControl() = default;
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  // Then "role".
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  bool Reassociate() override;
  // Registers with the patch library while open.
  bool Open() override;
  bool Close() override;
  // Shows the name of the list's current bank.
  void OnValueChanged() override;
  std::unique_ptr<CQelWheelOperator> CreateWheelOperator() override;
  // The in-place edit's confirmed text.
  bool SetValueText(const std::string& text) override { return ApplyEditedText(text); }
  // Renames the list's current bank; false (the edit opens again) for a name that is not a
  // file name or that another bank has.
  bool ApplyEditedText(const std::string& text);

  int32_t GetIndexCount() override { return 100; }
  // Moves the main list's bank by delta; 0 does nothing.
  void Step(int32_t delta) override;

  // IPatchBankNameControl: opens the in-place rename.
  void EditText() override;

  // Marks values 0 and 1 changed, redraws their views and ends the edit.
  void NotifyBankChange();
  // List 1 for role 1, else list 0.
  int32_t GetList() const { return m_role == 1 ? 1 : 0; }
  int32_t GetRole() const { return m_role; }

 private:
  int32_t m_role = 0;
};

// The bank menu of a list at the lower left corner of the list's registered bank name control
// (at the menu's default place without one); true when a bank was chosen, which then is the
// list's current bank.
bool ShowPatchBankMenu(int list);
// The menu of every patch of every bank (two sub-menus of 32 per bank, the current patch
// marked) at the control's lower left corner; true when one was chosen, which then is the
// main list's current bank and the part's current patch. The caller loads it.
bool ShowPatchMenu(CQelView& control, int part);

class CPatchNameKeyOperator : public CQelSingleKeyOperator {
 public:
  explicit CPatchNameKeyOperator(CPatchNameControl& control);
  // A press in the non-active area gives the focus up and is not taken.
  bool OnMouse(const UL::CMouseEvent& event) override;

 private:
  CPatchNameControl& m_patchName;  // not owned
};

class CPatchNameWheelOperator : public CQelSingleWheelOperator {
 public:
  explicit CPatchNameWheelOperator(CPatchNameControl& control);
  // A wheel over the non-active area gives the focus up and is not taken.
  bool OnWheel(UL::CWheelInfo& wheel) override;

 private:
  CPatchNameControl& m_patchName;  // not owned
};
