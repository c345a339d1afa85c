// PortRelay: serves the system's MIDI devices to the plug-in that started it.
#include "midi/ipc/relay_main.h"
#include "midi/ipc/relay_system_factory.h"

int main(int argc, char** argv) { return RunRelay(argc, argv, GetRelayDeviceFactory()); }
