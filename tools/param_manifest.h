// The parameter manifest's source: one row per host parameter and per instance setting. This is
// the one place a person writes a parameter down; tools/gen_param_db.cpp turns each row into a
// constant manifest row (code, range and default from the engine database, host index, default
// controller, level partner), and the plug-in, the patch tools and the tests read those rows.
//
// Order is identity: the rows without kSetting take host indices 0, 1, 2... in the order they
// appear, and they must all come before the first setting. Append a new host parameter after the
// last host row; the chunk finds values by code, so it keeps reading older states.
#pragma once

namespace manifest {

enum class Display {
  kNumber,  // the number as it is; for settings no control shows
  kTip,  // the value tip of the control that shows it: a table's text or a number and unit
  kSwitch,  // the names the engine database gives its two values, else "ON" or "OFF" by the
            // lamp of its latch button
};

// Row flags.
constexpr unsigned kSetting = 1;  // an instance setting: chunk only, no host index
constexpr unsigned kTruncate = 2;  // a controller value scales down by truncation, not rounding

constexpr int kNoEngineId = -1;

struct Row {
  const char* path;  // the value's absolute name in the script
  int engineId;  // the engine database id whose name is the path's last part
  Display display;
  unsigned flags;
  // For the full-resolution half of a level pair (a float level 0..1 held as its bits): the path
  // of its 8-bit source row; the two always agree.
  const char* levelOf;
};

// clang-format off
inline constexpr Row kRows[] = {
    {"fm.PATCH.LFO.LFO WAVE", 750, Display::kTip, 0, nullptr},
    {"fm.PATCH.LFO.LFO DELAY TIME", 751, Display::kTip, 0, nullptr},
    {"fm.PATCH.LFO.LFO RATE", 752, Display::kTip, 0, nullptr},
    {"fm.PATCH.LFO.VCO LFO MOD", 753, Display::kTip, kTruncate, nullptr},
    {"fm.PATCH.LFO.VCF LFO MOD", 754, Display::kTip, kTruncate, nullptr},
    {"fm.PATCH.LFO.VCA LFO MOD", 755, Display::kTip, kTruncate, nullptr},
    {"fm.PATCH.LFO.LFO KEY TRIG", 756, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.OSC1.VCO1 WAVE", 757, Display::kTip, 0, nullptr},
    {"fm.PATCH.OSC1.VCO PWM DEPTH", 758, Display::kTip, 0, nullptr},
    {"fm.PATCH.OSC1.VCO PWM SOURCE", 759, Display::kTip, 0, nullptr},
    {"fm.PATCH.OSC1.VCO1 RANGE", 760, Display::kTip, 0, nullptr},
    {"fm.PATCH.OSC1.VCO1 CROSS MOD", 761, Display::kTip, 0, nullptr},
    {"fm.PATCH.OSC2.VCO2 WAVE", 762, Display::kTip, 0, nullptr},
    {"fm.PATCH.OSC2.VCO2 RANGE", 765, Display::kTip, 0, nullptr},
    {"fm.PATCH.OSC2.VCO2 FINE TUNE", 766, Display::kTip, kTruncate, nullptr},
    {"fm.PATCH.OSC2.VCO2 LOW FREQ", 767, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.OSC2.VCO2 SYNC", 768, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.OSC2.VCO2 SUB RANGE", 769, Display::kTip, kTruncate, nullptr},
    {"fm.PATCH.MIX.MIXER VCO1", 770, Display::kTip, 0, nullptr},
    {"fm.PATCH.MIX.MIXER VCO2", 771, Display::kTip, 0, nullptr},
    {"fm.PATCH.PIT.VCO ENV MOD", 776, Display::kTip, kTruncate, nullptr},
    {"fm.PATCH.FLT.VCF CUTOFF", 779, Display::kTip, 0, nullptr},
    {"fm.PATCH.FLT.VCF RESONANCE", 781, Display::kTip, 0, nullptr},
    {"fm.PATCH.FLT.HPF CUTOFF", 782, Display::kTip, 0, nullptr},
    {"fm.PATCH.FLT.VCF ENV MOD", 783, Display::kTip, kTruncate, nullptr},
    {"fm.PATCH.FLT.ENV1 ATTACK", 784, Display::kTip, 0, nullptr},
    {"fm.PATCH.FLT.ENV1 DECAY", 785, Display::kTip, 0, nullptr},
    {"fm.PATCH.FLT.ENV1 SUSTAIN", 786, Display::kTip, 0, nullptr},
    {"fm.PATCH.FLT.ENV1 RELEASE", 787, Display::kTip, 0, nullptr},
    {"fm.PATCH.FLT.VCF KEY FOLLOW", 788, Display::kTip, kTruncate, nullptr},
    {"fm.PATCH.AMP.ENV2 ATTACK", 789, Display::kTip, 0, nullptr},
    {"fm.PATCH.AMP.ENV2 DECAY", 790, Display::kTip, 0, nullptr},
    {"fm.PATCH.AMP.ENV2 SUSTAIN", 791, Display::kTip, 0, nullptr},
    {"fm.PATCH.AMP.ENV2 RELEASE", 792, Display::kTip, 0, nullptr},
    {"fm.PATCH.AMP.VCA TONE", 793, Display::kTip, kTruncate, nullptr},
    {"fm.PATCH.EFX.EFFECT LEVEL", 794, Display::kTip, 0, nullptr},
    {"fm.PATCH.EFX.REVERB LEVEL", 795, Display::kTip, 0, nullptr},
    {"fm.PATCH.EFX.DELAY LEVEL", 796, Display::kTip, 0, nullptr},
    {"fm.PATCH.EFX.DELAY TIME", 797, Display::kTip, 0, nullptr},
    {"fm.PATCH.CTRL.PORTAMENTO", 798, Display::kTip, 0, nullptr},
    {"fm.PATCH.CTRL.LEGATO", 799, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.CTRL.ASSIGN MODE", 800, Display::kTip, 0, nullptr},
    {"fm.PATCH.CTRL.BEND RANGE", 801, Display::kTip, 0, nullptr},
    {"fm.PATCH.CTRL.TEMPO SYNC", 803, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.EXTEND.VCA LEVEL", 810, Display::kTip, 0, nullptr},
    {"fm.PATCH.EXTEND.BEND SW VCO1", 812, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.EXTEND.BEND SW VCO2", 813, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.NAME1.ARPEGGIO SW", 831, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.NAME1.ARPEGGIO MODE", 832, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME1.ARPEGGIO RANGE", 833, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME1.OCTAVE SHIFT", 836, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME1.KEY HOLD", 837, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.NAME2.ENV1 KEY FOLLOW", 854, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.NAME2.ENV2 KEY FOLLOW", 855, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.NAME2.CONDITION", 856, Display::kTip, kTruncate, nullptr},
    {"fm.PATCH.NAME2.BEND SENS VCO", 858, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME2.BEND SENS VCF", 859, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME2.MOD SENS VCO", 860, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME2.MOD SENS VCF", 861, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME3.LFO TRIG ENV", 863, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.NAME3.VCO1 MOD", 864, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.NAME3.VCO2 MOD", 867, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.NAME3.VCF ENV MOD SOURCE", 871, Display::kSwitch, 0, nullptr},
    {"fm.PATCH.NAME3.VCF SLOPE", 872, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME3.EFFECT TYPE", 873, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME3.EFFECT CTRL", 874, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME3.DELAY TYPE", 875, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME3.REVERB TYPE", 876, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME3.REVERB TIME", 877, Display::kTip, 0, nullptr},
    {"fm.PATCH.NAME2.BEND GAIN", 857, Display::kTip, 0, nullptr},
    {"fm.PATCH2.LFO.LFO RATE H", 878, Display::kTip, 0, "fm.PATCH.LFO.LFO RATE"},
    {"fm.PATCH2.FLT.VCF VELOCITY SENS", 1028, Display::kTip, 0, nullptr},
    {"fm.PATCH2.FLT.VCF CUTOFF H", 1029, Display::kTip, 0, "fm.PATCH.FLT.VCF CUTOFF"},
    {"fm.PATCH2.AMP.VCA VELOCITY SENS", 1058, Display::kTip, 0, nullptr},
    {"fm.PATCH2.DLY.DELAY TAP TIME", 1178, Display::kTip, 0, nullptr},
    {"fm.PATCH2.DLY.DELAY FEEDBACK", 1179, Display::kTip, 0, nullptr},
    {"fm.PATCH2.DLY.DELAY HIGH CUT", 1180, Display::kTip, 0, nullptr},
    {"fm.PATCH2.DLY.DELAY HF DAMP", 1184, Display::kTip, 0, nullptr},
    {"fm.PATCH2.DLY.DELAY HF DAMP FREQ", 1185, Display::kTip, 0, nullptr},
    {"fm.PATCH2.DLY.DELAY LF DAMP", 1182, Display::kTip, 0, nullptr},
    {"fm.PATCH2.DLY.DELAY LF DAMP FREQ", 1183, Display::kTip, 0, nullptr},
    {"fm.PATCH2.DLY.DELAY DIRECT LEVEL", 1181, Display::kTip, 0, nullptr},
    {"fm.PATCH2.CHO.CHORUS PRE DELAY", 1210, Display::kTip, 0, nullptr},
    {"fm.PATCH2.CHO.CHORUS LOW CUT", 1211, Display::kTip, 0, nullptr},
    {"fm.PATCH2.CHO.CHORUS HIGH CUT", 1212, Display::kTip, 0, nullptr},
    {"fm.PATCH2.FL.FLANGER MANUAL", 1242, Display::kTip, 0, nullptr},
    {"fm.PATCH2.FL.FLANGER RESONANCE", 1243, Display::kTip, 0, nullptr},
    {"fm.PATCH2.FL.FLANGER LOW CUT", 1245, Display::kTip, 0, nullptr},
    {"fm.PATCH2.REV.REVERB PRE DELAY", 1323, Display::kTip, 0, nullptr},
    {"fm.PATCH2.REV.REVERB LOW CUT", 1324, Display::kTip, 0, nullptr},
    {"fm.PATCH2.REV.REVERB HIGH CUT", 1325, Display::kTip, 0, nullptr},
    {"fm.PATCH2.REV.REVERB DENSITY", 1326, Display::kTip, 0, nullptr},
    {"fm.PATCH2.REV.REVERB DIRECT LEVEL", 1327, Display::kTip, 0, nullptr},
    {"fm.SYSTEM.COM.MASTER TUNE", 20, Display::kTip, 0, nullptr},
    {"vm.vs.mode", kNoEngineId, Display::kNumber, kSetting, nullptr},
    {"vm.vs.panelSize", kNoEngineId, Display::kNumber, kSetting, nullptr},
    {"vm.vs.voiceCount", kNoEngineId, Display::kNumber, kSetting, nullptr},
    {"vm.vs.zoom", kNoEngineId, Display::kNumber, kSetting, nullptr},
    {"vm.vs.sampleRate", kNoEngineId, Display::kNumber, kSetting, nullptr},
    {"vm.vs.bankId", kNoEngineId, Display::kNumber, kSetting, nullptr},
    {"vm.vs.patchId", kNoEngineId, Display::kNumber, kSetting, nullptr},
};

// The default controller map, searched in order: the first pair naming a row gives its
// controller. Pairs naming values outside the rows (the hardware's own controllers) assign nothing.
struct DefaultController {
  const char* path;
  int controller;
};
inline constexpr DefaultController kDefaultControllers[] = {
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

}  // namespace manifest
