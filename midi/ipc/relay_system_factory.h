#pragma once
// The device factory the relay program serves the plug-in with.
#include "midi/ipc/ipc_devices.h"

IIpcDeviceFactory& GetRelayDeviceFactory();
