#pragma once
// Instances built from a small script with the MIDI link's own MIDI struct, the monitor output
// captured and every test starting with no definitions.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "midi/message_handler.h"
#include "midi/midi_struct.h"
#include "qel/model/buffer_handler.h"
#include "qel/model/buffer_manager.h"
#include "qel/model/buffer_object.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system.h"

// A leaf "fm.a" of 16 bytes at 01 00 00 00 and a leaf "fm.b" of 4 bytes at 01 00 01 00, and the
// incoming MIDI state "ms".
inline const char kMidiScript[] = R"(<script>
  <structType>
    <type>block</type><name>$name</name><address>$at</address><size>$size</size>
    <value><type>int1x7</type><name>v0</name><address>00</address><default>1</default></value>
    <value><type>int2x7</type><name>w</name><address>02</address><range>0,16383</range><default>2</default></value>
  </structType>
  <structType>
    <type>root</type><name>fm</name><address>01 00 00 00</address>
    <struct><type>block</type><name>a</name><at>00 00</at><size>10</size></struct>
    <struct><type>block</type><name>b</name><at>01 00</at><size>04</size></struct>
  </structType>
  <struct><type>root</type></struct>
  <midiStruct><name>ms</name><address>7E 00 00 00</address></midiStruct>
</script>)";

// Records what the buffer handlers are told of received data.
class CReceiveRecorder : public IQelBufferHandler {
 public:
  bool OnReceived(const std::vector<CQelBuffer*>& values) override {
    std::string line;
    for (const CQelBuffer* v : values) line += (line.empty() ? "" : " ") + v->GetName();
    m_reports.push_back(line);
    return false;
  }
  std::vector<std::string> m_reports;
};

// Sees every message as bytes.
class CByteSink : public ML::IMessageHandler {
 public:
  bool HandleBytes(const ML::Bytes& bytes) override {
    m_received.push_back(bytes);
    return true;
  }
  std::vector<ML::Bytes> m_received;
};

class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMonitorTextOut(&m_monitor);
    CQelSystem::GetInstance().ClearDefinitions();
    CQelMidiStruct::InstallFactory();
  }
  void TearDown() override {
    for (CQelSystemObject* o : m_objects) CQelSystem::GetInstance().DestroyObject(o);
    m_objects.clear();
    CQelSystem::GetInstance().ClearDefinitions();
    CQelBufferManager::GetInstance().m_midiStructFactory = nullptr;
    SetMonitorTextOut(nullptr);
  }
  bool ReadScriptText(const std::string& text) {
    std::istringstream in(text);
    return CQelSystem::GetInstance().ReadScript(in);
  }
  CQelSystemObject* Open() {
    CQelSystemObject* o = CQelSystem::GetInstance().CreateObject();
    if (o) m_objects.push_back(o);
    return o;
  }
  static CQelMidiStruct* MidiStruct(CQelSystemObject* o, size_t index = 0) {
    auto& list = o->bufferObject->GetMidiStructs();
    return index < list.size() ? dynamic_cast<CQelMidiStruct*>(list[index]) : nullptr;
  }
  static CQelValue* Value(CQelSystemObject* o, const std::string& name) {
    CQelValue* v = nullptr;
    o->bufferObject->FindValue(name, v);
    return v;
  }

  GT::CTextOutString m_monitor;
  std::vector<CQelSystemObject*> m_objects;
};
