// The register file of the VELTRA-6 DSP program, transcribed once: name as
// stored (blanks included), data-memory word, kind and default of every register.
#include "engine/sim/register_table.h"

const RegisterDef kVoiceRegisterDefs[kVoiceRegisterDefCount] = {
    {"UseExtJack", 6, 0, 0.0f},  // 0
    {"M.CV", 8, 0, 0.0f},  // 1
    {"M.Gate", 9, 0, 0.0f},  // 2
    {"Master Tune", 12, 1, 0.0f},  // 3
    {"Part Tune", 13, 1, 0.0f},  // 4
    {"Portamento OnOff", 26, 0, 0.0f},  // 5
    {"Portamento Mode", 27, 0, 0.0f},  // 6
    {"Portamento Time", 28, 1, 0.0f},  // 7
    {"LFO Plinter Rate Sw", 54, 0, 0.0f},  // 8
    {"LFO Tempo Rate Sw", 55, 0, 0.0f},  // 9
    {"LFO Tempo Rate", 56, 0, 0.0f},  // 10
    {"LFO Rate", 57, 1, 0.0f},  // 11
    {"Gate for LFO Delay", 105, 0, 0.0f},  // 12
    {"LFO Trig", 106, 0, 0.0f},  // 13
    {"Reset Sw", 107, 0, 0.0f},  // 14
    {"LFO Delay", 108, 1, 0.0f},  // 15
    {"LFO UseExtGate", 109, 1, 0.0f},  // 16
    {"LFO Internal  Sw", 110, 1, 0.0f},  // 17
    {"LFO External0 Sw", 111, 1, 0.0f},  // 18
    {"LFO External1 Sw", 112, 1, 0.0f},  // 19
    {"LFO Sin Sw", 113, 1, 0.0f},  // 20
    {"LFO Tri Sw", 114, 1, 0.0f},  // 21
    {"LFO Sqr Sw", 115, 1, 0.0f},  // 22
    {"LFO Saw Sw", 116, 1, 0.0f},  // 23
    {"LFO Saw(Inv) Sw", 117, 1, 0.0f},  // 24
    {"LFO S&H Sw", 118, 1, 0.0f},  // 25
    {"LFO Noise Sw", 119, 1, 0.0f},  // 26
    {"LFO Noise Mix", 120, 1, 0.0f},  // 27
    {"read only", 156, 0, 0.0f},  // 28
    {"read only", 157, 0, 0.0f},  // 29
    {"LFO trigger env sw", 158, 0, 0.0f},  // 30
    {"Env Output Invert Sw", 173, 0, 0.0f},  // 31
    {"Env Key Follow Sw", 174, 0, 0.0f},  // 32
    {" Attack", 175, 1, 0.0f},  // 33
    {" Decay", 176, 1, 0.0f},  // 34
    {" Sustain", 177, 1, 0.0f},  // 35
    {" Release", 178, 1, 0.0f},  // 36
    {"LFO trigger env sw", 210, 0, 0.0f},  // 37
    {"Env Output Invert Sw", 225, 0, 0.0f},  // 38
    {"Env Key Follow Sw", 226, 0, 0.0f},  // 39
    {" Attack", 227, 1, 0.0f},  // 40
    {" Decay", 228, 1, 0.0f},  // 41
    {" Sustain", 229, 1, 0.0f},  // 42
    {" Release", 230, 1, 0.0f},  // 43
    {"UseExtSyncSig", 280, 0, 0.0f},  // 44
    {"UseExtRingSig", 281, 0, 0.0f},  // 45
    {"Osc1SyncSigOnOff", 285, 0, 0.0f},  // 46
    {"Osc2SyncSigOnOff", 286, 0, 0.0f},  // 47
    {"Osc Lfo Input Gain", 293, 0, 0.0f},  // 48
    {"OSC1 Detune", 294, 0, 0.0f},  // 49
    {"OSC2 Detune", 295, 0, 0.0f},  // 50
    {"OSC1 Feet", 296, 0, 0.0f},  // 51
    {"OSC2 Feet", 297, 0, 0.0f},  // 52
    {"OSC1 Sync Mode", 298, 0, 0.0f},  // 53
    {"OSC2 Sync Mode", 299, 0, 0.0f},  // 54
    {"OSC2 Ring OnOff", 300, 0, 0.0f},  // 55
    {"Osc Plinter Bneder Sw", 301, 0, 0.0f},  // 56
    {"Osc1 Bneder Enable", 302, 0, 0.0f},  // 57
    {"Osc2 Bneder Enable", 303, 0, 0.0f},  // 58
    {"Osc Env Mod Signal Invert", 304, 0, 0.0f},  // 59
    {"Pwm Src Sw Manual", 305, 0, 0.0f},  // 60
    {"Pwm Src Sw Lfo", 306, 0, 0.0f},  // 61
    {"Pwm Src Sw Env1", 307, 0, 0.0f},  // 62
    {"Pwm Src Sw Env2", 308, 0, 0.0f},  // 63
    {"OSC1 Fine Tune", 309, 1, 0.0f},  // 64
    {"OSC2 Tune", 310, 1, 0.0f},  // 65
    {"OSC2 Fine Tune", 311, 1, 0.0f},  // 66
    {"Osc Bend Level", 312, 1, 0.0f},  // 67
    {"Osc Bend Range", 313, 1, 0.0f},  // 68
    {"Osc Mod Switch", 314, 1, 0.0f},  // 69
    {"Osc Mod Switch Sens", 315, 1, 0.0f},  // 70
    {"Osc Lfo Mod Level", 316, 1, 0.0f},  // 71
    {"Osc Env1 Mod Level", 317, 1, 0.0f},  // 72
    {"Osc Env2 Mod Level", 318, 1, 0.0f},  // 73
    {"Osc1 CrossMod Level", 319, 1, 0.0f},  // 74
    {"Osc1 CrossMod Sig Offset", 320, 1, 0.0f},  // 75
    {"Osc1 LFO Mod Sw", 321, 1, 0.0f},  // 76
    {"Osc2 LFO Mod Sw", 322, 1, 0.0f},  // 77
    {"Osc1 Env Mod Sw", 323, 1, 0.0f},  // 78
    {"Osc2 Env Mod Sw", 324, 1, 0.0f},  // 79
    {"Osc1 PWMod Level", 325, 1, 0.0f},  // 80
    {"Osc2 PWMod Level", 326, 1, 0.0f},  // 81
    {"Osc2 Low Frq Sw", 327, 1, 0.0f},  // 82
    {"Diffuser Gain", 328, 1, 0.0f},  // 83
    {"Fluctuation Gain", 329, 1, 0.0f},  // 84
    {"QZ OSC Sqr Lev", 384, 1, 0.0f},  // 85
    {"QZ OSC Saw Lev", 385, 1, 0.0f},  // 86
    {"QZ OSC Sub Lev", 386, 1, 0.0f},  // 87
    {"VT Noise Mix", 387, 1, 0.0f},  // 88
    {"Osc1 Mute", 1289, 1, 0.0f},  // 89
    {"Osc2 Mute", 1290, 1, 0.0f},  // 90
    {"Osc1 Level", 1295, 1, 0.0f},  // 91
    {"Osc2 Level", 1296, 1, 0.0f},  // 92
    {"Osc Plinter Cutoff Sw", 1307, 0, 0.0f},  // 93
    {"LPF Cutoff", 1308, 1, 0.0f},  // 94
    {"HPF Cutoff Freq", 1315, 1, 0.0f},  // 95
    {"LPF Resonance", 1316, 1, 0.0f},  // 96
    {"LPF Tap 2 Level", 1317, 1, 0.0f},  // 97
    {"LPF Tap 3 Level", 1318, 1, 0.0f},  // 98
    {"LPF Tap 4 Level", 1319, 1, 0.0f},  // 99
    {"Velocity", 1325, 0, 0.0f},  // 100
    {"EnvSrcSw0", 1334, 0, 0.0f},  // 101
    {"EnvSrcSw1", 1335, 0, 0.0f},  // 102
    {"LPF Lfo Input Gain", 1339, 0, 0.0f},  // 103
    {"LPF Plinter Bneder Sw", 1340, 0, 0.0f},  // 104
    {"Ext In LFO Sw", 1341, 0, 0.0f},  // 105
    {"LPF Env Mod Sig Invert Sw", 1342, 0, 0.0f},  // 106
    {"LPF Bend Level", 1343, 1, 0.0f},  // 107
    {"Osc Bend Range", 1344, 1, 0.0f},  // 108
    {"LPF Mod Switch", 1345, 1, 0.0f},  // 109
    {"LPF Mod Switch Sens", 1346, 1, 0.0f},  // 110
    {"LPF Lfo Mod Level", 1347, 1, 0.0f},  // 111
    {"LPF Env Mod Level", 1348, 1, 0.0f},  // 112
    {"LPF Key Mod Level", 1349, 1, 0.0f},  // 113
    {"LPF Velocity Sens", 1350, 1, 0.0f},  // 114
    {"LPF Velocity Offset", 1351, 1, 0.0f},  // 115
    {"Cutoff Tune", 1365, 1, 0.0f},  // 116
    {"Resonance Tune", 1366, 1, 0.0f},  // 117
    {"PlugIn Sw", 1367, 0, 1.0f},  // 118
    {"AMP TONE", 1449, 1, 0.0f},  // 119
    {"AMP VELOCITY SENS", 1450, 1, 0.0f},  // 120
    {"AMP FIX VELOCITY LEVEL", 1451, 1, 0.0f},  // 121
    {"Velocity", 1455, 0, 0.0f},  // 122
    {"Mute", 1464, 0, 0.0f},  // 123
    {"LPF Lfo Mod Sig Polarity", 1469, 0, 0.0f},  // 124
    {"LPF Mod Use ENV2", 1470, 0, 0.0f},  // 125
    {"LPF Mod Use ENV2", 1471, 0, 0.0f},  // 126
    {"LPF Mod Use ENV2", 1472, 0, 0.0f},  // 127
    {"LPF Mod Use Ext ENV In", 1473, 0, 0.0f},  // 128
    {"LPF Mod Switch", 1474, 1, 0.0f},  // 129
    {"LPF Lfo Mod Level", 1475, 1, 0.0f},  // 130
    {"LPF Env Mod Level", 1476, 1, 0.0f},  // 131
    {"HPF Cutoff Freq", 1477, 1, 0.0f},  // 132
    {"Low Boost Level", 1478, 1, 0.0f},  // 133
    {"AMP Level error", 1479, 1, 0.0f},  // 134
};

const RegisterDef kCommonRegisterDefs[kCommonRegisterDefCount] = {
    {"Ext Noise Sw", 2, 0, 0.0f},  // 1080
    {"Voice01 Output On/Off", 10, 1, 0.0f},  // 1081
    {"Voice23 Output On/Off", 11, 1, 0.0f},  // 1082
    {"Voice45 Output On/Off", 12, 1, 0.0f},  // 1083
    {"Voice67 Output On/Off", 13, 1, 0.0f},  // 1084
    {"Effect SW", 16, 1, 0.0f},  // 1085
    {"Mute SW", 17, 1, 0.0f},  // 1086
    {"DS Drive", 63, 1, 0.0f},  // 1087
    {"DS Level", 64, 1, 0.0f},  // 1088
    {"DS Mute", 65, 1, 0.0f},  // 1089
    {"DS BiasMute", 66, 1, 0.0f},  // 1090
    {"OD TONE", 116, 1, 0.0f},  // 1091
    {"DS Drive", 135, 1, 0.0f},  // 1092
    {"DS Level", 136, 1, 0.0f},  // 1093
    {"DS Mute", 137, 1, 0.0f},  // 1094
    {"DS BiasMute", 138, 1, 0.0f},  // 1095
    {"DS TONE", 183, 1, 0.0f},  // 1096
    {"DS Drive", 218, 1, 0.0f},  // 1097
    {"DS Level", 219, 1, 0.0f},  // 1098
    {"DS Mute", 220, 1, 0.0f},  // 1099
    {"MT TONE", 303, 1, 0.0f},  // 1100
    {"DS Drive", 324, 1, 0.0f},  // 1101
    {"DS Level", 325, 1, 0.0f},  // 1102
    {"DS Mute", 326, 1, 0.0f},  // 1103
    {"DS BiasMute", 327, 1, 0.0f},  // 1104
    {"FZ TONE", 383, 1, 0.0f},  // 1105
    {"Crusher Mute", 424, 1, 0.0f},  // 1106
    {"Crusher SVF_FREQ", 425, 1, 0.0f},  // 1107
    {"Crusher Skip Rate", 426, 1, 0.0f},  // 1108
    {"Crusher Level", 427, 1, 0.0f},  // 1109
    {"Crusher Balance", 428, 1, 0.0f},  // 1110
    {"Crusher On", 429, 1, 0.0f},  // 1111
    {"Crusher Env Offset", 430, 1, 0.0f},  // 1112
    {"Crusher F.Env Gain", 431, 1, 0.0f},  // 1113
    {"Crusher A.Env Gain", 432, 1, 0.0f},  // 1114
    {"Phaser CV", 492, 1, 0.0f},  // 1115
    {"Phaser Manual", 493, 1, 0.0f},  // 1116
    {"Phaser Depth", 560, 1, 0.0f},  // 1117
    {"Phaser Reso", 561, 1, 0.0f},  // 1118
    {"Phaser EfxLev", 562, 1, 0.0f},  // 1119
    {"Phaser DirLev", 563, 1, 0.0f},  // 1120
    {"Phaser On/Off", 564, 1, 0.0f},  // 1121
    {"Phaser Mute", 565, 1, 0.0f},  // 1122
    {"Phaser Mode1", 566, 1, 0.0f},  // 1123
    {"Phaser Mode2", 567, 1, 0.0f},  // 1124
    {"Phaser Mode3", 568, 1, 0.0f},  // 1125
    {"Phaser Mode4", 569, 1, 0.0f},  // 1126
    {"Phaser Mode5", 570, 1, 0.0f},  // 1127
    {"Phaser Mode6", 571, 1, 0.0f},  // 1128
    {"Phaser Mode7", 572, 1, 0.0f},  // 1129
    {"Phaser Mode8", 573, 1, 0.0f},  // 1130
    {"Patch Level", 579, 1, 0.0f},  // 1131
    {"Expression", 583, 1, 0.0f},  // 1132
    {"Volume", 584, 1, 0.0f},  // 1133
    {"Patch Level", 585, 1, 0.0f},  // 1134
    {"Voice0 Gate Notify", 607, 0, 0.0f},  // 1135
    {"Voice0 Note Off Notify", 608, 0, 0.0f},  // 1136
    {"Voice1 Gate Notify", 609, 0, 0.0f},  // 1137
    {"Voice1 Note Off Notify", 610, 0, 0.0f},  // 1138
    {"Voice2 Gate Notify", 611, 0, 0.0f},  // 1139
    {"Voice2 Note Off Notify", 612, 0, 0.0f},  // 1140
    {"Voice3 Gate Notify", 613, 0, 0.0f},  // 1141
    {"Voice3 Note Off Notify", 614, 0, 0.0f},  // 1142
    {"Voice4 Gate Notify", 615, 0, 0.0f},  // 1143
    {"Voice4 Note Off Notify", 616, 0, 0.0f},  // 1144
    {"Voice5 Gate Notify", 617, 0, 0.0f},  // 1145
    {"Voice5 Note Off Notify", 618, 0, 0.0f},  // 1146
    {"Voice6 Gate Notify", 619, 0, 0.0f},  // 1147
    {"Voice6 Note Off Notify", 620, 0, 0.0f},  // 1148
    {"Voice7 Gate Notify", 621, 0, 0.0f},  // 1149
    {"Voice7 Note Off Notify", 622, 0, 0.0f},  // 1150
    {"DLY Mute", 623, 1, 0.0f},  // 1151
    {"Delay Time", 661, 0, 0.0f},  // 1152
    {"High Cut C0", 662, 1, 0.0f},  // 1153
    {"High Cut A0", 663, 1, 0.0f},  // 1154
    {"High Cut A1", 664, 1, 0.0f},  // 1155
    {"High Cut B0", 665, 1, 0.0f},  // 1156
    {"High Cut B2", 666, 1, 0.0f},  // 1157
    {"Use IIR High Cut Filter", 667, 1, 0.0f},  // 1158
    {"High Cut Fc", 668, 1, 0.0f},  // 1159
    {"High Cut Qc", 669, 1, 0.0f},  // 1160
    {"High Cut Sw", 670, 1, 0.0f},  // 1161
    {"Dry Level", 671, 1, 0.0f},  // 1162
    {"Wet Level", 672, 1, 0.0f},  // 1163
    {"Ip Fc", 673, 1, 0.0f},  // 1164
    {"Feedback", 674, 1, 0.0f},  // 1165
    {"On/Off", 675, 1, 0.0f},  // 1166
    {"Mute", 676, 1, 0.0f},  // 1167
    {"LF Damp Fc", 677, 1, 0.0f},  // 1168
    {"LF Damp Hp", 678, 1, 0.0f},  // 1169
    {"LF Damp Lp", 679, 1, 0.0f},  // 1170
    {"HF Damp Fc", 680, 1, 0.0f},  // 1171
    {"HF Damp Hp", 681, 1, 0.0f},  // 1172
    {"HF Damp Lp", 682, 1, 0.0f},  // 1173
    {"Delay Time", 262863, 0, 0.0f},  // 1174
    {"High Cut C0", 262864, 1, 0.0f},  // 1175
    {"High Cut A0", 262865, 1, 0.0f},  // 1176
    {"High Cut A1", 262866, 1, 0.0f},  // 1177
    {"High Cut B0", 262867, 1, 0.0f},  // 1178
    {"High Cut B2", 262868, 1, 0.0f},  // 1179
    {"Use IIR High Cut Filter", 262869, 1, 0.0f},  // 1180
    {"High Cut Fc", 262870, 1, 0.0f},  // 1181
    {"High Cut Qc", 262871, 1, 0.0f},  // 1182
    {"High Cut Sw", 262872, 1, 0.0f},  // 1183
    {"Dry Level", 262873, 1, 0.0f},  // 1184
    {"Wet Level", 262874, 1, 0.0f},  // 1185
    {"Ip Fc", 262875, 1, 0.0f},  // 1186
    {"Tap Time", 262876, 1, 0.0f},  // 1187
    {"Feedback", 262877, 1, 0.0f},  // 1188
    {"On/Off", 262878, 1, 0.0f},  // 1189
    {"Mute", 262879, 1, 0.0f},  // 1190
    {"Tap Sw", 262880, 1, 0.0f},  // 1191
    {"Stereo Sw", 262881, 1, 0.0f},  // 1192
    {"Wet Gain", 262882, 1, 0.0f},  // 1193
    {"LF Damp Fc", 262883, 1, 0.0f},  // 1194
    {"LF Damp Hp", 262884, 1, 0.0f},  // 1195
    {"LF Damp Lp", 262885, 1, 0.0f},  // 1196
    {"HF Damp Fc", 262886, 1, 0.0f},  // 1197
    {"HF Damp Hp", 262887, 1, 0.0f},  // 1198
    {"HF Damp Lp", 262888, 1, 0.0f},  // 1199
    {"Chorus CV", 393971, 1, 0.0f},  // 1200
    {"Chrus LFO Sync", 393972, 1, 0.0f},  // 1201
    {"Delay Time", 394022, 0, 0.0f},  // 1202
    {"LFO Curve", 394023, 1, 0.0f},  // 1203
    {"LFO Manual", 394024, 1, 0.0f},  // 1204
    {"LFO Depth", 394025, 1, 0.0f},  // 1205
    {"High Cut C0", 394026, 1, 0.0f},  // 1206
    {"High Cut A0", 394027, 1, 0.0f},  // 1207
    {"High Cut A1", 394028, 1, 0.0f},  // 1208
    {"High Cut B0", 394029, 1, 0.0f},  // 1209
    {"High Cut B2", 394030, 1, 0.0f},  // 1210
    {"Use IIR High Cut Filter", 394031, 1, 0.0f},  // 1211
    {"High Cut Fc", 394032, 1, 0.0f},  // 1212
    {"High Cut Qc", 394033, 1, 0.0f},  // 1213
    {"High Cut Sw", 394034, 1, 0.0f},  // 1214
    {"Low Cut Fc", 394035, 1, 0.0f},  // 1215
    {"Low Cut Sw", 394036, 1, 0.0f},  // 1216
    {"Dry Level", 394037, 1, 0.0f},  // 1217
    {"Wet Level", 394038, 1, 0.0f},  // 1218
    {"Ip Fc", 394039, 1, 0.0f},  // 1219
    {"Feedback", 394040, 1, 0.0f},  // 1220
    {"On/Off", 394041, 1, 0.0f},  // 1221
    {"Mute", 394042, 1, 0.0f},  // 1222
    {"Tap Sw", 394043, 1, 0.0f},  // 1223
    {"Stereo Sw", 394044, 1, 0.0f},  // 1224
    {"Dry Gain", 394045, 1, 0.0f},  // 1225
    {"Wet Gain", 394046, 1, 0.0f},  // 1226
    {"Flanger CV", 396106, 1, 0.0f},  // 1227
    {"Flanger LFO Sync", 396107, 1, 0.0f},  // 1228
    {"Delay Time", 396168, 0, 0.0f},  // 1229
    {"LFO Curve", 396169, 1, 0.0f},  // 1230
    {"LFO Manual", 396170, 1, 0.0f},  // 1231
    {"LFO Depth", 396171, 1, 0.0f},  // 1232
    {"High Cut C0", 396172, 1, 0.0f},  // 1233
    {"High Cut A0", 396173, 1, 0.0f},  // 1234
    {"High Cut A1", 396174, 1, 0.0f},  // 1235
    {"High Cut B0", 396175, 1, 0.0f},  // 1236
    {"High Cut B2", 396176, 1, 0.0f},  // 1237
    {"Use IIR High Cut Filter", 396177, 1, 0.0f},  // 1238
    {"High Cut Fc", 396178, 1, 0.0f},  // 1239
    {"High Cut Qc", 396179, 1, 0.0f},  // 1240
    {"High Cut Sw", 396180, 1, 0.0f},  // 1241
    {"Low Cut Fc", 396181, 1, 0.0f},  // 1242
    {"Low Cut Sw", 396182, 1, 0.0f},  // 1243
    {"Dry Level", 396183, 1, 0.0f},  // 1244
    {"Wet Level", 396184, 1, 0.0f},  // 1245
    {"Ip Fc", 396185, 1, 0.0f},  // 1246
    {"Feedback", 396186, 1, 0.0f},  // 1247
    {"On/Off", 396187, 1, 0.0f},  // 1248
    {"Mute", 396188, 1, 0.0f},  // 1249
    {"LFO St.Phase", 396189, 1, 0.0f},  // 1250
    {"LFO St.Ofst", 396190, 1, 0.0f},  // 1251
    {"Delay Time", 400337, 0, 0.0f},  // 1252
    {"High Cut C0", 400338, 1, 0.0f},  // 1253
    {"High Cut A0", 400339, 1, 0.0f},  // 1254
    {"High Cut A1", 400340, 1, 0.0f},  // 1255
    {"High Cut B0", 400341, 1, 0.0f},  // 1256
    {"High Cut B2", 400342, 1, 0.0f},  // 1257
    {"Use IIR High Cut Filter", 400343, 1, 0.0f},  // 1258
    {"High Cut Fc", 400344, 1, 0.0f},  // 1259
    {"High Cut Qc", 400345, 1, 0.0f},  // 1260
    {"High Cut Sw", 400346, 1, 0.0f},  // 1261
    {"Dry Level", 400347, 1, 0.0f},  // 1262
    {"Wet Level", 400348, 1, 0.0f},  // 1263
    {"Ip Fc", 400349, 1, 0.0f},  // 1264
    {"Feedback", 400350, 1, 0.0f},  // 1265
    {"On/Off", 400351, 1, 0.0f},  // 1266
    {"Mute", 400352, 1, 0.0f},  // 1267
    {"LF Damp Fc", 400353, 1, 0.0f},  // 1268
    {"LF Damp Hp", 400354, 1, 0.0f},  // 1269
    {"LF Damp Lp", 400355, 1, 0.0f},  // 1270
    {"HF Damp Fc", 400356, 1, 0.0f},  // 1271
    {"HF Damp Hp", 400357, 1, 0.0f},  // 1272
    {"HF Damp Lp", 400358, 1, 0.0f},  // 1273
    {"Chorus CV", 662515, 1, 0.0f},  // 1274
    {"Chrus LFO Sync", 662516, 1, 0.0f},  // 1275
    {"Delay Time", 662577, 0, 0.0f},  // 1276
    {"LFO Curve", 662578, 1, 0.0f},  // 1277
    {"LFO Manual", 662579, 1, 0.0f},  // 1278
    {"LFO Depth", 662580, 1, 0.0f},  // 1279
    {"High Cut C0", 662581, 1, 0.0f},  // 1280
    {"High Cut A0", 662582, 1, 0.0f},  // 1281
    {"High Cut A1", 662583, 1, 0.0f},  // 1282
    {"High Cut B0", 662584, 1, 0.0f},  // 1283
    {"High Cut B2", 662585, 1, 0.0f},  // 1284
    {"Use IIR High Cut Filter", 662586, 1, 0.0f},  // 1285
    {"High Cut Fc", 662587, 1, 0.0f},  // 1286
    {"High Cut Qc", 662588, 1, 0.0f},  // 1287
    {"High Cut Sw", 662589, 1, 0.0f},  // 1288
    {"Low Cut Fc", 662590, 1, 0.0f},  // 1289
    {"Low Cut Sw", 662591, 1, 0.0f},  // 1290
    {"Dry Level", 662592, 1, 0.0f},  // 1291
    {"Wet Level", 662593, 1, 0.0f},  // 1292
    {"Ip Fc", 662594, 1, 0.0f},  // 1293
    {"Feedback", 662595, 1, 0.0f},  // 1294
    {"On/Off", 662596, 1, 0.0f},  // 1295
    {"Mute", 662597, 1, 0.0f},  // 1296
    {"LFO St.Phase", 662598, 1, 0.0f},  // 1297
    {"LFO St.Ofst", 662599, 1, 0.0f},  // 1298
    {"Rev Dpm PreDly", 666722, 0, 0.0f},  // 1299
    {"Rev Ecf On", 666723, 1, 0.0f},  // 1300
    {"Rev Ecf Density", 666724, 1, 0.0f},  // 1301
    {"Rev Ecf Level", 666725, 1, 0.0f},  // 1302
    {"Rev Ecf Dir Lev", 666726, 1, 0.0f},  // 1303
    {"Rev Ecf Glb Lev", 666727, 1, 0.0f},  // 1304
    {"Rev Ecf Mute", 666728, 1, 0.0f},  // 1305
    {"Rev Ecf In Att ", 666729, 1, 0.03125f},  // 1306
    {"Rev Ecf Depth", 666730, 1, 0.0f},  // 1307
    {"Rev Ecf Rate", 666731, 1, 0x1.5c4ca0p-16f},  // 1308
    {"Rev Ecf HPF C0", 666732, 1, 0.0f},  // 1309
    {"Rev Ecf HPF A0", 666733, 1, 0.0f},  // 1310
    {"Rev Ecf HPF B0", 666734, 1, 0.0f},  // 1311
    {"Rev Ecf LPF C0", 666735, 1, 0.0f},  // 1312
    {"Rev Ecf LPF A0", 666736, 1, 0.0f},  // 1313
    {"Rev Ecf LPF A1", 666737, 1, 0.0f},  // 1314
    {"Rev Ecf LPF B0", 666738, 1, 0.0f},  // 1315
    {"Rev Ecf LPF B1", 666739, 1, 0.0f},  // 1316
    {"Rev Ecf DPF0 Fc", 666740, 1, 0.0f},  // 1317
    {"Rev Ecf DPF0 Hp", 666741, 1, 0.0f},  // 1318
    {"Rev Ecf DPF0 Lp", 666742, 1, 0.0f},  // 1319
    {"Rev Ecf DPF1 Fc", 666743, 1, 0.0f},  // 1320
    {"Rev Ecf DPF1 Hp", 666744, 1, 0.0f},  // 1321
    {"Rev Ecf DPF1 Lp", 666745, 1, 0.0f},  // 1322
    {"Rev Ecf DPF2 Fc", 666746, 1, 0.0f},  // 1323
    {"Rev Ecf DPF2 Hp", 666747, 1, 0.0f},  // 1324
    {"Rev Ecf DPF2 Lp", 666748, 1, 0.0f},  // 1325
    {"Rev Ecf DPF3 Fc", 666749, 1, 0.0f},  // 1326
    {"Rev Ecf DPF3 Hp", 666750, 1, 0.0f},  // 1327
    {"Rev Ecf DPF3 Lp", 666751, 1, 0.0f},  // 1328
    {"Rev Ecf DlyMute", 666752, 1, 0.6634521484375f},  // 1329
};
