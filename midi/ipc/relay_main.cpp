#include "midi/ipc/relay_main.h"

#include <string>

#include "midi/ipc/ipc_broker.h"

int RunRelay(int argc, char** argv, IIpcDeviceFactory& factory) {
  // The base name alone is taken from outside; it only names the channels.
  if (argc != 2 || std::string(argv[0]) != "A" || !IpcMidi::IsValidBaseName(argv[1])) return 2;
  CIpcMidiBroker broker(factory);
  return broker.Run(argv[1]) ? 0 : 1;
}
