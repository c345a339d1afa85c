#pragma once
// Instances whose ports the MIDI manager builds from a script, on a fake device factory.
#include <string>

#include "midi/midi_manager.h"
#include "midi/tests/fake_devices.h"
#include "midi_fixture.h"

// kMidiScript's tree with two input and two output ports; the first of each is bound to "fm"
// and "ms", and the input passes what it takes on to the second output.
inline std::string MidiLinkScript(const std::string& ports = "") {
  const std::string defaultPorts = R"(
  <midiIn><name>in</name><modelID>00 6A</modelID><rootStructRef>fm</rootStructRef>
    <midiStructRef>ms</midiStructRef><midiOutRef>thru</midiOutRef></midiIn>
  <midiIn><name>in2</name><modelID>00 6A</modelID></midiIn>
  <midiOut><name>out</name><modelID>00 6A</modelID><rootStructRef>fm</rootStructRef>
    <midiStructRef>ms</midiStructRef></midiOut>
  <midiOut><name>thru</name></midiOut>
)";
  std::string script = kMidiScript;
  script.insert(script.rfind("</script>"), ports.empty() ? defaultPorts : ports);
  return script;
}

class MidiLinkTest : public MidiTest {
 protected:
  void SetUp() override {
    ML::SetDeviceFactory(&m_factory);
    CQelMidiManager::GetInstance().Install();
    MidiTest::SetUp();
  }
  void TearDown() override {
    MidiTest::TearDown();
    CQelMidiManager::GetInstance().Uninstall();
    ML::SetDeviceFactory(nullptr);
  }
  static CQelMidiObject& Ports(CQelSystemObject* o) { return *QelGetMidiObject(o); }
  static CQelMidiInDeviceSet& Inputs() { return CQelMidiInDeviceSet::GetInstance(); }
  static CQelMidiOutDeviceSet& Outputs() { return CQelMidiOutDeviceSet::GetInstance(); }

  CFakeFactory m_factory;
};
