#pragma once
// Plug-in objects of the product, in this process, with the application module reading the
// installed script: what a host sees of them (automation, texts, chunks) and what their model
// and engine do. The UI-thread step is driven by calling the timer's tick.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/application_module_b.h"
#include "instance/tests/recording_engine.h"
#include "services/ui_thread_timer.h"
#include "plugin/vst2/vst2_processor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"

namespace bridge_test {

struct Automation {
  enum Kind { Begin, Automate, End } kind;
  int32_t index;
  float value;
  bool operator==(const Automation&) const = default;
};

// What the host was told, per plug-in object. The host may be called from several threads.
struct HostLog {
  std::mutex mutex;
  std::map<const Vst2::Effect*, std::vector<Automation>> automation;
  std::map<const Vst2::Effect*, int> displayUpdates;

  std::vector<Automation> Take(const Vst2::Effect* effect) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Automation> out = std::move(automation[effect]);
    automation[effect].clear();
    return out;
  }
  int TakeDisplayUpdates(const Vst2::Effect* effect) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(displayUpdates[effect], 0);
  }
};

inline HostLog& GetHostLog() {
  static HostLog log;
  return log;
}

inline intptr_t HostCallback(Vst2::Effect* effect, int32_t opcode, int32_t index, intptr_t, void*,
                             float opt) {
  using namespace Vst2::HostOp;
  switch (opcode) {
    case kVersion: return Vst2::kInterfaceVersion;
    case kAutomate:
    case kBeginEdit:
    case kEndEdit: {
      HostLog& log = GetHostLog();
      std::lock_guard<std::mutex> lock(log.mutex);
      const Automation::Kind kind = opcode == kAutomate    ? Automation::Automate
                                    : opcode == kBeginEdit ? Automation::Begin
                                                           : Automation::End;
      log.automation[effect].push_back({kind, index, kind == Automation::Automate ? opt : 0.0f});
      return opcode == kAutomate ? 0 : 1;
    }
    case kUpdateDisplay: {
      HostLog& log = GetHostLog();
      std::lock_guard<std::mutex> lock(log.mutex);
      ++log.displayUpdates[effect];
      return 1;
    }
    default: return 0;
  }
}

// The product's module with every call counted.
struct CountingModule : IApplicationModule {
  int initialized = 0, started = 0, stopped = 0, shutdowns = 0, created = 0, released = 0;
  bool Initialize() override { return ++initialized, CModuleB::GetInstance().Initialize(); }
  bool Start(int kind) override {
    if (kind == 0) ++started;
    return CModuleB::GetInstance().Start(kind);
  }
  void Stop(int kind) override {
    if (kind == 0) ++stopped;
    CModuleB::GetInstance().Stop(kind);
  }
  void Shutdown() override {
    ++shutdowns;
    CModuleB::GetInstance().Shutdown();
  }
  CQelSystemObject* CreateInstance() override {
    CQelSystemObject* instance = CModuleB::GetInstance().CreateInstance();
    if (instance) ++created;
    return instance;
  }
  void ReleaseInstance(CQelSystemObject* instance) override {
    ++released;
    CModuleB::GetInstance().ReleaseInstance(instance);
  }
};

// One plug-in object as a host holds it.
// One host MIDI event at a sample offset.
inline Vst2::MidiEvent MakeMidiEvent(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) {
  Vst2::MidiEvent event{};
  event.type = Vst2::EventType::kMidi;
  event.byteSize = sizeof event;
  event.deltaFrames = offset;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = static_cast<char>(data2);
  return event;
}

// A host event list of any length, laid out as the interface has it: the count, the reserved
// field, then one pointer per event.
class HostEventList {
 public:
  void Add(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) {
    m_events.push_back(MakeMidiEvent(status, data1, data2, offset));
  }
  Vst2::Events* Build() {
    m_words.assign(2 + m_events.size(), 0);
    m_words[0] = static_cast<intptr_t>(m_events.size());  // numEvents, then padding
    for (size_t i = 0; i < m_events.size(); ++i)
      m_words[2 + i] = reinterpret_cast<intptr_t>(&m_events[i]);
    return reinterpret_cast<Vst2::Events*>(m_words.data());
  }

 private:
  std::vector<Vst2::MidiEvent> m_events;
  std::vector<intptr_t> m_words;
};

class Plugin {
 public:
  explicit Plugin(EngineLog* log = nullptr, bool open = true)
      : Plugin(log ? RecordingFactory(*log) : AConductor::EngineFactory(), open) {}
  // With the engine `factory` makes (the product's when it is empty).
  Plugin(AConductor::EngineFactory factory, bool open) {
    m_processor = CVst2Processor::CreateEffectInstance(&HostCallback, std::move(factory));
    m_effect = m_processor->GetEffect();
    // Records of an earlier object at the same address.
    GetHostLog().Take(m_effect);
    GetHostLog().TakeDisplayUpdates(m_effect);
    if (open) Open();
  }
  ~Plugin() { Close(); }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  void Open() {
    Dispatch(Vst2::EffectOp::kOpen);
    Dispatch(Vst2::EffectOp::kSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(Vst2::EffectOp::kSetBlockSize, 0, 256);
    Dispatch(Vst2::EffectOp::kMainsChanged, 0, 1);
  }
  // The host's close also destroys the object.
  void Close() {
    if (!m_effect) return;
    Dispatch(Vst2::EffectOp::kClose);
    m_effect = nullptr;
    m_processor = nullptr;
  }

  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f) {
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
  }
  std::string Text(int32_t opcode, int32_t index) {
    char text[64];
    std::memset(text, 'x', sizeof text);
    Dispatch(opcode, index, 0, text);
    return std::string(text, strnlen(text, sizeof text));
  }
  std::string Name(int32_t index) { return Text(Vst2::EffectOp::kGetParamName, index); }
  std::string Display(int32_t index) { return Text(Vst2::EffectOp::kGetParamDisplay, index); }
  void SetParameter(int32_t index, float value) { m_effect->setParameter(m_effect, index, value); }
  float GetParameter(int32_t index) { return m_effect->getParameter(m_effect, index); }
  std::vector<uint8_t> GetChunk() {
    void* data = nullptr;
    const intptr_t size = Dispatch(Vst2::EffectOp::kGetChunk, 0, 0, &data);
    if (size <= 0 || !data) return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
  }
  void SetChunk(std::vector<uint8_t> bytes) {
    Dispatch(Vst2::EffectOp::kSetChunk, 0, static_cast<intptr_t>(bytes.size()),
             bytes.empty() ? nullptr : bytes.data());
  }
  void Midi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset = 0) {
    Vst2::MidiEvent event = MakeMidiEvent(status, data1, data2, offset);
    Vst2::EventList<1> list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<Vst2::Event*>(&event);
    Dispatch(Vst2::EffectOp::kProcessEvents, 0, 0, list.AsEvents());
  }
  std::vector<float> Process(int32_t frames) {
    std::vector<float> left(frames, 7.0f), right(frames, 7.0f);
    float* outputs[2] = {left.data(), right.data()};
    m_effect->processReplacing(m_effect, nullptr, outputs, frames);
    left.insert(left.end(), right.begin(), right.end());
    return left;
  }
  std::vector<Automation> TakeAutomation() { return GetHostLog().Take(m_effect); }
  int TakeDisplayUpdates() { return GetHostLog().TakeDisplayUpdates(m_effect); }

  AConductor& Conductor() { return m_processor->GetConductor(); }
  CCcAssignTable& Table() { return Conductor().GetTable(); }
  CQelBufferObject* Model() {
    return m_processor->Instance() ? m_processor->Instance()->bufferObject : nullptr;
  }
  CQelValue* Value(const std::string& name) {
    CQelValue* value = nullptr;
    return Model() && Model()->FindValue(name, value) ? value : nullptr;
  }
  int32_t Number(const std::string& name) { return Value(name)->GetNumber(); }
  // A panel edit of a value.
  void Edit(const std::string& name, int32_t number, bool final = true) {
    Model()->SetValueNumber(Value(name), number, final);
    Model()->UpdateViews();
    Model()->FlushChanges();
  }

  CVst2Processor* m_processor = nullptr;
  Vst2::Effect* m_effect = nullptr;
};

inline void Tick() { CUiThreadTimer::GetInstance().OnTimer(GT::CTimerInfo()); }

// Starts the product's module over the installed script, with start failures collected.
class ModuleTest : public ::testing::Test {
 public:
  static void UseModule(CountingModule* module, std::vector<std::string>* messages) {
    CModuleB& product = CModuleB::GetInstance();
    product.SetFolders(VELTRA_PLUGIN_DIR, VELTRA_TEST_TMP_DIR "/bridge-data",
                       VELTRA_TEST_TMP_DIR "/bridge-data");
    product.SetMessageSink([messages](const std::string& text) { messages->push_back(text); });
    CVst2Processor::SetModule(module);
  }
  static void LeaveModule() {
    CVst2Processor::SetModule(nullptr);
    CModuleB::GetInstance().SetMessageSink(nullptr);
    CModuleB::GetInstance().SetFolders("", "", "");
  }

 protected:
  void SetUp() override { UseModule(&m_counting, &m_messages); }
  void TearDown() override {
    m_plugins.clear();
    EXPECT_EQ(CVst2Processor::InstanceCount(), 0);
    LeaveModule();
  }
  // With a recording engine: the product's engine is not what these tests look at.
  Plugin& Make() {
    m_plugins.push_back(std::make_unique<Plugin>(&m_log));
    return *m_plugins.back();
  }

  CountingModule m_counting;
  EngineLog m_log;  // outlives the plug-ins that record into it
  std::vector<std::string> m_messages;
  std::vector<std::unique_ptr<Plugin>> m_plugins;
};

// One plug-in object that is never opened keeps the module running for the whole suite, so
// that the script is read once.
class BridgeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ModuleTest::UseModule(&s_suiteModule, &s_suiteMessages);
    s_keeper = new Plugin(nullptr, false);
  }
  static void TearDownTestSuite() {
    delete s_keeper;
    s_keeper = nullptr;
    ModuleTest::LeaveModule();
  }
  void SetUp() override { ASSERT_TRUE(s_suiteMessages.empty()) << s_suiteMessages.front(); }
  void TearDown() override { m_plugins.clear(); }
  Plugin& Make() {
    m_plugins.push_back(std::make_unique<Plugin>(&m_log));
    return *m_plugins.back();
  }

  static inline CountingModule s_suiteModule;
  static inline std::vector<std::string> s_suiteMessages;
  static inline Plugin* s_keeper = nullptr;
  EngineLog m_log;
  std::vector<std::unique_ptr<Plugin>> m_plugins;
};

}  // namespace bridge_test
