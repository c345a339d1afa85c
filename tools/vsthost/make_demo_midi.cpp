// Writes the demo phrase as a standard MIDI file: make_demo_midi OUT.mid
#include <cstdio>
#include <fstream>

#include "tools/vsthost/demo_song.h"

// Exit status 2 marks a usage error and 1 a failed write, so scripts can tell the two apart.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_demo_midi OUT.mid\n", stderr);
    return 2;
  }
  const std::vector<uint8_t> bytes = VstHost::BuildDemoSong();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a failed flush or an unopenable path shows up in the
  // stream state tested next.
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_demo_midi: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
