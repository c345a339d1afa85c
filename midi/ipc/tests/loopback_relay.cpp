// The relay program with loopback devices, for the link's end-to-end test.
#include "midi/ipc/relay_main.h"
#include "midi/ipc/tests/loopback_devices.h"

int main(int argc, char** argv) {
  CLoopbackFactory factory;
  return RunRelay(argc, argv, factory);
}
