// The fixed lists the parameter table is built from: the rows and their order (which every host
// index, chunk and saved controller assignment depends on), the host-automatable rows, the rows
// whose controller scaling truncates, and the default controller map.
#include "services/buffer_accessor.h"
#include "instance/cc_assign_table.h"

const std::vector<std::string>& CCcAssignTable::GetParameterNames() {
  // Rows 0 to 93 are host-automatable (host index = row); rows 94 to 100 are instance settings
  // that travel in the chunk only.
  static const std::vector<std::string> names = {
      "fm.PATCH.LFO.LFO WAVE",
      "fm.PATCH.LFO.LFO DELAY TIME",
      "fm.PATCH.LFO.LFO RATE",
      "fm.PATCH.LFO.VCO LFO MOD",
      "fm.PATCH.LFO.VCF LFO MOD",
      "fm.PATCH.LFO.VCA LFO MOD",
      "fm.PATCH.LFO.LFO KEY TRIG",
      "fm.PATCH.OSC1.VCO1 WAVE",
      "fm.PATCH.OSC1.VCO PWM DEPTH",
      "fm.PATCH.OSC1.VCO PWM SOURCE",
      "fm.PATCH.OSC1.VCO1 RANGE",
      "fm.PATCH.OSC1.VCO1 CROSS MOD",
      "fm.PATCH.OSC2.VCO2 WAVE",
      "fm.PATCH.OSC2.VCO2 RANGE",
      "fm.PATCH.OSC2.VCO2 FINE TUNE",
      "fm.PATCH.OSC2.VCO2 LOW FREQ",
      "fm.PATCH.OSC2.VCO2 SYNC",
      "fm.PATCH.OSC2.VCO2 SUB RANGE",
      "fm.PATCH.MIX.MIXER VCO1",
      "fm.PATCH.MIX.MIXER VCO2",
      "fm.PATCH.PIT.VCO ENV MOD",
      "fm.PATCH.FLT.VCF CUTOFF",
      "fm.PATCH.FLT.VCF RESONANCE",
      "fm.PATCH.FLT.HPF CUTOFF",
      "fm.PATCH.FLT.VCF ENV MOD",
      "fm.PATCH.FLT.ENV1 ATTACK",
      "fm.PATCH.FLT.ENV1 DECAY",
      "fm.PATCH.FLT.ENV1 SUSTAIN",
      "fm.PATCH.FLT.ENV1 RELEASE",
      "fm.PATCH.FLT.VCF KEY FOLLOW",
      "fm.PATCH.AMP.ENV2 ATTACK",
      "fm.PATCH.AMP.ENV2 DECAY",
      "fm.PATCH.AMP.ENV2 SUSTAIN",
      "fm.PATCH.AMP.ENV2 RELEASE",
      "fm.PATCH.AMP.VCA TONE",
      "fm.PATCH.EFX.EFFECT LEVEL",
      "fm.PATCH.EFX.REVERB LEVEL",
      "fm.PATCH.EFX.DELAY LEVEL",
      "fm.PATCH.EFX.DELAY TIME",
      "fm.PATCH.CTRL.PORTAMENTO",
      "fm.PATCH.CTRL.LEGATO",
      "fm.PATCH.CTRL.ASSIGN MODE",
      "fm.PATCH.CTRL.BEND RANGE",
      "fm.PATCH.CTRL.TEMPO SYNC",
      "fm.PATCH.EXTEND.VCA LEVEL",
      "fm.PATCH.EXTEND.BEND SW VCO1",
      "fm.PATCH.EXTEND.BEND SW VCO2",
      "fm.PATCH.NAME1.ARPEGGIO SW",
      "fm.PATCH.NAME1.ARPEGGIO MODE",
      "fm.PATCH.NAME1.ARPEGGIO RANGE",
      "fm.PATCH.NAME1.OCTAVE SHIFT",
      "fm.PATCH.NAME1.KEY HOLD",
      "fm.PATCH.NAME2.ENV1 KEY FOLLOW",
      "fm.PATCH.NAME2.ENV2 KEY FOLLOW",
      "fm.PATCH.NAME2.CONDITION",
      "fm.PATCH.NAME2.BEND SENS VCO",
      "fm.PATCH.NAME2.BEND SENS VCF",
      "fm.PATCH.NAME2.MOD SENS VCO",
      "fm.PATCH.NAME2.MOD SENS VCF",
      "fm.PATCH.NAME3.LFO TRIG ENV",
      "fm.PATCH.NAME3.VCO1 MOD",
      "fm.PATCH.NAME3.VCO2 MOD",
      "fm.PATCH.NAME3.VCF ENV MOD SOURCE",
      "fm.PATCH.NAME3.VCF SLOPE",
      "fm.PATCH.NAME3.EFFECT TYPE",
      "fm.PATCH.NAME3.EFFECT CTRL",
      "fm.PATCH.NAME3.DELAY TYPE",
      "fm.PATCH.NAME3.REVERB TYPE",
      "fm.PATCH.NAME3.REVERB TIME",
      "fm.PATCH.NAME2.BEND GAIN",
      "fm.PATCH2.LFO.LFO RATE H",
      "fm.PATCH2.FLT.VCF VELOCITY SENS",
      "fm.PATCH2.FLT.VCF CUTOFF H",
      "fm.PATCH2.AMP.VCA VELOCITY SENS",
      "fm.PATCH2.DLY.DELAY TAP TIME",
      "fm.PATCH2.DLY.DELAY FEEDBACK",
      "fm.PATCH2.DLY.DELAY HIGH CUT",
      "fm.PATCH2.DLY.DELAY HF DAMP",
      "fm.PATCH2.DLY.DELAY HF DAMP FREQ",
      "fm.PATCH2.DLY.DELAY LF DAMP",
      "fm.PATCH2.DLY.DELAY LF DAMP FREQ",
      "fm.PATCH2.DLY.DELAY DIRECT LEVEL",
      "fm.PATCH2.CHO.CHORUS PRE DELAY",
      "fm.PATCH2.CHO.CHORUS LOW CUT",
      "fm.PATCH2.CHO.CHORUS HIGH CUT",
      "fm.PATCH2.FL.FLANGER MANUAL",
      "fm.PATCH2.FL.FLANGER RESONANCE",
      "fm.PATCH2.FL.FLANGER LOW CUT",
      "fm.PATCH2.REV.REVERB PRE DELAY",
      "fm.PATCH2.REV.REVERB LOW CUT",
      "fm.PATCH2.REV.REVERB HIGH CUT",
      "fm.PATCH2.REV.REVERB DENSITY",
      "fm.PATCH2.REV.REVERB DIRECT LEVEL",
      "fm.SYSTEM.COM.MASTER TUNE",
      "vm.vs.mode",
      "vm.vs.panelSize",
      "vm.vs.voiceCount",
      "vm.vs.zoom",
      "vm.vs.sampleRate",
      "vm.vs.bankId",
      "vm.vs.patchId",
  };
  return names;
}

const std::vector<std::string>& CCcAssignTable::GetHostParameterNames() {
  static const std::vector<std::string> names(GetParameterNames().begin(),
                                              GetParameterNames().begin() + 94);
  return names;
}

const std::vector<std::string>& CCcAssignTable::GetUnstoredNames() {
  static const std::vector<std::string> names;
  return names;
}

const std::vector<std::string>& CCcAssignTable::GetTruncatingNames() {
  // clang-format off
  static const std::vector<std::string> names = {
      "fm.PATCH.LFO.VCO LFO MOD",     "fm.PATCH.LFO.VCF LFO MOD",    "fm.PATCH.LFO.VCA LFO MOD",
      "fm.PATCH.OSC2.VCO2 FINE TUNE", "fm.PATCH.OSC2.VCO2 SUB RANGE", "fm.PATCH.PIT.VCO ENV MOD",
      "fm.PATCH.FLT.VCF ENV MOD",     "fm.PATCH.FLT.VCF KEY FOLLOW", "fm.PATCH.AMP.VCA TONE",
      "fm.PATCH.NAME2.CONDITION"};
  return names;
}

const std::vector<CCcAssignTable::LevelPair>& CCcAssignTable::GetLevelPairs() {
  static const std::vector<LevelPair> pairs = {
      {"fm.PATCH.LFO.LFO RATE", "fm.PATCH2.LFO.LFO RATE H"},
      {"fm.PATCH.FLT.VCF CUTOFF", "fm.PATCH2.FLT.VCF CUTOFF H"}};
  return pairs;
}

// There is one default map; the number only tells it from "no mapping" at the callers.
const std::vector<CCcAssignTable::DefaultCcPair>& CCcAssignTable::GetDefaultCcMap(int32_t) {
  // Searched in order; the first pair naming a row wins. Pairs that name values outside the
  // table (the hardware's own controllers) assign nothing here.
  static const std::vector<DefaultCcPair> pairs = {
      {"fm.SYNTH.MIDI.Modulation (CC#1)", 1},
      {"fm.PATCH.FLT.VCF CUTOFF", 3},
      {"fm.PATCH.CTRL.PORTAMENTO", 5},
      {"fm.SYNTH.MIDI.Volume (CC#7)", 7},
      {"fm.PATCH.FLT.VCF RESONANCE", 9},
      {"fm.SYNTH.MIDI.Pan (CC#10)", 10},
      {"fm.SYNTH.MIDI.Expression (CC#11)", 11},
      {"fm.PATCH.EFX.EFFECT LEVEL", 12},
      {"fm.PATCH.EFX.DELAY TIME", 13},
      {"fm.PATCH.NAME3.(LFO VARIATION)", 14},
      {"fm.PATCH.NAME3.LFO TRIG ENV", 15},
      {"fm.PATCH.MIX.MIXER VCO1", 16},
      {"fm.PATCH.MIX.MIXER VCO2", 17},
      {"fm.PATCH.MIX.(MIXER OSC3 / SUB OSC)", 18},
      {"fm.PATCH.MIX.(MIXER NOISE)", 19},
      {"fm.PATCH.NAME3.(OSC1 COARSE TUNE)", 20},
      {"fm.PATCH.NAME3.(OSC1 FINE TUNE)", 21},
      {"fm.PATCH.PIT.VCO ENV MOD", 22},
      {"fm.PATCH.PIT.(PITCH ATTACK)", 23},
      {"fm.PATCH.PIT.(PITCH DECAY)", 24},
      {"fm.PATCH.NAME3.(OSC3 COLOR)", 25},
      {"fm.PATCH.LFO.VCO LFO MOD", 26},
      {"fm.PATCH.LFO.LFO DELAY TIME", 27},
      {"fm.PATCH.LFO.VCF LFO MOD", 28},
      {"fm.PATCH.LFO.LFO RATE", 29},
      {"fm.PATCH.LFO.VCA LFO MOD", 30},
      {"fm.PATCH.LFO.LFO WAVE", 35},
      {"fm.PATCH.CTRL.BEND RANGE", 41},
      {"fm.PATCH.OSC1.VCO1 WAVE", 46},
      {"fm.PATCH.OSC1.VCO1 RANGE", 47},
      {"fm.PATCH.NAME3.(OSC3 TUNE)", 48},
      {"fm.PATCH.NAME2.BEND GAIN", 49},
      {"fm.PATCH.OSC1.VCO PWM DEPTH", 50},
      {"fm.PATCH.NAME3.VCF ENV MOD SOURCE", 51},
      {"fm.PATCH.OSC1.VCO1 CROSS MOD", 52},
      {"fm.PATCH2.FLT.VCF VELOCITY SENS", 53},
      {"fm.PATCH2.AMP.VCA VELOCITY SENS", 54},
      {"fm.PATCH.OSC2.(OSC2 COLOR)", 55},
      {"fm.PATCH.OSC2.VCO2 FINE TUNE", 56},
      {"fm.PATCH.OSC1.VCO PWM SOURCE", 60},
      {"fm.PATCH.OSC2.VCO2 WAVE", 61},
      {"fm.PATCH.OSC2.VCO2 RANGE", 62},
      {"fm.PATCH.OSC2.(OSC2 MOD)", 63},
      {"fm.SYNTH.MIDI.Hold Pedal (CC#64)", 64},
      {"fm.SYNTH.MIDI.Sustenuto Pedal (CC#66)", 66},
      {"fm.SYNTH.MIDI.Soft Pedal (CC#67)", 67},
      {"fm.PATCH.NAME2.BEND SENS VCO", 68},
      {"fm.PATCH.AMP.VCA TONE", 69},
      {"fm.PATCH.NAME3.EFFECT TYPE", 70},
      {"fm.PATCH.NAME3.EFFECT CTRL", 71},
      {"fm.PATCH.NAME3.DELAY TYPE", 72},
      {"fm.PATCH.NAME3.REVERB TYPE", 73},
      {"fm.PATCH.NAME3.REVERB TIME", 74},
      {"fm.PATCH.NAME2.BEND SENS VCF", 75},
      {"fm.PATCH.FLT.HPF CUTOFF", 79},
      {"fm.PATCH.NAME2.MOD SENS VCO", 80},
      {"fm.PATCH.FLT.VCF ENV MOD", 81},
      {"fm.PATCH.FLT.VCF KEY FOLLOW", 82},
      {"fm.PATCH.FLT.ENV1 ATTACK", 83},
      {"fm.PATCH.FLT.ENV1 DECAY", 84},
      {"fm.PATCH.FLT.ENV1 SUSTAIN", 85},
      {"fm.PATCH.FLT.ENV1 RELEASE", 86},
      {"fm.PATCH.OSC2.VCO2 SUB RANGE", 87},
      {"fm.PATCH.AMP.ENV2 ATTACK", 89},
      {"fm.PATCH.AMP.ENV2 DECAY", 90},
      {"fm.PATCH.EFX.REVERB LEVEL", 91},
      {"fm.PATCH.EFX.DELAY LEVEL", 94},
      {"fm.PATCH.AMP.ENV2 SUSTAIN", 96},
      {"fm.PATCH.AMP.ENV2 RELEASE", 97},
      {"fm.PATCH.NAME3.VCO1 MOD", 103},
      {"fm.PATCH.NAME3.VCO2 MOD", 104},
      {"fm.PATCH.NAME3.(OSC3 WAVEFORM)", 107},
      {"fm.PATCH.NAME3.VCF SLOPE", 108},
      {"fm.PATCH.NAME2.MOD SENS VCF", 109},
      {"fm.PATCH.EXTEND.VCA LEVEL", 110},
      {"fm.PATCH.OSC2.VCO2 LOW FREQ", 111},
      {"fm.PATCH.OSC2.VCO2 SYNC", 112},
      {"fm.PATCH.MIX.(MIXER SUB OSC TYPE)", 113},
      {"fm.PATCH.MIX.(MIXER NOISE TYPE)", 114},
      {"fm.PATCH.FLT.(FILTER LPF TYPE)", 115},
      {"fm.PATCH.CTRL.LEGATO", 116},
      {"fm.PATCH.LFO.LFO KEY TRIG", 117},
      {"fm.PATCH.CTRL.TEMPO SYNC", 118},
      {"fm.PATCH.CTRL.ASSIGN MODE", 119},
      {"fm.PATCH.EXTEND.VCA LEVEL", 7},
      {"fm.PATCH.NAME2.ENV1 KEY FOLLOW", 59},
      {"fm.PATCH.NAME2.ENV2 KEY FOLLOW", 88},
  };
  // clang-format on
  return pairs;
}

std::vector<CQelValue*> CCcAssignTable::GetNameCharacterValues(CQelBufferObject* bufferObject) {
  std::vector<CQelValue*> values(CBufferAccessorA::kPatchNameCharacters, nullptr);
  if (const CBufferAccessorA* accessor = GetApplicationAccessor(bufferObject))
    for (int i = 0; i < CBufferAccessorA::kPatchNameCharacters; ++i)
      values[i] = accessor->GetPatchNameCharacter(i);
  return values;
}

std::vector<CQelValue*> CCcAssignTable::GetPatchNameValues(CQelBufferObject* bufferObject) {
  const CBufferAccessorA* accessor = GetApplicationAccessor(bufferObject);
  return {accessor ? accessor->GetPatchName() : nullptr};
}
