#include "midi/ipc/relay_main.h"

#include <cstdio>
#include <string>

#include "midi/ipc/ipc_broker.h"

int RunRelay(int argc, char** argv, IIpcDeviceFactory& factory) {
  // The base name alone is taken from outside; it only names the channels.
  if (argc != 2 || std::string(argv[0]) != "A" || !IpcMidi::IsValidBaseName(argv[1])) return 2;
  CIpcMidiBroker broker(factory);
  const bool ran = broker.Run(argv[1]);
  // Nothing else would tell of them: the plug-in's side cannot see the relay's input.
  if (const uint32_t lost = broker.GetLostCount())
    std::fprintf(stderr, "PortRelay: %u received messages were lost\n",
                 static_cast<unsigned>(lost));
  return ran ? 0 : 1;
}
