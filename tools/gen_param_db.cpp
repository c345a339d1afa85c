// Writes the engine parameter database (one entry and one name per engine
// parameter id) and the code-to-id pairs as C++ source, a header that names
// the ids the engine and the patch hold (TEMPO -> PrmId::kTempo) and their codes
// (PrmCode::kTempo), and the parameter manifest: the rows of tools/param_manifest.h
// joined with the ids' codes, ranges and defaults, and a header naming each row
// (ParamRow::kVcfCutoff). Run at build time; its output is not edited.
//
// Usage: gen_param_db <output.cpp> <ids.h> <manifest.cpp> <rows.h>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "param_manifest.h"

namespace {

constexpr int kIdCount = 4966;
constexpr int kPairCount = 744;

// Runs of consecutive ids whose codes (the begin address of a value in the
// parameter tree) grow by the size of one value (1, 2 or 8 bytes).
struct Run {
  uint32_t firstCode;
  uint32_t step;
  int firstId;
  int count;
};
// clang-format off
const Run kRuns[] = {
    {0x000000, 1, 18, 3},
    {0x400000, 2, 373, 2},
    {0x400003, 1, 375, 1},
    {0x340000, 1, 189, 9},
    {0x34000A, 2, 198, 3},
    {0x34000F, 1, 201, 10},
    {0x340020, 8, 211, 38},
    {0x600000, 2, 750, 65},
    {0x600088, 8, 815, 63},
    {0xA00000, 8, 878, 30},
    {0xA00800, 8, 908, 30},
    {0xA01000, 8, 938, 30},
    {0xA01800, 8, 968, 30},
    {0xA02000, 8, 998, 30},
    {0xA02800, 2, 1028, 2},
    {0xA0280A, 8, 1030, 28},
    {0xA03000, 2, 1058, 2},
    {0xA0300A, 8, 1060, 28},
    {0xA03800, 8, 1088, 30},
    {0xA04000, 8, 1118, 30},
    {0xA04800, 8, 1148, 30},
    {0xA05000, 1, 1178, 2},
    {0xA05003, 1, 1180, 2},
    {0xA05006, 8, 1182, 28},
    {0xA05800, 1, 1210, 5},
    {0xA05806, 2, 1215, 2},
    {0xA05810, 8, 1217, 25},
    {0xA06000, 2, 1242, 4},
    {0xA06007, 1, 1246, 2},
    {0xA0600A, 2, 1248, 2},
    {0xA06014, 8, 1250, 24},
    {0xA06800, 2, 1274, 2},
    {0xA06803, 2, 1276, 3},
    {0xA06808, 2, 1279, 3},
    {0xA0680D, 2, 1282, 19},
    {0xA06839, 8, 1301, 22},
    {0xA07000, 1, 1323, 5},
    {0xA07006, 8, 1328, 27},
    {0xA07800, 1, 1355, 3},
    {0xA07804, 2, 1358, 16},
    {0xA0782A, 8, 1374, 24},
    {0xA08000, 8, 1398, 30},
};
// clang-format on

struct Entry {
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t def = 0;
  int unsignedFlag = 0;
  int group = 0;
  std::string name;
  // A two-valued id's names of its values, lowest first; null where the database names none.
  const char* valueNames[2] = {nullptr, nullptr};
};

// Ids the engine acts on, with their names, ranges and defaults.
struct Listed {
  int id;
  const char* name;
  int32_t minimum, maximum, def;
};
const Listed kListed[] = {
    {20, "MASTER TUNE", -100, 100, 0},
    {128, "Scale Select", -1, 7, 0},
    {129, "Scale Root", 0, 11, 0},
    {130, "User Scale for C", -64, 63, 0},
    {131, "User Scale for C#", -64, 63, 0},
    {132, "User Scale for D", -64, 63, 0},
    {133, "User Scale for Eb", -64, 63, 0},
    {134, "User Scale for E", -64, 63, 0},
    {135, "User Scale for F", -64, 63, 0},
    {136, "User Scale for F#", -64, 63, 0},
    {137, "User Scale for G", -64, 63, 0},
    {138, "User Scale for G#", -64, 63, 0},
    {139, "User Scale for A", -64, 63, 0},
    {140, "User Scale for Bb", -64, 63, 0},
    {141, "User Scale for B", -64, 63, 0},
    {189, "MODEL (Read Only)", 2, 2, 2},
    {196, "PATCH or PERFORM", 0, 1, 0},
    {254, "INPUT JACK USING (TARVO2m)", 0, 65535, 0},
    {312, "DRIFTEX CONTROL 1", -100, 100, 0},
    {313, "DRIFTEX CONTROL 2", -100, 100, 0},
    {314, "DRIFTEX CONTROL 3", -100, 100, 0},
    {315, "DRIFTEX CONTROL 4", -100, 100, 0},
    {316, "DRIFTEX CONTROL 5", -100, 100, 0},
    {317, "DRIFTEX CONTROL 6", -100, 100, 0},
    {318, "DRIFTEX CONTROL 7", -100, 100, 0},
    {373, "VOLUME", 0, 255, 128},
    {375, "TEMPO", 400, 3000, 1280},
    {433, "Note (voice 1)", 0, 127, 36},
    {434, "Note (voice 2)", 0, 127, 36},
    {435, "Note (voice 3)", 0, 127, 36},
    {436, "Note (voice 4)", 0, 127, 36},
    {437, "Note (voice 5)", 0, 127, 36},
    {438, "Note (voice 6)", 0, 127, 36},
    {439, "Note (voice 7)", 0, 127, 36},
    {440, "Note (voice 8)", 0, 127, 36},
    {450, "Gate (voice 1)", 0, 127, 0},
    {451, "Gate (voice 2)", 0, 127, 0},
    {452, "Gate (voice 3)", 0, 127, 0},
    {453, "Gate (voice 4)", 0, 127, 0},
    {454, "Gate (voice 5)", 0, 127, 0},
    {455, "Gate (voice 6)", 0, 127, 0},
    {456, "Gate (voice 7)", 0, 127, 0},
    {457, "Gate (voice 8)", 0, 127, 0},
    {467, "Mute (voice 1)", 0, 1, 0},
    {468, "Mute (voice 2)", 0, 1, 0},
    {469, "Mute (voice 3)", 0, 1, 0},
    {470, "Mute (voice 4)", 0, 1, 0},
    {471, "Mute (voice 5)", 0, 1, 0},
    {472, "Mute (voice 6)", 0, 1, 0},
    {473, "Mute (voice 7)", 0, 1, 0},
    {474, "Mute (voice 8)", 0, 1, 0},
    {484, "ModuleCvOutVoice", 0, 15, 0},
    {493, "Pitch Bend", -8192, 8191, 0},
    {495, "Modulation (CC#1)", 0, 127, 0},
    {498, "Expression (CC#11)", 0, 127, 127},
    {553, "LFO RATE PLN SW", 0, 1, 0},
    {554, "VCF CUTOFF PLN SW", 0, 1, 0},
    {555, "BENDER PLN SW", 0, 1, 0},
    {614, "PERFORM MODE", 0, 1, 0},
    {657, "PART SW", 0, 1, 1},
    {665, "PART FINE TUNE", -100, 100, 0},
    {668, "PART BEND", 0, 1, 1},
    {669, "PART MOD", 0, 1, 1},
    {699, "PART SW", 0, 1, 1},
    {707, "PART FINE TUNE", -100, 100, 0},
    {710, "PART BEND", 0, 1, 1},
    {711, "PART MOD", 0, 1, 1},
    {750, "LFO WAVE", 0, 5, 0},
    {751, "LFO DELAY TIME", 0, 255, 0},
    {752, "LFO RATE", 0, 255, 175},
    {753, "VCO LFO MOD", 0, 255, 128},
    {754, "VCF LFO MOD", 0, 255, 128},
    {755, "VCA LFO MOD", 0, 255, 128},
    {756, "LFO KEY TRIG", 0, 1, 0},
    {757, "VCO1 WAVE", 0, 5, 0},
    {758, "VCO PWM DEPTH", 0, 255, 0},
    {759, "VCO PWM SOURCE", 0, 5, 0},
    {760, "VCO1 RANGE", 0, 5, 3},
    {761, "VCO1 CROSS MOD", 0, 255, 0},
    {762, "VCO2 WAVE", 0, 5, 0},
    {765, "VCO2 RANGE", 0, 5, 3},
    {766, "VCO2 FINE TUNE", 0, 255, 128},
    {767, "VCO2 LOW FREQ", 0, 1, 0},
    {768, "VCO2 SYNC", 0, 1, 0},
    {769, "VCO2 SUB RANGE", -36, 36, 0},
    {770, "MIXER VCO1", 0, 255, 128},
    {771, "MIXER VCO2", 0, 255, 0},
    {776, "VCO ENV MOD", 0, 255, 128},
    {779, "VCF CUTOFF", 0, 255, 255},
    {781, "VCF RESONANCE", 0, 255, 0},
    {782, "HPF CUTOFF", 0, 255, 0},
    {783, "VCF ENV MOD", 0, 255, 128},
    {784, "ENV1 ATTACK", 0, 255, 0},
    {785, "ENV1 DECAY", 0, 255, 0},
    {786, "ENV1 SUSTAIN", 0, 255, 255},
    {787, "ENV1 RELEASE", 0, 255, 0},
    {788, "VCF KEY FOLLOW", 0, 255, 128},
    {789, "ENV2 ATTACK", 0, 255, 0},
    {790, "ENV2 DECAY", 0, 255, 0},
    {791, "ENV2 SUSTAIN", 0, 255, 255},
    {792, "ENV2 RELEASE", 0, 255, 0},
    {793, "VCA TONE", 0, 255, 128},
    {794, "EFFECT LEVEL", 0, 255, 0},
    {795, "REVERB LEVEL", 0, 255, 0},
    {796, "DELAY LEVEL", 0, 255, 0},
    {797, "DELAY TIME", 0, 255, 128},
    {798, "PORTAMENTO", 0, 255, 0},
    {799, "LEGATO", 0, 1, 0},
    {800, "ASSIGN MODE", 0, 3, 0},
    {801, "BEND RANGE", 0, 23, 2},
    {803, "TEMPO SYNC", 0, 1, 0},
    {810, "VCA LEVEL", 0, 255, 128},
    {812, "BEND SW VCO1", 0, 1, 1},
    {813, "BEND SW VCO2", 0, 1, 1},
    {830, "(INPUT JACK USING)", 0, 65535, 0},
    {831, "ARPEGGIO SW", 0, 1, 0},
    {832, "ARPEGGIO MODE", 0, 5, 0},
    {833, "ARPEGGIO RANGE", 0, 5, 0},
    {834, "DRIFTEX TYPE", 0, 9, 0},
    {835, "DRIFTEX DEPTH", -5, 5, 0},
    {838, "(LFO CV IN)", 0, 13, 0},
    {839, "(LFO RING IN)", 0, 13, 0},
    {840, "(LFO PITCH IN)", 0, 13, 0},
    {841, "(LFO FILTER IN)", 0, 13, 0},
    {842, "(LFO AMP IN)", 0, 13, 0},
    {843, "(OSC1 X-MOD IN)", 0, 13, 0},
    {844, "(OSC2 SYNC IN)", 0, 13, 0},
    {845, "(OSC2 RING IN)", 0, 13, 0},
    {846, "(OSC3 EXT IN)", 0, 13, 0},
    {847, "(P ENV GATE IN)", 0, 13, 0},
    {848, "(PITCH ENV IN)", 0, 13, 0},
    {849, "(F ENV GATE IN)", 0, 13, 0},
    {850, "(FILTER ENV IN)", 0, 13, 0},
    {851, "(A ENV GATE IN)", 0, 13, 0},
    {852, "(AMP ENV IN)", 0, 13, 0},
    {853, "LFO CV GAIN", 0, 255, 128},
    {854, "ENV1 KEY FOLLOW", 0, 1, 0},
    {855, "ENV2 KEY FOLLOW", 0, 1, 0},
    {856, "CONDITION", 0, 255, 128},
    {857, "BEND GAIN", 0, 3, 0},
    {858, "BEND SENS VCO", 0, 255, 255},
    {859, "BEND SENS VCF", 0, 255, 255},
    {860, "MOD SENS VCO", 0, 255, 128},
    {861, "MOD SENS VCF", 0, 255, 128},
    {863, "LFO TRIG ENV", 0, 1, 0},
    {864, "VCO1 MOD", 0, 1, 0},
    {867, "VCO2 MOD", 0, 1, 0},
    {871, "VCF ENV MOD SOURCE", 0, 1, 0},
    {872, "VCF SLOPE", 0, 5, 2},
    {873, "EFFECT TYPE", 0, 5, 0},
    {874, "EFFECT CTRL", 0, 255, 128},
    {875, "DELAY TYPE", 0, 5, 0},
    {876, "REVERB TYPE", 0, 5, 2},
    {877, "REVERB TIME", 0, 255, 128},
    {878, "LFO RATE H", 0, 1065353216, 0},
    {1028, "VCF VELOCITY SENS", 0, 255, 0},
    {1029, "VCF CUTOFF H", 0, 1065353216, 1065353216},
    {1058, "VCA VELOCITY SENS", 0, 255, 0},
    {1178, "DELAY TAP TIME", 0, 100, 50},
    {1179, "DELAY FEEDBACK", 0, 255, 120},
    {1180, "DELAY HIGH CUT", 0, 14, 7},
    {1181, "DELAY DIRECT LEVEL", 0, 255, 255},
    {1182, "DELAY LF DAMP", 0, 81, 0},
    {1183, "DELAY LF DAMP FREQ", 0, 10, 0},
    {1184, "DELAY HF DAMP", 0, 81, 0},
    {1185, "DELAY HF DAMP FREQ", 0, 13, 13},
    {1210, "CHORUS PRE DELAY", 0, 80, 20},
    {1211, "CHORUS LOW CUT", 0, 17, 2},
    {1212, "CHORUS HIGH CUT", 0, 14, 13},
    {1213, "CHORUS_LFO SOURCE", 0, 1, 0},
    {1214, "CHORUS LFO EXT GAIN", 0, 255, 64},
    {1215, "CHORUS LFO EXT OFFSET", 0, 255, 128},
    {1242, "FLANGER MANUAL", 0, 255, 128},
    {1243, "FLANGER RESONANCE", 0, 255, 230},
    {1244, "FLANGER SEPARATIOIN", 0, 255, 128},
    {1245, "FLANGER LOW CUT", 0, 17, 2},
    {1246, "FLANGER LFO SOURCE", 0, 1, 0},
    {1247, "FLANGER LFO EXT GAIN", 0, 255, 64},
    {1248, "FLANGER LFO EXT OFFSET", 0, 255, 128},
    {1323, "REVERB PRE DELAY", 0, 100, 20},
    {1324, "REVERB LOW CUT", 0, 17, 2},
    {1325, "REVERB HIGH CUT", 0, 14, 11},
    {1326, "REVERB DENSITY", 0, 10, 10},
    {1327, "REVERB DIRECT LEVEL", 0, 255, 255},
};

// The names the database gives the two values of the switches the host reaches, lowest value
// first: the host shows them in place of a lamp's "ON" and "OFF".
struct SwitchNames {
  int id;
  const char* names[2];
};
const SwitchNames kSwitchNames[] = {
    {756, {"OFF", "ON"}},  // LFO KEY TRIG
    {767, {"OFF", "ON"}},  // VCO2 LOW FREQ
    {768, {"OFF", "ON"}},  // VCO2 SYNC
    {799, {"OFF", "ON"}},  // LEGATO
    {803, {"OFF", "ON"}},  // TEMPO SYNC
    {812, {"OFF", "ON"}},  // BEND SW VCO1
    {813, {"OFF", "ON"}},  // BEND SW VCO2
    {831, {"OFF", "ON"}},  // ARPEGGIO SW
    {854, {"OFF", "ON"}},  // ENV1 KEY FOLLOW
    {855, {"OFF", "ON"}},  // ENV2 KEY FOLLOW
    {863, {"OFF", "ON"}},  // LFO TRIG ENV
    {864, {"ON", "OFF"}},  // VCO1 MOD: 0 lets the LFO and the envelope move the oscillator
    {867, {"ON", "OFF"}},  // VCO2 MOD
    {871, {"ENV1", "ENV2"}},  // VCF ENV MOD SOURCE
};

// Names that the parameter-code table gives for the first and last id of its runs.
struct Named {
  int id;
  const char* name;
};
const Named kRunEndNames[] = {
    {18, "Local SW"},
    {20, "MASTER TUNE"},
    {373, "VOLUME"},
    {374, "TRANSPOSE"},
    {375, "TEMPO"},
    {189, "MODEL (Read Only)"},
    {197, "Current Memory (PATCH)"},
    {198, "Current Memory (PERFORM Upper)"},
    {200, "Current Memory (PERFORM)"},
    {201, "Current Bank  (PATCH)"},
    {210, "_reserve_"},
    {211, "_reserve_"},
    {248, "_reserve_"},
    {750, "LFO WAVE"},
    {814, "PATCH NAME 000-003"},
    {815, "PATCH NAME 004-007"},
    {877, "REVERB TIME"},
    {878, "LFO RATE H"},
    {907, "_reserve_"},
    {908, "_reserve_"},
    {937, "_reserve_"},
    {938, "_reserve_"},
    {967, "_reserve_"},
    {968, "_reserve_"},
    {997, "_reserve_"},
    {998, "_reserve_"},
    {1027, "_reserve_"},
    {1028, "VCF VELOCITY SENS"},
    {1029, "VCF CUTOFF H"},
    {1030, "_reserve_"},
    {1057, "_reserve_"},
    {1058, "VCA VELOCITY SENS"},
    {1059, "_reserve_"},
    {1060, "_reserve_"},
    {1087, "_reserve_"},
    {1088, "_reserve_"},
    {1117, "_reserve_"},
    {1118, "Patch Tempo"},
    {1147, "_reserve_"},
    {1148, "_reserve_"},
    {1177, "_reserve_"},
    {1178, "DELAY TAP TIME"},
    {1179, "DELAY FEEDBACK"},
    {1180, "DELAY HIGH CUT"},
    {1181, "DELAY DIRECT LEVEL"},
    {1182, "DELAY LF DAMP"},
    {1209, "_reserve_"},
    {1210, "CHORUS PRE DELAY"},
    {1214, "CHORUS LFO EXT GAIN"},
    {1215, "CHORUS LFO EXT OFFSET"},
    {1216, "_reserve_"},
    {1217, "_reserve_"},
    {1241, "_reserve_"},
    {1242, "FLANGER MANUAL"},
    {1245, "FLANGER LOW CUT"},
    {1246, "FLANGER LFO SOURCE"},
    {1247, "FLANGER LFO EXT GAIN"},
    {1248, "FLANGER LFO EXT OFFSET"},
    {1249, "_reserve_"},
    {1250, "_reserve_"},
    {1273, "_reserve_"},
    {1274, "MFX TYPE"},
    {1275, "MFX ASSIGN 1 TARGET"},
    {1276, "MFX ASSIGN 1 RANGE MIN"},
    {1278, "MFX ASSIGN 2 TARGET"},
    {1279, "MFX ASSIGN 2 RANGE MIN"},
    {1281, "MFX LFO SOURCE"},
    {1282, "MFX LFO EXT GAIN"},
    {1300, "_reserve_"},
    {1301, "_reserve_"},
    {1322, "_reserve_"},
    {1323, "REVERB PRE DELAY"},
    {1327, "REVERB DIRECT LEVEL"},
    {1328, "_reserve_"},
    {1354, "_reserve_"},
    {1355, "CHORD MEMORY SW"},
    {1357, "CHORD MEMORY Note (voice 1)"},
    {1358, "CHORD MEMORY Note (voice 2)"},
    {1373, "_reserve_"},
    {1374, "_reserve_"},
    {1397, "_reserve_"},
    {1398, "_reserve_"},
    {1427, "_reserve_"},
};

// Ids of the patch that the engine does not act on, with their listed defaults.
// Where only a default is known the range is the smallest one that holds it,
// except for switches that a user sets: KEY HOLD is on (1) or off (0).
const Listed kPatchUnused[] = {
    {763, "(OSC2 COLOR)", 0, 0, 0},
    {764, "(OSC2 MOD)", 0, 0, 0},
    {772, "(MIXER OSC3 / SUB OSC)", 0, 0, 0},
    {773, "(MIXER NOISE)", 0, 0, 0},
    {774, "(MIXER SUB OSC TYPE)", 0, 0, 0},
    {775, "(MIXER NOISE TYPE)", 0, 1, 1},
    {777, "(PITCH ATTACK)", 0, 0, 0},
    {778, "(PITCH DECAY)", 0, 0, 0},
    {780, "(FILTER LPF TYPE)", 0, 0, 0},
    {802, "(MOD ASIGN)", 0, 0, 0},
    {804, "(MOD ID 1)", 0, 0, 0},
    {805, "(MOD ID 2)", 0, 0, 0},
    {806, "(MOD ID 3)", 0, 0, 0},
    {807, "(MOD PRM 1)", 0, 0, 0},
    {808, "(MOD PRM 2)", 0, 0, 0},
    {809, "(MOD PRM 3)", 0, 0, 0},
    {811, "VCA LEVEL SW", 0, 1, 1},
    {836, "OCTAVE SHIFT", -3, 3, 0},
    {837, "KEY HOLD", 0, 1, 0},
    {862, "(LFO VARIATION)", 0, 0, 0},
    {865, "(OSC1 COARSE TUNE)", 0, 22, 11},
    {866, "(OSC1 FINE TUNE)", 0, 128, 128},
    {868, "(OSC3 WAVEFORM)", 0, 1, 1},
    {869, "(OSC3 COLOR)", 0, 0, 0},
    {870, "(OSC3 TUNE)", 0, 128, 128},
};

// Patch ids the engine does not act on whose values the unit's patch files set: they take
// every number their bytes hold, so that a patch from the unit keeps them.
const Listed kPatchStored[] = {
    {1118, "Patch Tempo", INT32_MIN, INT32_MAX, 0},
    {1355, "CHORD MEMORY SW", 0, 127, 0},
    {1356, "CHORD MEMORY Form", 0, 127, 0},
};
// The chord memory's notes (ids 1357-1372) take 0 to 255 likewise.
constexpr int32_t kChordNoteMaximum = 255;

// clang-format off
const Named kSingleNames[] = {
    {0, "LCD Contrast"}, {18, "Local SW"}, {19, "Master Tune (TARVO-2)"},
    {20, "MASTER TUNE"}, {22, "Output Gain"}, {50, "Patch Tempo Switch"},
    {249, "OCTAVE"}, {250, "KEY HOLD"}, {251, "HOLD TYPE"}, {252, "TEMPO"}, {253, "INPUT"},
    {254, "INPUT JACK USING (TARVO2m)"},
    {310, "DRIFTEX TYPE"}, {311, "DRIFTEX DEPTH"}, {319, "DRIFTEX HOLD"},
    {374, "TRANSPOSE"}, {449, "Note (CV/GATE)"}, {466, "Gate (CV/GATE)"},
    {483, "Mute (CV/GATE)"}, {494, "Pitch Bend (CV/GATE)"}, {496, "Volume (CC#7)"},
    {497, "Pan (CC#10)"}, {499, "Hold Pedal (CC#64)"}, {500, "Sustenuto Pedal (CC#66)"},
    {501, "Soft Pedal (CC#67)"}, {630, "KEY HOLD"}, {1118, "Patch Tempo"},
    {1274, "MFX TYPE"}, {1275, "MFX ASSIGN 1 TARGET"}, {1276, "MFX ASSIGN 1 RANGE MIN"},
    {1278, "MFX ASSIGN 2 TARGET"}, {1279, "MFX ASSIGN 2 RANGE MIN"}, {1281, "MFX LFO SOURCE"},
    {1282, "MFX LFO EXT GAIN"}, {1355, "CHORD MEMORY SW"}, {1356, "CHORD MEMORY Form"},
    {1428, "STEP SEQ LENGTH"}, {1429, "STEP SEQ FIRST STEP"}, {1430, "STEP SEQ LAST STEP"},
    {1431, "STEP SEQ SCALE"}, {1432, "STEP SEQ PLAY MODE"}, {1433, "STEP SEQ GATE RATIO"},
    {1434, "STEP SEQ SHUFFLE"}, {1435, "STEP SEQ SMOOTH"}, {1436, "DUMMY1"}, {1437, "DUMMY2"},
};
// clang-format on

const char* const kPartNames[16] = {"PART SW",
                                    "PART Slot",
                                    "PART Model",
                                    "PART Memory",
                                    "PART LEVEL",
                                    "PART PAN",
                                    "PART OCTAVE",
                                    "PART TRANSPOSE",
                                    "PART FINE TUNE",
                                    "PART KEY RANGE (Bottom)",
                                    "PART KEY RANGE (Top)",
                                    "PART BEND",
                                    "PART MOD",
                                    "PART PEDAL HOLD",
                                    "PART PEDAL EXPRESSION",
                                    "PART SEQ MUTE"};

int GroupOf(int id) {
  static const int kGroupStarts[8] = {0, 189, 373, 614, 750, 878, 1428, 4952};
  int group = 0;
  for (int g = 0; g < 8; ++g)
    if (id >= kGroupStarts[g]) group = g;
  return group;
}

std::string Voice(const std::string& stem, int n) {
  return stem + " (voice " + std::to_string(n) + ")";
}

void SetUnsigned(Entry& e, const std::string& name) {
  e.name = name;
  e.minimum = 0;
  e.maximum = -1;  // the unsigned maximum 4294967295
  e.def = 0;
  e.unsignedFlag = 1;
}

void SetRange(Entry& e, const std::string& name, int32_t minimum, int32_t maximum, int32_t def) {
  e.name = name;
  e.minimum = minimum;
  e.maximum = maximum;
  e.def = def;
}

std::vector<Entry> Build() {
  std::vector<Entry> db(kIdCount);
  for (int id = 0; id < kIdCount; ++id) db[id].group = GroupOf(id);

  for (const Named& n : kRunEndNames) db[n.id].name = n.name;
  for (const Named& n : kSingleNames) db[n.id].name = n.name;
  for (int k = 0; k < 4; ++k)
    db[60 + k].name = "EXO-LINK Model (EXO-LINK " + std::to_string(k) + ")";
  for (int v = 1; v <= 16; ++v) {
    db[432 + v].name = Voice("Note", v);
    db[449 + v].name = Voice("Gate", v);
    db[466 + v].name = Voice("Mute", v);
    db[1356 + v].name = Voice("CHORD MEMORY Note", v);
  }
  for (int k = 0; k < 16; ++k) {
    db[657 + k].name = kPartNames[k];
    db[699 + k].name = kPartNames[k];
  }
  for (int p = 1; p <= 16; ++p)
    db[1283 + p].name =
        std::string(p < 10 ? "MFX PARAMETER 0" : "MFX PARAMETER ") + std::to_string(p);

  // Patch names: four characters packed into one unsigned value.
  for (int k = 0; k < 16; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "PATCH NAME %03d-%03d", 4 * k, 4 * k + 3);
    SetUnsigned(db[814 + k], name);
  }
  for (const Listed& l : kPatchUnused) SetRange(db[l.id], l.name, l.minimum, l.maximum, l.def);
  for (const Listed& l : kPatchStored) SetRange(db[l.id], l.name, l.minimum, l.maximum, l.def);
  for (int v = 1; v <= 16; ++v)
    SetRange(db[1356 + v], Voice("CHORD MEMORY Note", v), 0, kChordNoteMaximum, 0);

  // Step sequencer: 64 steps of 54 ids.
  for (int step = 0; step < 64; ++step) {
    const int base = 1466 + 54 * step;
    for (int v = 0; v < 8; ++v) {
      SetRange(db[base + v], Voice("STEP SEQ Note", v + 1), 0, 127, 36);
      SetRange(db[base + 8 + v], Voice("STEP SEQ Velo", v + 1), 0, 127, 0);
      SetRange(db[base + 16 + v], Voice("STEP SEQ Gate", v + 1), 1, 100, 50);
    }
    SetUnsigned(db[base + 24], "STEP SEQ Note Flag");
    SetUnsigned(db[base + 25], "STEP SEQ Slide Flag");
    SetUnsigned(db[base + 26], "STEP SEQ Mute Flag");
    for (int a = 1; a <= 4; ++a) {
      SetUnsigned(db[base + 26 + a], "STEP SEQ Assign " + std::to_string(a) + " Target");
      SetUnsigned(db[base + 30 + a], "STEP SEQ Assign " + std::to_string(a) + " Value");
      SetRange(db[base + 34 + a], "STEP SEQ Assign " + std::to_string(a) + " Transient", 0, 5, 0);
    }
    SetUnsigned(db[base + 39], "STEP SEQ Assign Flag");
    for (int r = 40; r < 54; ++r) db[base + r].name = "_reserve_";
  }
  for (int id = 4922; id <= 4951; ++id) db[id].name = "_reserve_";
  for (int id = 4952; id < kIdCount; ++id) db[id].name = "_NULL_";

  for (const Listed& l : kListed) SetRange(db[l.id], l.name, l.minimum, l.maximum, l.def);
  for (const SwitchNames& n : kSwitchNames)
    for (int k = 0; k < 2; ++k) db[n.id].valueNames[k] = n.names[k];
  // The patch-cord inputs keep their small listed range but hold unsigned values.
  for (int id = 838; id <= 852; ++id) db[id].unsignedFlag = 1;
  return db;
}

void WriteEscaped(FILE* f, const std::string& s) {
  std::fputc('"', f);
  for (char c : s) {
    if (c == '"' || c == '\\') std::fputc('\\', f);
    std::fputc(c, f);
  }
  std::fputc('"', f);
}

struct Pair {
  uint32_t code;
  int id;
};

std::vector<Pair> BuildPairs() {
  std::vector<Pair> pairs;
  for (const Run& run : kRuns)
    for (int k = 0; k < run.count; ++k)
      pairs.push_back({run.firstCode + run.step * static_cast<uint32_t>(k), run.firstId + k});
  std::sort(pairs.begin(), pairs.end(),
            [](const Pair& a, const Pair& b) { return a.code < b.code; });
  return pairs;
}

// A name's identifier: its words capitalised and joined ("VCO2 SUB RANGE" ->
// "Vco2SubRange", "Note (voice 1)" -> "NoteVoice1", "User Scale for C#" ->
// "UserScaleForCSharp"). A word already written in camel case keeps its case.
std::string Identifier(const std::string& name) {
  std::vector<std::string> words(1);
  for (size_t k = 0; k < name.size(); ++k) {
    const char c = name[k];
    if (std::isalnum(static_cast<unsigned char>(c))) {
      words.back() += c;
    } else {
      // "CC#1" is a controller number; "C#" a sharp note.
      if (c == '#' &&
          (k + 1 >= name.size() || !std::isdigit(static_cast<unsigned char>(name[k + 1]))))
        words.emplace_back("Sharp");
      words.emplace_back();
    }
  }
  std::string out;
  for (std::string w : words) {
    if (w.empty()) continue;
    bool camel = std::isupper(static_cast<unsigned char>(w[0]));
    bool lowerThenUpper = false;
    for (size_t k = 1; k < w.size(); ++k)
      if (std::islower(static_cast<unsigned char>(w[k - 1])) &&
          std::isupper(static_cast<unsigned char>(w[k])))
        lowerThenUpper = true;
    if (!(camel && lowerThenUpper)) {
      for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    }
    out += w;
  }
  return out;
}

// The named ids: every id the engine acts on and every patch id it keeps.
// The two parts' ids share their names, so the part number joins the name.
std::vector<std::pair<std::string, int>> NamedIds() {
  std::vector<std::pair<std::string, int>> named;
  auto add = [&](const Listed& l) {
    std::string id = Identifier(l.name);
    if (id == "FlangerSeparatioin") id = "FlangerSeparation";
    for (int part = 0; part < 2; ++part) {
      const int first = part == 0 ? 657 : 699;
      if (l.id >= first && l.id < first + 16) id.insert(4, std::to_string(part + 1));
    }
    named.emplace_back(id, l.id);
  };
  for (const Listed& l : kListed) add(l);
  for (const Listed& l : kPatchUnused) add(l);
  std::sort(named.begin(), named.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  return named;
}

bool WriteData(const char* path, const std::vector<Entry>& db, const std::vector<Pair>& pairs) {
  FILE* f = std::fopen(path, "w");
  if (!f) {
    std::perror(path);
    return false;
  }
  std::fprintf(f, "// Generated by tools/gen_param_db.cpp at build time. Do not edit.\n");
  std::fprintf(
      f, "#include \"engine/params/param_code_map.h\"\n#include \"engine/params/param_db.h\"\n\n");
  std::fprintf(f, "namespace veltra::engine::detail {\n\n");
  std::fprintf(f, "extern const PrmDbEntry kPrmDb[kPrmDbCount] = {\n");
  for (const Entry& e : db)
    std::fprintf(f, "    {%d, %d, %d, %d, %d, 0, 0},\n", (int)e.minimum, (int)e.maximum, (int)e.def,
                 e.unsignedFlag, e.group);
  std::fprintf(f, "};\n\nextern const char* const kPrmDbNames[kPrmDbCount] = {\n");
  for (const Entry& e : db) {
    std::fprintf(f, "    ");
    WriteEscaped(f, e.name);
    std::fprintf(f, ",\n");
  }
  std::fprintf(
      f, "};\n\nextern const ParamCodeMap::Pair kParamCodePairs[ParamCodeMap::kPairCount] = {\n");
  for (const Pair& p : pairs) std::fprintf(f, "    {0x%06X, %d},\n", p.code, p.id);
  std::fprintf(f, "};\n\n}  // namespace veltra::engine::detail\n");
  return std::fclose(f) == 0;
}

bool WriteIds(const char* path, const std::vector<Pair>& pairs) {
  const auto named = NamedIds();
  std::map<std::string, int> seen;
  for (const auto& [name, id] : named)
    if (!seen.emplace(name, id).second) {
      std::fprintf(stderr, "gen_param_db: ids %d and %d are both named k%s\n", seen[name], id,
                   name.c_str());
      return false;
    }
  FILE* f = std::fopen(path, "w");
  if (!f) {
    std::perror(path);
    return false;
  }
  std::fprintf(
      f, "// Generated by tools/gen_param_db.cpp at build time. Do not edit.\n#pragma once\n");
  std::fprintf(f, "#include <cstdint>\n\n");
  std::fprintf(f, "// Engine parameter ids by the parameter's name.\nnamespace PrmId {\n");
  for (const auto& [name, id] : named)
    std::fprintf(f, "inline constexpr int32_t k%s = %d;\n", name.c_str(), id);
  std::fprintf(f, "}  // namespace PrmId\n\n");
  std::fprintf(f,
               "// Parameter codes (the begin address of a value in the parameter tree) by the\n"
               "// name of their id, for the named ids that have a code.\nnamespace PrmCode {\n");
  for (const auto& [name, id] : named)
    for (const Pair& p : pairs)
      if (p.id == id)
        std::fprintf(f, "inline constexpr uint32_t k%s = 0x%06X;\n", name.c_str(), p.code);
  std::fprintf(f, "}  // namespace PrmCode\n");
  return std::fclose(f) == 0;
}

}  // namespace

// The manifest writers use the database types above.
#include "gen_param_db_manifest.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: gen_param_db <output.cpp> <ids.h> <manifest.cpp> <rows.h>\n");
    return 2;
  }
  const std::vector<Pair> pairs = BuildPairs();
  if (pairs.size() != kPairCount) {
    std::fprintf(stderr, "gen_param_db: %zu code pairs, expected %d\n", pairs.size(), kPairCount);
    return 1;
  }
  const std::vector<Entry> db = Build();
  if (!WriteData(argv[1], db, pairs)) return 1;
  if (!WriteManifest(argv[3], db, pairs)) return 1;
  if (!WriteRowNames(argv[4])) return 1;
  return WriteIds(argv[2], pairs) ? 0 : 1;
}
