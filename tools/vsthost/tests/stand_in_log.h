#pragma once
// What the stand-in plug-in saw of its host, read by the tests through its exported
// StandInGetLog.
#include <cstdint>

struct StandInBlock {
  int32_t frames;
  double samplePos;
  double ppqPos;
  double tempo;
  int32_t timeFlags;
  int32_t processLevel;
};

struct StandInLog {
  int32_t hostVersion;
  int32_t hostRate;  // asked at open
  int32_t hostBlockSize;
  int32_t resumed;  // 1 between resume and suspend
  int32_t blockCount;
  StandInBlock blocks[64];  // the first 64 blocks
  int32_t eventCount;  // MIDI events received
  int32_t opens, closes;
};

using StandInGetLogProc = const StandInLog* (*)();

// What the stand-in editor saw: its opens and closes, idle calls, the last press, release and
// wheel turn in its own window's coordinates, and the host's answer to its last resize.
struct StandInEditorLog {
  int32_t editorOpens, editorCloses, idles;
  int32_t presses, pressX, pressY;
  int32_t releases, releaseX, releaseY;
  int32_t wheelDelta, wheelX, wheelY;
  int32_t sizeAnswer;
};

using StandInGetEditorLogProc = const StandInEditorLog* (*)();
