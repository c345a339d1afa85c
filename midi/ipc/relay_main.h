#pragma once
// The relay program's entry: the command line "A " and a base name (argv: "A", name).
#include "midi/ipc/ipc_devices.h"

int RunRelay(int argc, char** argv, IIpcDeviceFactory& factory);
