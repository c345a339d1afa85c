/*
 * Holds the one installed MIDI setup access in a file-local pointer, null until set.
 */
#include "qel/view/midi_setup_access.h"

namespace {

IQelMidiSetupAccess* g_access = nullptr;

}  // namespace

IQelMidiSetupAccess* QelGetMidiSetupAccess() { return g_access; }

void QelSetMidiSetupAccess(IQelMidiSetupAccess* access) { g_access = access; }
