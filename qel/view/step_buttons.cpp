/*
 * Implements three button kinds. The increment button moves its first value by deltaValue,
 * clamping or wrapping, and repeats while it is held. The scroll button reuses that press, tick
 * and release flow, but moves a window of two indices inside a range given by two more, and writes
 * index 1 to an operated value on release. The setup button either lets the user pick the MIDI
 * device for one port or flips the wheel direction, then writes number 1 to its first value.
 * Writes go through the buffer object under its lock.
 */
#include "qel/view/step_buttons.h"

#include <algorithm>

#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/midi_setup_access.h"
#include "qel/view/more_control_services.h"
#include "qel/view/single_value_control.h"
#include "qel/view/value_popup.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"
#include "toolkit/tokenizer.h"

namespace {

// The set-up actions that choose a MIDI device; the flag says input.
bool IsDeviceFunction(const std::string& function, bool& input) {
  // The input flag is set even when the function is neither, so callers may read it after a false
  // return.
  input = function == "midiIn";
  return input || function == "midiOut";
}

}  // namespace

// ---- increment button

const std::string& CQelIncrementButtonControl::Kind() {
  static const std::string kind = "incrementButton";
  return kind;
}

bool CQelIncrementButtonControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelButtonControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelIncrementButtonControl>;
  static const A kRows[] = {
      A::Int<&CQelIncrementButtonControl::m_deltaValue>("deltaValue"),
      A::Flag<&CQelIncrementButtonControl::m_rotate>("rotate"),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  return true;
}

bool CQelIncrementButtonControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelButtonControl::Create(object, parent)) return false;
  if (m_references.empty()) {
    ReportError("Value reference is necessary.");
    return false;
  }
  // Wrapping around divides by the index count.
  const CQelValue* value = GetValue(0);
  // A null value fails here too.
  if (m_rotate && (!value || value->GetDefinition()->GetIndexCount() < 1)) {
    ReportError("rotate needs a value with indices.");
    return false;
  }
  return true;
}

void CQelIncrementButtonControl::WriteIndexes(
    const std::vector<std::pair<CQelValue*, int32_t>>& indexes) {
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) return;
  // The lock covers every write and the transmit, update and flush that follow, so a window's two
  // values change together.
  CQelBufferObject::CLock lock(*buffers);
  for (const auto& [value, index] : indexes) buffers->SetValueIndex(value, index, true);
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

void CQelIncrementButtonControl::Step() {
  CQelValue* value = GetValue(0);
  if (!value) return;
  const int32_t count = value->GetDefinition()->GetIndexCount();
  if (count < 1) return;
  int32_t target = value->GetIndex() + m_deltaValue;
  if (m_rotate) {
    // The % operator keeps the dividend's sign, hence the adjustment. With count 8, index 6 and
    // delta 3, the result is 9 % 8 = 1. With index 1 and delta -3, -2 becomes 6.
    target %= count;
    if (target < 0) target += count;
  } else {
    target = std::clamp(target, 0, count - 1);
  }
  if (target != value->GetIndex()) WriteIndexes({{value, target}});
}

void CQelIncrementButtonControl::OnPress() {
  UpdateState();
  // A rotating button steps once at release and never repeats. Any other button steps at the press
  // and then waits kFirstRepeat before repeating.
  if (m_rotate) return;
  Step();
  QelStartControlTimer(m_repeatTimer, kFirstRepeat);
}

bool CQelIncrementButtonControl::OnTick(const GT::CTimerInfo& info) {
  if (CQelView::OnTick(info)) return true;
  // Moving the pointer outside pauses the repeating without stopping the timer, so coming back in
  // steps at once if the timer is already due.
  if (HasFocus() && HasCapture() && m_pointerInside && QelIsControlTimerExpired(m_repeatTimer)) {
    Step();
    QelStartControlTimer(m_repeatTimer, kRepeat);
  }
  return false;
}

void CQelIncrementButtonControl::OnRelease() {
  UpdateState();
  if (m_rotate) {
    if (m_pointerInside) Step();
  } else {
    m_repeatTimer.Stop();
  }
}

// ---- scroll button

const std::string& CQelScrollButtonControl::Kind() {
  static const std::string kind = "scrollButton";
  return kind;
}

bool CQelScrollButtonControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelIncrementButtonControl::ReadAttributes(pairs)) return false;
  // The position of each name here is the reference position that Step and OnRelease read.
  static const char* const kNames[] = {"currentRangeLowerValueRef", "currentRangeUpperValueRef",
                                       "scrollRangeLowerValueRef", "scrollRangeUpperValueRef",
                                       "operatedValueRef"};
  std::string names[5];
  for (auto it = pairs.begin(); it != pairs.end();) {
    const auto named = std::find(std::begin(kNames), std::end(kNames), it->first);
    if (named == std::end(kNames)) {
      ++it;
      continue;
    }
    // A repeated name overwrites the earlier one. Each matched pair is removed from the list once
    // it is read.
    names[named - std::begin(kNames)] = GT::XmlUnescape(it->second);
    it = pairs.erase(it);
  }
  // Any reference already present is refused, so the five names always take positions 0 to 4.
  if (!m_references.empty()) return false;
  // All five are added, and a missing attribute adds an empty name.
  for (const std::string& name : names) m_references.emplace_back(name);
  return true;
}

bool CQelScrollButtonControl::Create(CQelSystemObject* object, CQelView* parent) {
  // The increment button's Create is bypassed, so neither its reference check nor its rotate check
  // applies.
  if (!CQelButtonControl::Create(object, parent)) {
    ReportError("Unable to create scrollButton.");
    return false;
  }
  return true;
}

void CQelScrollButtonControl::Step() {
  const auto index = [this](int32_t reference) {
    const CQelValue* value = GetValue(reference);
    return value ? value->GetIndex() : 0;
  };
  const int32_t lower = index(kLower);
  const int32_t upper = index(kUpper);
  const int32_t rangeLower = index(kRangeLower);
  // The room is how far the window's start can move beyond the range's lower end. Example: window
  // 10 to 19 in range 0 to 99 gives room 99 - 9 = 90, and delta 5 moves the window to 15 to 24.
  // When the room is 0 or less, the window snaps to the range's lower end.
  const int32_t room = lower == upper ? 0 : (index(kRangeUpper) - rangeLower) - (upper - lower);
  const int32_t target =
      room > 0 ? std::clamp(lower + m_deltaValue, rangeLower, rangeLower + room) : rangeLower;
  if (target == lower) return;
  // The upper index moves by the same amount, so the window keeps its length.
  WriteIndexes({{GetValue(kLower), target}, {GetValue(kUpper), target + (upper - lower)}});
}

void CQelScrollButtonControl::OnRelease() {
  CQelIncrementButtonControl::OnRelease();
  // Written after every release, whether or not the pointer is still inside.
  if (CQelValue* operated = GetValue(kOperated)) WriteIndexes({{operated, 1}});
}

// ---- setup button

const std::string& CQelSetupButtonControl::Kind() {
  static const std::string kind = "setupButton";
  return kind;
}

int32_t CQelSetupButtonControl::GetPort() const {
  const GT::CTokenizer items(GetArguments(), ',', true);
  return GT::ToInt(items.GetToken(0, ""));
}

std::string CQelSetupButtonControl::GetPrefix(bool input) const {
  const GT::CTokenizer items(GetArguments(), ',', true);
  // A second argument replaces the default label prefix.
  if (items.GetCount() >= 2) return items.GetToken(1);
  return input ? "MIDI Input" : "MIDI Output";
}

bool CQelSetupButtonControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelUnlatchButton::Create(object, parent)) return false;
  bool input = false;
  IQelMidiSetupAccess* midi = QelGetMidiSetupAccess();
  if (IsDeviceFunction(GetFunction(), input) && midi) {
    // The label and the menu index the instance's ports by it.
    const int32_t port = GetPort();
    // The port is checked against the port count only here, at creation.
    if (port < 0 || port >= midi->GetPortCount(*object, input)) {
      ReportError("Port index is out of range.", GetArguments());
      return false;
    }
  }
  return true;
}

void CQelSetupButtonControl::OnValueChanged() {
  CQelUnlatchButton::OnValueChanged();
  bool input = false;
  if (IsDeviceFunction(GetFunction(), input))
    UpdateDeviceLabel(input);
  else if (GetFunction() == "invertWheel")
    m_label = GT::FormatString("Flip Scroll Direction: %s", GetInvertWheel() ? "ON" : "OFF");
}

void CQelSetupButtonControl::OnRelease() {
  UpdateState();
  // A release outside the button does nothing.
  if (!m_pointerInside) return;
  bool input = false;
  if (IsDeviceFunction(GetFunction(), input)) {
    ShowDeviceMenu(input);
  } else if (GetFunction() == "invertWheel") {
    SetInvertWheel(!GetInvertWheel());
    CQelBufferObject* buffers = GetBufferObject();
    CQelValue* value = m_references.empty() ? nullptr : GetValue(0);
    if (!buffers || !value) return;
    CQelBufferObject::CLock lock(*buffers);
    // Writes number 1 to the first value after the toggle; without a buffer object or a value only
    // the setting changes.
    buffers->SetValueNumber(value, 1, true);
    buffers->UpdateViews();
    buffers->FlushChanges();
  }
}

void CQelSetupButtonControl::UpdateDeviceLabel(bool input) {
  IQelMidiSetupAccess* midi = QelGetMidiSetupAccess();
  CQelSystemObject* object = GetSystemObject();
  if (!midi || !object) return;
  const bool wasOpen = midi->IsOpen();
  // The set-up is opened only if it was closed, and closed again afterwards, leaving it as it was
  // found.
  if (!wasOpen) midi->Load(*object);
  midi->CheckDevices(false);
  const std::vector<std::string> names = midi->GetDeviceNames(*object, input);
  const auto port = static_cast<size_t>(GetPort());
  // A port past the known device names leaves the label unchanged.
  if (port < names.size()) m_label = GetPrefix(input) + ": " + names[port];
  if (!wasOpen) midi->CloseAll(*object);
}

bool CQelSetupButtonControl::ShowDeviceMenu(bool input) {
  IQelMidiSetupAccess* midi = QelGetMidiSetupAccess();
  CQelSystemObject* object = GetSystemObject();
  if (!midi || !object) return false;
  const int32_t port = GetPort();
  const bool wasOpen = midi->IsOpen();
  if (!wasOpen) midi->Load(*object);
  midi->CheckDevices(false);
  const std::vector<std::string> choices = midi->ListChoices(*object, input, port);
  std::vector<std::string> inputs = midi->GetDeviceNames(*object, true);
  std::vector<std::string> outputs = midi->GetDeviceNames(*object, false);
  // A reference into the list for this direction, so assigning to current edits that list in place
  // before both lists are applied.
  std::vector<std::string>& names = input ? inputs : outputs;
  if (port < 0 || static_cast<size_t>(port) >= names.size()) {
    if (!wasOpen) midi->CloseAll(*object);
    return false;
  }
  std::string& current = names[static_cast<size_t>(port)];
  UL::CMenuItemList items;
  // The device currently chosen for the port gets the check mark.
  for (const std::string& choice : choices) items.AddLeaf(choice, true, choice == current);
  // The menu opens at the button's bottom-left corner, converted to screen coordinates.
  const GT::CPoint point = GetRoot()->ViewToScreen(GT::CPoint(m_rect.left, m_rect.bottom));
  const int32_t chosen = QelGetValuePopups().TrackMenu(items, -1, point);
  // A cancelled or out-of-range choice changes nothing, and the set-up is closed only if it was
  // opened here.
  if (chosen < 0 || static_cast<size_t>(chosen) >= choices.size()) {
    if (!wasOpen) midi->CloseAll(*object);
    return false;
  }
  current = choices[static_cast<size_t>(chosen)];
  // Devices are closed before the new choices are applied, then checked again and saved.
  midi->CloseAll(*object);
  midi->ApplyChoices(*object, inputs, outputs);
  midi->CheckDevices(false);
  midi->Save(*object);
  if (!wasOpen) midi->CloseAll(*object);
  CQelBufferObject* buffers = GetBufferObject();
  CQelValue* value = m_references.empty() ? nullptr : GetValue(0);
  if (buffers && value) {
    CQelBufferObject::CLock lock(*buffers);
    // Writes number 1 to the first value after a device change, as the invertWheel release does.
    buffers->SetValueNumber(value, 1, true);
    buffers->UpdateViews();
    buffers->FlushChanges();
  }
  return true;
}
