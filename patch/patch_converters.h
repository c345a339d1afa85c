#pragma once
// Maintenance commands over a whole bank: seven converters that rewrite the patches of a copy of
// the main list's current bank into a newer data layout, and the factory export that writes the
// bank as source text for the hardware unit's factory memory (24 C include files). The converters
// either rewrite single record bytes or load each record into the instance's exchange blocks,
// change named values there and store the record back; afterwards those blocks hold the last
// record converted. The CPatchManager entry points live in patch_converters.cpp.
//
// Threads: the UI thread.
#include <array>
#include <cstdint>
#include <string>

#include "patch/patch_bank.h"

class CQelSystemObject;

using PatchRecordOperation = void (*)(CPatchRecord& record, CQelSystemObject* object);

// Calls `operation` for each record of each part's list, part by part, records in order.
void ApplyToAllPatches(CPatchBankState& state, PatchRecordOperation operation,
                       CQelSystemObject* object);

// Reverb times in seconds by reverb type (0-5) and time index (0-255); every row rises strictly.
using ReverbTimeRow = std::array<double, 256>;
const std::array<ReverbTimeRow, 6>& ReverbTimeTable();
// Amplitude factors by VCA level index: (10^(i/255) - 1) / (10^(128/255) - 1) in single
// precision, so index 128 is exactly 1.
const std::array<double, 256>& VcaLevelTable();

// The per-record operations.
void ConvertPatchReverbTime(CPatchRecord& record, CQelSystemObject* object);
void ConvertPatchKeyFollowBendSwitch(CPatchRecord& record, CQelSystemObject* object);
void ConvertPatchModSens(CPatchRecord& record, CQelSystemObject* object);
void ConvertPatchAmpLevel(CPatchRecord& record, CQelSystemObject* object);
void ConvertPatchHighResolution(CPatchRecord& record, CQelSystemObject* object);
void ConvertPatchChordMemory(CPatchRecord& record, CQelSystemObject* object);
void ConvertPatchStepSequencer(CPatchRecord& record, CQelSystemObject* object);

// The decibel amount the AMP level converter asks for once every 64 records (a bank). The
// window side shows the framework's popup edit over the instance's root panel "main" in the
// rectangle below, with the text writer "lcdL" and the second text "(dB)", starting empty.
class IAmpLevelPrompt {
 public:
  static constexpr int kLeft = 700, kTop = 60, kRight = 750, kBottom = 80;
  virtual ~IAmpLevelPrompt() = default;
  // False when the user cancelled; `text` is what was typed.
  virtual bool AskDecibels(CQelSystemObject* object, std::string& text) = 0;
};
// Not owned; null (no window side) answers every question as cancelled.
void SetAmpLevelPrompt(IAmpLevelPrompt* prompt);

// The gain the last answer gave (10^(dB/20)) and the records converted since the last question
// (0-63); both live for the process, as the prompt's rhythm spans conversions.
struct AmpLevelConversionState {
  double gain = 1.0;
  int32_t recordCounter = 0;
};
AmpLevelConversionState& GetAmpLevelConversionState();
