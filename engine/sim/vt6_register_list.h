#pragma once
// The registers of the VELTRA-6 DSP program, the one list of them: in index
// order, each with its identifier, its name as stored (blanks included; names
// repeat between units), its data-memory word (the voice-block word of a voice
// register, the common word of a common one), its kind (0 written at once only,
// 1 smoothable) and its default. vt6_registers.h numbers them and
// register_table.cpp keeps them as data; both expand these lists.
//
// Voice registers are the same in all eight voices: X(identifier, name, word, kind, default).
// clang-format off
#define VT6_VOICE_REGISTERS(X) \
  X(UseExtJack, "UseExtJack", 6, 0, 0.0f)                                \
  X(MCv, "M.CV", 8, 0, 0.0f)                                             \
  X(MGate, "M.Gate", 9, 0, 0.0f)                                         \
  X(MasterTune, "Master Tune", 12, 1, 0.0f)                              \
  X(PartTune, "Part Tune", 13, 1, 0.0f)                                  \
  X(PortamentoOnOff, "Portamento OnOff", 26, 0, 0.0f)                    \
  X(PortamentoMode, "Portamento Mode", 27, 0, 0.0f)                      \
  X(PortamentoTime, "Portamento Time", 28, 1, 0.0f)                      \
  X(LfoPlinterRateSw, "LFO Plinter Rate Sw", 54, 0, 0.0f)                \
  X(LfoTempoRateSw, "LFO Tempo Rate Sw", 55, 0, 0.0f)                    \
  X(LfoTempoRate, "LFO Tempo Rate", 56, 0, 0.0f)                         \
  X(LfoRate, "LFO Rate", 57, 1, 0.0f)                                    \
  X(GateForLfoDelay, "Gate for LFO Delay", 105, 0, 0.0f)                 \
  X(LfoTrig, "LFO Trig", 106, 0, 0.0f)                                   \
  X(ResetSw, "Reset Sw", 107, 0, 0.0f)                                   \
  X(LfoDelay, "LFO Delay", 108, 1, 0.0f)                                 \
  X(LfoUseExtGate, "LFO UseExtGate", 109, 1, 0.0f)                       \
  X(LfoInternalSw, "LFO Internal  Sw", 110, 1, 0.0f)                     \
  X(LfoExternal0Sw, "LFO External0 Sw", 111, 1, 0.0f)                    \
  X(LfoExternal1Sw, "LFO External1 Sw", 112, 1, 0.0f)                    \
  X(LfoSinSw, "LFO Sin Sw", 113, 1, 0.0f)                                \
  X(LfoTriSw, "LFO Tri Sw", 114, 1, 0.0f)                                \
  X(LfoSqrSw, "LFO Sqr Sw", 115, 1, 0.0f)                                \
  X(LfoSawSw, "LFO Saw Sw", 116, 1, 0.0f)                                \
  X(LfoSawInvSw, "LFO Saw(Inv) Sw", 117, 1, 0.0f)                        \
  X(LfoSHSw, "LFO S&H Sw", 118, 1, 0.0f)                                 \
  X(LfoNoiseSw, "LFO Noise Sw", 119, 1, 0.0f)                            \
  X(LfoNoiseMix, "LFO Noise Mix", 120, 1, 0.0f)                          \
  X(ReadOnlyLfoSquare, "read only", 156, 0, 0.0f)                        \
  X(ReadOnlyLfoMix, "read only", 157, 0, 0.0f)                           \
  X(Env1LfoTriggerSw, "LFO trigger env sw", 158, 0, 0.0f)                \
  X(Env1OutputInvertSw, "Env Output Invert Sw", 173, 0, 0.0f)            \
  X(Env1KeyFollowSw, "Env Key Follow Sw", 174, 0, 0.0f)                  \
  X(Env1Attack, " Attack", 175, 1, 0.0f)                                 \
  X(Env1Decay, " Decay", 176, 1, 0.0f)                                   \
  X(Env1Sustain, " Sustain", 177, 1, 0.0f)                               \
  X(Env1Release, " Release", 178, 1, 0.0f)                               \
  X(Env2LfoTriggerSw, "LFO trigger env sw", 210, 0, 0.0f)                \
  X(Env2OutputInvertSw, "Env Output Invert Sw", 225, 0, 0.0f)            \
  X(Env2KeyFollowSw, "Env Key Follow Sw", 226, 0, 0.0f)                  \
  X(Env2Attack, " Attack", 227, 1, 0.0f)                                 \
  X(Env2Decay, " Decay", 228, 1, 0.0f)                                   \
  X(Env2Sustain, " Sustain", 229, 1, 0.0f)                               \
  X(Env2Release, " Release", 230, 1, 0.0f)                               \
  X(UseExtSyncSig, "UseExtSyncSig", 280, 0, 0.0f)                        \
  X(UseExtRingSig, "UseExtRingSig", 281, 0, 0.0f)                        \
  X(Osc1SyncSigOnOff, "Osc1SyncSigOnOff", 285, 0, 0.0f)                  \
  X(Osc2SyncSigOnOff, "Osc2SyncSigOnOff", 286, 0, 0.0f)                  \
  X(OscLfoInputGain, "Osc Lfo Input Gain", 293, 0, 0.0f)                 \
  X(Osc1Detune, "OSC1 Detune", 294, 0, 0.0f)                             \
  X(Osc2Detune, "OSC2 Detune", 295, 0, 0.0f)                             \
  X(Osc1Feet, "OSC1 Feet", 296, 0, 0.0f)                                 \
  X(Osc2Feet, "OSC2 Feet", 297, 0, 0.0f)                                 \
  X(Osc1SyncMode, "OSC1 Sync Mode", 298, 0, 0.0f)                        \
  X(Osc2SyncMode, "OSC2 Sync Mode", 299, 0, 0.0f)                        \
  X(Osc2RingOnOff, "OSC2 Ring OnOff", 300, 0, 0.0f)                      \
  X(OscPlinterBnederSw, "Osc Plinter Bneder Sw", 301, 0, 0.0f)           \
  X(Osc1BnederEnable, "Osc1 Bneder Enable", 302, 0, 0.0f)                \
  X(Osc2BnederEnable, "Osc2 Bneder Enable", 303, 0, 0.0f)                \
  X(OscEnvModSignalInvert, "Osc Env Mod Signal Invert", 304, 0, 0.0f)    \
  X(PwmSrcSwManual, "Pwm Src Sw Manual", 305, 0, 0.0f)                   \
  X(PwmSrcSwLfo, "Pwm Src Sw Lfo", 306, 0, 0.0f)                         \
  X(PwmSrcSwEnv1, "Pwm Src Sw Env1", 307, 0, 0.0f)                       \
  X(PwmSrcSwEnv2, "Pwm Src Sw Env2", 308, 0, 0.0f)                       \
  X(Osc1FineTune, "OSC1 Fine Tune", 309, 1, 0.0f)                        \
  X(Osc2Tune, "OSC2 Tune", 310, 1, 0.0f)                                 \
  X(Osc2FineTune, "OSC2 Fine Tune", 311, 1, 0.0f)                        \
  X(OscBendLevel, "Osc Bend Level", 312, 1, 0.0f)                        \
  X(OscBendRange, "Osc Bend Range", 313, 1, 0.0f)                        \
  X(OscModSwitch, "Osc Mod Switch", 314, 1, 0.0f)                        \
  X(OscModSwitchSens, "Osc Mod Switch Sens", 315, 1, 0.0f)               \
  X(OscLfoModLevel, "Osc Lfo Mod Level", 316, 1, 0.0f)                   \
  X(OscEnv1ModLevel, "Osc Env1 Mod Level", 317, 1, 0.0f)                 \
  X(OscEnv2ModLevel, "Osc Env2 Mod Level", 318, 1, 0.0f)                 \
  X(Osc1CrossModLevel, "Osc1 CrossMod Level", 319, 1, 0.0f)              \
  X(Osc1CrossModSigOffset, "Osc1 CrossMod Sig Offset", 320, 1, 0.0f)     \
  X(Osc1LfoModSw, "Osc1 LFO Mod Sw", 321, 1, 0.0f)                       \
  X(Osc2LfoModSw, "Osc2 LFO Mod Sw", 322, 1, 0.0f)                       \
  X(Osc1EnvModSw, "Osc1 Env Mod Sw", 323, 1, 0.0f)                       \
  X(Osc2EnvModSw, "Osc2 Env Mod Sw", 324, 1, 0.0f)                       \
  X(Osc1PWModLevel, "Osc1 PWMod Level", 325, 1, 0.0f)                    \
  X(Osc2PWModLevel, "Osc2 PWMod Level", 326, 1, 0.0f)                    \
  X(Osc2LowFrqSw, "Osc2 Low Frq Sw", 327, 1, 0.0f)                       \
  X(DiffuserGain, "Diffuser Gain", 328, 1, 0.0f)                         \
  X(FluctuationGain, "Fluctuation Gain", 329, 1, 0.0f)                   \
  X(QzOscSqrLev, "QZ OSC Sqr Lev", 384, 1, 0.0f)                         \
  X(QzOscSawLev, "QZ OSC Saw Lev", 385, 1, 0.0f)                         \
  X(QzOscSubLev, "QZ OSC Sub Lev", 386, 1, 0.0f)                         \
  X(VtNoiseMix, "VT Noise Mix", 387, 1, 0.0f)                            \
  X(Osc1Mute, "Osc1 Mute", 1289, 1, 0.0f)                                \
  X(Osc2Mute, "Osc2 Mute", 1290, 1, 0.0f)                                \
  X(Osc1Level, "Osc1 Level", 1295, 1, 0.0f)                              \
  X(Osc2Level, "Osc2 Level", 1296, 1, 0.0f)                              \
  X(OscPlinterCutoffSw, "Osc Plinter Cutoff Sw", 1307, 0, 0.0f)          \
  X(LpfCutoff, "LPF Cutoff", 1308, 1, 0.0f)                              \
  X(HpfCutoffFreq, "HPF Cutoff Freq", 1315, 1, 0.0f)                     \
  X(LpfResonance, "LPF Resonance", 1316, 1, 0.0f)                        \
  X(LpfTap2Level, "LPF Tap 2 Level", 1317, 1, 0.0f)                      \
  X(LpfTap3Level, "LPF Tap 3 Level", 1318, 1, 0.0f)                      \
  X(LpfTap4Level, "LPF Tap 4 Level", 1319, 1, 0.0f)                      \
  X(LpfVelocity, "Velocity", 1325, 0, 0.0f)                              \
  X(EnvSrcSw0, "EnvSrcSw0", 1334, 0, 0.0f)                               \
  X(EnvSrcSw1, "EnvSrcSw1", 1335, 0, 0.0f)                               \
  X(LpfLfoInputGain, "LPF Lfo Input Gain", 1339, 0, 0.0f)                \
  X(LpfPlinterBnederSw, "LPF Plinter Bneder Sw", 1340, 0, 0.0f)          \
  X(ExtInLfoSw, "Ext In LFO Sw", 1341, 0, 0.0f)                          \
  X(LpfEnvModSigInvertSw, "LPF Env Mod Sig Invert Sw", 1342, 0, 0.0f)    \
  X(LpfBendLevel, "LPF Bend Level", 1343, 1, 0.0f)                       \
  X(LpfOscBendRange, "Osc Bend Range", 1344, 1, 0.0f)                    \
  X(LpfModSwitch, "LPF Mod Switch", 1345, 1, 0.0f)                       \
  X(LpfModSwitchSens, "LPF Mod Switch Sens", 1346, 1, 0.0f)              \
  X(LpfLfoModLevel, "LPF Lfo Mod Level", 1347, 1, 0.0f)                  \
  X(LpfEnvModLevel, "LPF Env Mod Level", 1348, 1, 0.0f)                  \
  X(LpfKeyModLevel, "LPF Key Mod Level", 1349, 1, 0.0f)                  \
  X(LpfVelocitySens, "LPF Velocity Sens", 1350, 1, 0.0f)                 \
  X(LpfVelocityOffset, "LPF Velocity Offset", 1351, 1, 0.0f)             \
  X(CutoffTune, "Cutoff Tune", 1365, 1, 0.0f)                            \
  X(ResonanceTune, "Resonance Tune", 1366, 1, 0.0f)                      \
  X(PlugInSw, "PlugIn Sw", 1367, 0, 1.0f)                                \
  X(AmpTone, "AMP TONE", 1449, 1, 0.0f)                                  \
  X(AmpVelocitySens, "AMP VELOCITY SENS", 1450, 1, 0.0f)                 \
  X(AmpFixVelocityLevel, "AMP FIX VELOCITY LEVEL", 1451, 1, 0.0f)        \
  X(AmpVelocity, "Velocity", 1455, 0, 0.0f)                              \
  X(AmpMute, "Mute", 1464, 0, 0.0f)                                      \
  X(AmpLpfLfoModSigPolarity, "LPF Lfo Mod Sig Polarity", 1469, 0, 0.0f)  \
  X(AmpLpfModUseEnv2A, "LPF Mod Use ENV2", 1470, 0, 0.0f)                \
  X(AmpLpfModUseEnv2B, "LPF Mod Use ENV2", 1471, 0, 0.0f)                \
  X(AmpLpfModUseEnv2C, "LPF Mod Use ENV2", 1472, 0, 0.0f)                \
  X(AmpLpfModUseExtEnvIn, "LPF Mod Use Ext ENV In", 1473, 0, 0.0f)       \
  X(AmpLpfModSwitch, "LPF Mod Switch", 1474, 1, 0.0f)                    \
  X(AmpLpfLfoModLevel, "LPF Lfo Mod Level", 1475, 1, 0.0f)               \
  X(AmpLpfEnvModLevel, "LPF Env Mod Level", 1476, 1, 0.0f)               \
  X(AmpHpfCutoffFreq, "HPF Cutoff Freq", 1477, 1, 0.0f)                  \
  X(AmpLowBoostLevel, "Low Boost Level", 1478, 1, 0.0f)                  \
  X(AmpLevelError, "AMP Level error", 1479, 1, 0.0f)
// clang-format on

// Common registers, numbered on after the eight voices' registers.
// clang-format off
#define VT6_COMMON_REGISTERS(X) \
  X(ExtNoiseSw, "Ext Noise Sw", 2, 0, 0.0f)                              \
  X(Voice01OutputOnOff, "Voice01 Output On/Off", 10, 1, 0.0f)            \
  X(Voice23OutputOnOff, "Voice23 Output On/Off", 11, 1, 0.0f)            \
  X(Voice45OutputOnOff, "Voice45 Output On/Off", 12, 1, 0.0f)            \
  X(Voice67OutputOnOff, "Voice67 Output On/Off", 13, 1, 0.0f)            \
  X(EffectSw, "Effect SW", 16, 1, 0.0f)                                  \
  X(MuteSw, "Mute SW", 17, 1, 0.0f)                                      \
  X(OdDrive, "DS Drive", 63, 1, 0.0f)                                    \
  X(OdLevel, "DS Level", 64, 1, 0.0f)                                    \
  X(OdMute, "DS Mute", 65, 1, 0.0f)                                      \
  X(OdBiasMute, "DS BiasMute", 66, 1, 0.0f)                              \
  X(OdTone, "OD TONE", 116, 1, 0.0f)                                     \
  X(DsDrive, "DS Drive", 135, 1, 0.0f)                                   \
  X(DsLevel, "DS Level", 136, 1, 0.0f)                                   \
  X(DsMute, "DS Mute", 137, 1, 0.0f)                                     \
  X(DsBiasMute, "DS BiasMute", 138, 1, 0.0f)                             \
  X(DsTone, "DS TONE", 183, 1, 0.0f)                                     \
  X(MtDrive, "DS Drive", 218, 1, 0.0f)                                   \
  X(MtLevel, "DS Level", 219, 1, 0.0f)                                   \
  X(MtMute, "DS Mute", 220, 1, 0.0f)                                     \
  X(MtTone, "MT TONE", 303, 1, 0.0f)                                     \
  X(FzDrive, "DS Drive", 324, 1, 0.0f)                                   \
  X(FzLevel, "DS Level", 325, 1, 0.0f)                                   \
  X(FzMute, "DS Mute", 326, 1, 0.0f)                                     \
  X(FzBiasMute, "DS BiasMute", 327, 1, 0.0f)                             \
  X(FzTone, "FZ TONE", 383, 1, 0.0f)                                     \
  X(CrusherMute, "Crusher Mute", 424, 1, 0.0f)                           \
  X(CrusherSvfFreq, "Crusher SVF_FREQ", 425, 1, 0.0f)                    \
  X(CrusherSkipRate, "Crusher Skip Rate", 426, 1, 0.0f)                  \
  X(CrusherLevel, "Crusher Level", 427, 1, 0.0f)                         \
  X(CrusherBalance, "Crusher Balance", 428, 1, 0.0f)                     \
  X(CrusherOn, "Crusher On", 429, 1, 0.0f)                               \
  X(CrusherEnvOffset, "Crusher Env Offset", 430, 1, 0.0f)                \
  X(CrusherFEnvGain, "Crusher F.Env Gain", 431, 1, 0.0f)                 \
  X(CrusherAEnvGain, "Crusher A.Env Gain", 432, 1, 0.0f)                 \
  X(PhaserCv, "Phaser CV", 492, 1, 0.0f)                                 \
  X(PhaserManual, "Phaser Manual", 493, 1, 0.0f)                         \
  X(PhaserDepth, "Phaser Depth", 560, 1, 0.0f)                           \
  X(PhaserReso, "Phaser Reso", 561, 1, 0.0f)                             \
  X(PhaserEfxLev, "Phaser EfxLev", 562, 1, 0.0f)                         \
  X(PhaserDirLev, "Phaser DirLev", 563, 1, 0.0f)                         \
  X(PhaserOnOff, "Phaser On/Off", 564, 1, 0.0f)                          \
  X(PhaserMute, "Phaser Mute", 565, 1, 0.0f)                             \
  X(PhaserMode1, "Phaser Mode1", 566, 1, 0.0f)                           \
  X(PhaserMode2, "Phaser Mode2", 567, 1, 0.0f)                           \
  X(PhaserMode3, "Phaser Mode3", 568, 1, 0.0f)                           \
  X(PhaserMode4, "Phaser Mode4", 569, 1, 0.0f)                           \
  X(PhaserMode5, "Phaser Mode5", 570, 1, 0.0f)                           \
  X(PhaserMode6, "Phaser Mode6", 571, 1, 0.0f)                           \
  X(PhaserMode7, "Phaser Mode7", 572, 1, 0.0f)                           \
  X(PhaserMode8, "Phaser Mode8", 573, 1, 0.0f)                           \
  X(PatchLevel, "Patch Level", 579, 1, 0.0f)                             \
  X(Expression, "Expression", 583, 1, 0.0f)                              \
  X(Volume, "Volume", 584, 1, 0.0f)                                      \
  X(PatchLevel2, "Patch Level", 585, 1, 0.0f)                            \
  X(Voice0GateNotify, "Voice0 Gate Notify", 607, 0, 0.0f)                \
  X(Voice0NoteOffNotify, "Voice0 Note Off Notify", 608, 0, 0.0f)         \
  X(Voice1GateNotify, "Voice1 Gate Notify", 609, 0, 0.0f)                \
  X(Voice1NoteOffNotify, "Voice1 Note Off Notify", 610, 0, 0.0f)         \
  X(Voice2GateNotify, "Voice2 Gate Notify", 611, 0, 0.0f)                \
  X(Voice2NoteOffNotify, "Voice2 Note Off Notify", 612, 0, 0.0f)         \
  X(Voice3GateNotify, "Voice3 Gate Notify", 613, 0, 0.0f)                \
  X(Voice3NoteOffNotify, "Voice3 Note Off Notify", 614, 0, 0.0f)         \
  X(Voice4GateNotify, "Voice4 Gate Notify", 615, 0, 0.0f)                \
  X(Voice4NoteOffNotify, "Voice4 Note Off Notify", 616, 0, 0.0f)         \
  X(Voice5GateNotify, "Voice5 Gate Notify", 617, 0, 0.0f)                \
  X(Voice5NoteOffNotify, "Voice5 Note Off Notify", 618, 0, 0.0f)         \
  X(Voice6GateNotify, "Voice6 Gate Notify", 619, 0, 0.0f)                \
  X(Voice6NoteOffNotify, "Voice6 Note Off Notify", 620, 0, 0.0f)         \
  X(Voice7GateNotify, "Voice7 Gate Notify", 621, 0, 0.0f)                \
  X(Voice7NoteOffNotify, "Voice7 Note Off Notify", 622, 0, 0.0f)         \
  X(DlyMute, "DLY Mute", 623, 1, 0.0f)                                   \
  X(D0DelayTime, "Delay Time", 661, 0, 0.0f)                             \
  X(D0HighCutC0, "High Cut C0", 662, 1, 0.0f)                            \
  X(D0HighCutA0, "High Cut A0", 663, 1, 0.0f)                            \
  X(D0HighCutA1, "High Cut A1", 664, 1, 0.0f)                            \
  X(D0HighCutB0, "High Cut B0", 665, 1, 0.0f)                            \
  X(D0HighCutB2, "High Cut B2", 666, 1, 0.0f)                            \
  X(D0UseIirHighCutFilter, "Use IIR High Cut Filter", 667, 1, 0.0f)      \
  X(D0HighCutFc, "High Cut Fc", 668, 1, 0.0f)                            \
  X(D0HighCutQc, "High Cut Qc", 669, 1, 0.0f)                            \
  X(D0HighCutSw, "High Cut Sw", 670, 1, 0.0f)                            \
  X(D0DryLevel, "Dry Level", 671, 1, 0.0f)                               \
  X(D0WetLevel, "Wet Level", 672, 1, 0.0f)                               \
  X(D0IpFc, "Ip Fc", 673, 1, 0.0f)                                       \
  X(D0Feedback, "Feedback", 674, 1, 0.0f)                                \
  X(D0OnOff, "On/Off", 675, 1, 0.0f)                                     \
  X(D0Mute, "Mute", 676, 1, 0.0f)                                        \
  X(D0LfDampFc, "LF Damp Fc", 677, 1, 0.0f)                              \
  X(D0LfDampHp, "LF Damp Hp", 678, 1, 0.0f)                              \
  X(D0LfDampLp, "LF Damp Lp", 679, 1, 0.0f)                              \
  X(D0HfDampFc, "HF Damp Fc", 680, 1, 0.0f)                              \
  X(D0HfDampHp, "HF Damp Hp", 681, 1, 0.0f)                              \
  X(D0HfDampLp, "HF Damp Lp", 682, 1, 0.0f)                              \
  X(TapDelayTime, "Delay Time", 262863, 0, 0.0f)                         \
  X(TapHighCutC0, "High Cut C0", 262864, 1, 0.0f)                        \
  X(TapHighCutA0, "High Cut A0", 262865, 1, 0.0f)                        \
  X(TapHighCutA1, "High Cut A1", 262866, 1, 0.0f)                        \
  X(TapHighCutB0, "High Cut B0", 262867, 1, 0.0f)                        \
  X(TapHighCutB2, "High Cut B2", 262868, 1, 0.0f)                        \
  X(TapUseIirHighCutFilter, "Use IIR High Cut Filter", 262869, 1, 0.0f)  \
  X(TapHighCutFc, "High Cut Fc", 262870, 1, 0.0f)                        \
  X(TapHighCutQc, "High Cut Qc", 262871, 1, 0.0f)                        \
  X(TapHighCutSw, "High Cut Sw", 262872, 1, 0.0f)                        \
  X(TapDryLevel, "Dry Level", 262873, 1, 0.0f)                           \
  X(TapWetLevel, "Wet Level", 262874, 1, 0.0f)                           \
  X(TapIpFc, "Ip Fc", 262875, 1, 0.0f)                                   \
  X(TapTapTime, "Tap Time", 262876, 1, 0.0f)                             \
  X(TapFeedback, "Feedback", 262877, 1, 0.0f)                            \
  X(TapOnOff, "On/Off", 262878, 1, 0.0f)                                 \
  X(TapMute, "Mute", 262879, 1, 0.0f)                                    \
  X(TapTapSw, "Tap Sw", 262880, 1, 0.0f)                                 \
  X(TapStereoSw, "Stereo Sw", 262881, 1, 0.0f)                           \
  X(TapWetGain, "Wet Gain", 262882, 1, 0.0f)                             \
  X(TapLfDampFc, "LF Damp Fc", 262883, 1, 0.0f)                          \
  X(TapLfDampHp, "LF Damp Hp", 262884, 1, 0.0f)                          \
  X(TapLfDampLp, "LF Damp Lp", 262885, 1, 0.0f)                          \
  X(TapHfDampFc, "HF Damp Fc", 262886, 1, 0.0f)                          \
  X(TapHfDampHp, "HF Damp Hp", 262887, 1, 0.0f)                          \
  X(TapHfDampLp, "HF Damp Lp", 262888, 1, 0.0f)                          \
  X(ChoChorusCv, "Chorus CV", 393971, 1, 0.0f)                           \
  X(ChoChrusLfoSync, "Chrus LFO Sync", 393972, 1, 0.0f)                  \
  X(ChoDelayTime, "Delay Time", 394022, 0, 0.0f)                         \
  X(ChoLfoCurve, "LFO Curve", 394023, 1, 0.0f)                           \
  X(ChoLfoManual, "LFO Manual", 394024, 1, 0.0f)                         \
  X(ChoLfoDepth, "LFO Depth", 394025, 1, 0.0f)                           \
  X(ChoHighCutC0, "High Cut C0", 394026, 1, 0.0f)                        \
  X(ChoHighCutA0, "High Cut A0", 394027, 1, 0.0f)                        \
  X(ChoHighCutA1, "High Cut A1", 394028, 1, 0.0f)                        \
  X(ChoHighCutB0, "High Cut B0", 394029, 1, 0.0f)                        \
  X(ChoHighCutB2, "High Cut B2", 394030, 1, 0.0f)                        \
  X(ChoUseIirHighCutFilter, "Use IIR High Cut Filter", 394031, 1, 0.0f)  \
  X(ChoHighCutFc, "High Cut Fc", 394032, 1, 0.0f)                        \
  X(ChoHighCutQc, "High Cut Qc", 394033, 1, 0.0f)                        \
  X(ChoHighCutSw, "High Cut Sw", 394034, 1, 0.0f)                        \
  X(ChoLowCutFc, "Low Cut Fc", 394035, 1, 0.0f)                          \
  X(ChoLowCutSw, "Low Cut Sw", 394036, 1, 0.0f)                          \
  X(ChoDryLevel, "Dry Level", 394037, 1, 0.0f)                           \
  X(ChoWetLevel, "Wet Level", 394038, 1, 0.0f)                           \
  X(ChoIpFc, "Ip Fc", 394039, 1, 0.0f)                                   \
  X(ChoFeedback, "Feedback", 394040, 1, 0.0f)                            \
  X(ChoOnOff, "On/Off", 394041, 1, 0.0f)                                 \
  X(ChoMute, "Mute", 394042, 1, 0.0f)                                    \
  X(ChoTapSw, "Tap Sw", 394043, 1, 0.0f)                                 \
  X(ChoStereoSw, "Stereo Sw", 394044, 1, 0.0f)                           \
  X(ChoDryGain, "Dry Gain", 394045, 1, 0.0f)                             \
  X(ChoWetGain, "Wet Gain", 394046, 1, 0.0f)                             \
  X(FlFlangerCv, "Flanger CV", 396106, 1, 0.0f)                          \
  X(FlFlangerLfoSync, "Flanger LFO Sync", 396107, 1, 0.0f)               \
  X(FlDelayTime, "Delay Time", 396168, 0, 0.0f)                          \
  X(FlLfoCurve, "LFO Curve", 396169, 1, 0.0f)                            \
  X(FlLfoManual, "LFO Manual", 396170, 1, 0.0f)                          \
  X(FlLfoDepth, "LFO Depth", 396171, 1, 0.0f)                            \
  X(FlHighCutC0, "High Cut C0", 396172, 1, 0.0f)                         \
  X(FlHighCutA0, "High Cut A0", 396173, 1, 0.0f)                         \
  X(FlHighCutA1, "High Cut A1", 396174, 1, 0.0f)                         \
  X(FlHighCutB0, "High Cut B0", 396175, 1, 0.0f)                         \
  X(FlHighCutB2, "High Cut B2", 396176, 1, 0.0f)                         \
  X(FlUseIirHighCutFilter, "Use IIR High Cut Filter", 396177, 1, 0.0f)   \
  X(FlHighCutFc, "High Cut Fc", 396178, 1, 0.0f)                         \
  X(FlHighCutQc, "High Cut Qc", 396179, 1, 0.0f)                         \
  X(FlHighCutSw, "High Cut Sw", 396180, 1, 0.0f)                         \
  X(FlLowCutFc, "Low Cut Fc", 396181, 1, 0.0f)                           \
  X(FlLowCutSw, "Low Cut Sw", 396182, 1, 0.0f)                           \
  X(FlDryLevel, "Dry Level", 396183, 1, 0.0f)                            \
  X(FlWetLevel, "Wet Level", 396184, 1, 0.0f)                            \
  X(FlIpFc, "Ip Fc", 396185, 1, 0.0f)                                    \
  X(FlFeedback, "Feedback", 396186, 1, 0.0f)                             \
  X(FlOnOff, "On/Off", 396187, 1, 0.0f)                                  \
  X(FlMute, "Mute", 396188, 1, 0.0f)                                     \
  X(FlLfoStPhase, "LFO St.Phase", 396189, 1, 0.0f)                       \
  X(FlLfoStOfst, "LFO St.Ofst", 396190, 1, 0.0f)                         \
  X(D5DelayTime, "Delay Time", 400337, 0, 0.0f)                          \
  X(D5HighCutC0, "High Cut C0", 400338, 1, 0.0f)                         \
  X(D5HighCutA0, "High Cut A0", 400339, 1, 0.0f)                         \
  X(D5HighCutA1, "High Cut A1", 400340, 1, 0.0f)                         \
  X(D5HighCutB0, "High Cut B0", 400341, 1, 0.0f)                         \
  X(D5HighCutB2, "High Cut B2", 400342, 1, 0.0f)                         \
  X(D5UseIirHighCutFilter, "Use IIR High Cut Filter", 400343, 1, 0.0f)   \
  X(D5HighCutFc, "High Cut Fc", 400344, 1, 0.0f)                         \
  X(D5HighCutQc, "High Cut Qc", 400345, 1, 0.0f)                         \
  X(D5HighCutSw, "High Cut Sw", 400346, 1, 0.0f)                         \
  X(D5DryLevel, "Dry Level", 400347, 1, 0.0f)                            \
  X(D5WetLevel, "Wet Level", 400348, 1, 0.0f)                            \
  X(D5IpFc, "Ip Fc", 400349, 1, 0.0f)                                    \
  X(D5Feedback, "Feedback", 400350, 1, 0.0f)                             \
  X(D5OnOff, "On/Off", 400351, 1, 0.0f)                                  \
  X(D5Mute, "Mute", 400352, 1, 0.0f)                                     \
  X(D5LfDampFc, "LF Damp Fc", 400353, 1, 0.0f)                           \
  X(D5LfDampHp, "LF Damp Hp", 400354, 1, 0.0f)                           \
  X(D5LfDampLp, "LF Damp Lp", 400355, 1, 0.0f)                           \
  X(D5HfDampFc, "HF Damp Fc", 400356, 1, 0.0f)                           \
  X(D5HfDampHp, "HF Damp Hp", 400357, 1, 0.0f)                           \
  X(D5HfDampLp, "HF Damp Lp", 400358, 1, 0.0f)                           \
  X(C5ChorusCv, "Chorus CV", 662515, 1, 0.0f)                            \
  X(C5ChrusLfoSync, "Chrus LFO Sync", 662516, 1, 0.0f)                   \
  X(C5DelayTime, "Delay Time", 662577, 0, 0.0f)                          \
  X(C5LfoCurve, "LFO Curve", 662578, 1, 0.0f)                            \
  X(C5LfoManual, "LFO Manual", 662579, 1, 0.0f)                          \
  X(C5LfoDepth, "LFO Depth", 662580, 1, 0.0f)                            \
  X(C5HighCutC0, "High Cut C0", 662581, 1, 0.0f)                         \
  X(C5HighCutA0, "High Cut A0", 662582, 1, 0.0f)                         \
  X(C5HighCutA1, "High Cut A1", 662583, 1, 0.0f)                         \
  X(C5HighCutB0, "High Cut B0", 662584, 1, 0.0f)                         \
  X(C5HighCutB2, "High Cut B2", 662585, 1, 0.0f)                         \
  X(C5UseIirHighCutFilter, "Use IIR High Cut Filter", 662586, 1, 0.0f)   \
  X(C5HighCutFc, "High Cut Fc", 662587, 1, 0.0f)                         \
  X(C5HighCutQc, "High Cut Qc", 662588, 1, 0.0f)                         \
  X(C5HighCutSw, "High Cut Sw", 662589, 1, 0.0f)                         \
  X(C5LowCutFc, "Low Cut Fc", 662590, 1, 0.0f)                           \
  X(C5LowCutSw, "Low Cut Sw", 662591, 1, 0.0f)                           \
  X(C5DryLevel, "Dry Level", 662592, 1, 0.0f)                            \
  X(C5WetLevel, "Wet Level", 662593, 1, 0.0f)                            \
  X(C5IpFc, "Ip Fc", 662594, 1, 0.0f)                                    \
  X(C5Feedback, "Feedback", 662595, 1, 0.0f)                             \
  X(C5OnOff, "On/Off", 662596, 1, 0.0f)                                  \
  X(C5Mute, "Mute", 662597, 1, 0.0f)                                     \
  X(C5LfoStPhase, "LFO St.Phase", 662598, 1, 0.0f)                       \
  X(C5LfoStOfst, "LFO St.Ofst", 662599, 1, 0.0f)                         \
  X(RevDpmPreDly, "Rev Dpm PreDly", 666722, 0, 0.0f)                     \
  X(RevEcfOn, "Rev Ecf On", 666723, 1, 0.0f)                             \
  X(RevEcfDensity, "Rev Ecf Density", 666724, 1, 0.0f)                   \
  X(RevEcfLevel, "Rev Ecf Level", 666725, 1, 0.0f)                       \
  X(RevEcfDirLev, "Rev Ecf Dir Lev", 666726, 1, 0.0f)                    \
  X(RevEcfGlbLev, "Rev Ecf Glb Lev", 666727, 1, 0.0f)                    \
  X(RevEcfMute, "Rev Ecf Mute", 666728, 1, 0.0f)                         \
  X(RevEcfInAtt, "Rev Ecf In Att ", 666729, 1, 0.03125f)                 \
  X(RevEcfDepth, "Rev Ecf Depth", 666730, 1, 0.0f)                       \
  X(RevEcfRate, "Rev Ecf Rate", 666731, 1, 0x1.5c4ca0p-16f)              \
  X(RevEcfHpfC0, "Rev Ecf HPF C0", 666732, 1, 0.0f)                      \
  X(RevEcfHpfA0, "Rev Ecf HPF A0", 666733, 1, 0.0f)                      \
  X(RevEcfHpfB0, "Rev Ecf HPF B0", 666734, 1, 0.0f)                      \
  X(RevEcfLpfC0, "Rev Ecf LPF C0", 666735, 1, 0.0f)                      \
  X(RevEcfLpfA0, "Rev Ecf LPF A0", 666736, 1, 0.0f)                      \
  X(RevEcfLpfA1, "Rev Ecf LPF A1", 666737, 1, 0.0f)                      \
  X(RevEcfLpfB0, "Rev Ecf LPF B0", 666738, 1, 0.0f)                      \
  X(RevEcfLpfB1, "Rev Ecf LPF B1", 666739, 1, 0.0f)                      \
  X(RevEcfDpf0Fc, "Rev Ecf DPF0 Fc", 666740, 1, 0.0f)                    \
  X(RevEcfDpf0Hp, "Rev Ecf DPF0 Hp", 666741, 1, 0.0f)                    \
  X(RevEcfDpf0Lp, "Rev Ecf DPF0 Lp", 666742, 1, 0.0f)                    \
  X(RevEcfDpf1Fc, "Rev Ecf DPF1 Fc", 666743, 1, 0.0f)                    \
  X(RevEcfDpf1Hp, "Rev Ecf DPF1 Hp", 666744, 1, 0.0f)                    \
  X(RevEcfDpf1Lp, "Rev Ecf DPF1 Lp", 666745, 1, 0.0f)                    \
  X(RevEcfDpf2Fc, "Rev Ecf DPF2 Fc", 666746, 1, 0.0f)                    \
  X(RevEcfDpf2Hp, "Rev Ecf DPF2 Hp", 666747, 1, 0.0f)                    \
  X(RevEcfDpf2Lp, "Rev Ecf DPF2 Lp", 666748, 1, 0.0f)                    \
  X(RevEcfDpf3Fc, "Rev Ecf DPF3 Fc", 666749, 1, 0.0f)                    \
  X(RevEcfDpf3Hp, "Rev Ecf DPF3 Hp", 666750, 1, 0.0f)                    \
  X(RevEcfDpf3Lp, "Rev Ecf DPF3 Lp", 666751, 1, 0.0f)                    \
  X(RevEcfDlyMute, "Rev Ecf DlyMute", 666752, 1, 0.6634521484375f)
// clang-format on
