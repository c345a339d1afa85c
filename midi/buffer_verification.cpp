/*
 * VerifyBuffers checks that there is a MIDI input with a requester, resolves the named structs,
 * and opens the report. It then walks each struct with VerifyStructTree, which reaches every node
 * that holds values and hands it to VerifyLeafStruct. Each leaf runs the three passes in order:
 * every value is set and sent, set to the next pass's number, read back with one request, and
 * compared. The number helpers act on integer values only, so values of other kinds never fail a
 * comparison. Failures are recorded rather than stopping the walk, so one run reports every leaf.
 */
#include "midi/buffer_verification.h"

#include "midi/midi_port.h"
#include "midi/midi_requester.h"
#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/error_out.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "qel/model/value_kind.h"
#include "qel/model/wait_cursor.h"
#include "toolkit/string_ops.h"
#include "toolkit/tokenizer.h"

namespace {

// The code of the data request that reads a leaf back.
constexpr int kVerifyRequestCode = 4;

bool IsInteger(const CQelValue& value) {
  return value.GetKindClass() == QelValueKind::ClassInteger;
}

}  // namespace

// No definition gives 0, as does a pass outside the three.
int32_t CQelBufferVerification::GetTestNumber(const CQelValue& value, int pass) {
  const CQelValueDefinition* d = value.GetDefinition();
  if (!d) return 0;
  switch (pass) {
    case PassMinimum: return d->minimum;
    case PassMaximum: return d->maximum;
    case PassDefault: return d->defaultNumber;
    default: return 0;
  }
}

const char* CQelBufferVerification::GetTestName(int pass) {
  switch (pass) {
    case PassMinimum: return "mininum";
    case PassMaximum: return "maximun";
    case PassDefault: return "default";
    default: return "";
  }
}

void CQelBufferVerification::SetTestNumber(CQelValue& value, int pass) {
  if (IsInteger(value)) value.SetNumber(GetTestNumber(value, pass));
}

bool CQelBufferVerification::IsTestNumber(const CQelValue& value, int pass) {
  return !IsInteger(value) || value.GetNumber() == GetTestNumber(value, pass);
}

bool CQelBufferVerification::VerifyBuffers(CQelSystemObject& object, const std::string& names) {
  CQelWaitCursorScope wait;
  // Only the first input is used for reading back.
  auto* midi = dynamic_cast<CQelMidiObject*>(object.midiObject);
  if (!midi || midi->m_inputs.empty()) {
    CQelErrorOut::ReportText("There is no MIDI input.\n");
    return false;
  }
  auto* requester = dynamic_cast<CQelMidiRequester*>(midi->m_inputs.front().GetRequester());
  if (!requester) {
    CQelErrorOut::ReportText("MIDI requester is not set to MIDI input.\n");
    return false;
  }
  std::vector<CQelStruct*> structs;
  // The structs are resolved before the report is opened, so a bad name leaves any existing report
  // untouched.
  if (!CollectVerifyStructs(object, names, structs)) return false;

  GT::CTextOutFStream report;
  report.open(CQelEnvironment::GetInstance().scriptFolder + "/BufferVerification.txt",
              std::ios::out | std::ios::trunc);
  if (!report.is_open()) {
    CQelErrorOut::ReportText("Unable to open buffer verification file.\n");
    return false;
  }
  bool result = true;
  // The loop keeps going after a failure, so every struct gets its report.
  for (CQelStruct* s : structs)
    if (!VerifyStructTree(*s, *requester, report)) result = false;
  report.close();
  // A failing close is treated as a failed run even when every value matched.
  if (report.fail()) {
    CQelErrorOut::ReportText("Unable to close buffer verification file.\n");
    return false;
  }
  return result;
}

bool CQelBufferVerification::CollectVerifyStructs(CQelSystemObject& object,
                                                  const std::string& names,
                                                  std::vector<CQelStruct*>& structs) {
  // No buffer object gives false without any report.
  if (!object.bufferObject) return false;
  std::string errors;
  const GT::CTokenizer lines(names, std::vector<std::string>{"\r\n", "\n", "\r"}, true);
  for (int i = 0; i < lines.GetCount(); ++i) {
    const std::string name = GT::Trim(std::string(lines.GetToken(i, "")));
    // Blank lines and lines of only spaces are skipped.
    if (name.empty()) continue;
    CQelStruct* found = nullptr;
    // Every bad name is gathered before reporting, so one message lists them all.
    if (object.bufferObject->FindStruct(name, found) && found)
      structs.push_back(found);
    else
      errors += "Struct " + name + " is not defined.\n";
  }
  if (errors.empty()) return true;
  CQelErrorOut::ReportText(errors);
  return false;
}

bool CQelBufferVerification::VerifyStructTree(CQelStruct& target, CQelMidiRequester& requester,
                                              GT::ITextOut& report) {
  bool result = true;
  // Children are checked before the node's own values, and a failing child does not stop its
  // siblings.
  if (std::vector<CQelStruct*>* children = target.GetChildStructs())
    for (CQelStruct* child : *children)
      if (child && !VerifyStructTree(*child, requester, report)) result = false;
  if (target.GetValues() && !VerifyLeafStruct(target, requester, report)) result = false;
  return result;
}

bool CQelBufferVerification::VerifyLeafStruct(CQelStruct& leaf, CQelMidiRequester& requester,
                                              GT::ITextOut& report) {
  const std::string name = leaf.GetAbsoluteName();
  report.Write("struct: " + name + ":\n");
  report.Indent(4);
  bool result = true;
  std::vector<CQelValue>& values = *leaf.GetValues();
  for (int pass = PassMinimum; pass <= PassDefault; ++pass) {
    // The cycle wraps: pass 2 (default) is followed by 0 (minimum).
    const int next = (pass + 1) % 3;
    for (CQelValue& value : values) {
      SetTestNumber(value, pass);
      value.SendToMidi();
      // After the send, the value holds another number, so only the read-back can restore the
      // tested one.
      SetTestNumber(value, next);
    }
    const CQelAddressRange range = leaf.GetAbsoluteRange();
    // A failed request is reported, but the comparison still runs, so each value also shows as
    // unmatched unless it already held the number.
    if (!requester.Request(range.begin, range.GetSize(), kVerifyRequestCode)) {
      report.Write("error: Unable to read struct " + name + ".\n");
      result = false;
    }
    for (const CQelValue& value : values) {
      report.Write(std::string(GetTestName(pass)) + " value: " + value.GetAbsoluteName() + ": ");
      // Writes the value's line in every case, adding the error only on a mismatch.
      if (!IsTestNumber(value, pass)) {
        report.Write("error: Unmatched.");
        result = false;
      }
      report.Write("\n");
    }
  }
  report.Indent(-4);
  return result;
}
