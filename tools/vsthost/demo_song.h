#pragma once
// The demo phrase that ships as data/demo/demo.mid: eight bars of chords, bass and melody.
#include <cstdint>
#include <vector>

namespace VstHost {

// The complete standard MIDI file (format 1, three tracks, 480 ticks a quarter, 100 bpm).
std::vector<uint8_t> BuildDemoSong();

}  // namespace VstHost
