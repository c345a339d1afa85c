// An edit made inside the instance (the editor's, through the model) reaches the engine through
// the core alone, as the value's number, and the host hears of it once through the notifier:
// no format adapter is linked here, and nothing the notifier is told comes back into the core.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "instance/conductor.h"
#include "instance/host_notifier.h"
#include "instance/tests/recording_engine.h"
#include "qel/model/buffer_object.h"
#include "qel/model/monitor_out.h"
#include "qel/model/struct.h"
#include "qel/model/system.h"
#include "qel/model/system_object.h"
#include "qel/model/tests/model_fixture.h"
#include "qel/model/value.h"
#include "services/buffer_accessor.h"
#include "testing/memory_profile.h"
#include "toolkit/text_out.h"

namespace {

const char* const kScript = VELTRA_DATA_DIR "/Script/Script.xml";
const char* const kCutoff = "fm.PATCH.FLT.VCF CUTOFF";  // host parameter 21, 0..255
const char* const kMode = "vm.vs.mode";  // a row the host cannot automate

// Writes down each report as "begin 21", "value 21 200", "end 21" or "display", the value as
// the number it stands for in 0..255, and checks that no report arrives inside another.
class CRecordingNotifier : public IHostNotifier {
 public:
  void BeginEdit(int32_t index) override { Add("begin " + std::to_string(index)); }
  void ValueChanged(int32_t index, float value) override {
    Add("value " + std::to_string(index) + " " + std::to_string(std::lround(value * 255.0f)));
  }
  void EndEdit(int32_t index) override { Add("end " + std::to_string(index)); }
  void UpdateDisplay() override { Add("display"); }

  std::vector<std::string> reports;

 private:
  void Add(const std::string& report) { reports.push_back(report); }
};

struct Edit {
  const char* name;
  int32_t number;
  bool final;
};

}  // namespace

class EditPathTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetMonitorTextOut(&s_monitor);
    CQelSystem::GetInstance().SetResourceManager(&s_resources);
    CQelSystem::GetInstance().ClearDefinitions();
    CQelBufferObject::SetProfile(&s_profile);
    if (!CQelSystem::GetInstance().ReadScriptFile(kScript) ||
        !(s_object = CQelSystem::GetInstance().CreateObject())) {
      s_failure = "the script does not build: " + std::string(s_monitor);
      return;
    }
    // As the module does for every instance.
    CBufferAccessorA* accessor = CBufferAccessorA::Create();
    accessor->Bind(s_object->bufferObject);
    s_object->bufferObject->SetBufferAccessor(accessor);
  }
  static void TearDownTestSuite() {
    if (s_object) CQelSystem::GetInstance().DestroyObject(s_object);
    s_object = nullptr;
    CQelBufferObject::SetProfile(nullptr);
    CQelSystem::GetInstance().ClearDefinitions();
    CQelSystem::GetInstance().SetResourceManager(nullptr);
    SetMonitorTextOut(nullptr);
  }
  void SetUp() override {
    ASSERT_EQ(s_failure, "");
    for (CQelRootStruct* root : Model()->GetRootStructs()) root->ResetToDefaults();
    ASSERT_TRUE(m_conductor.Attach(s_object));
    ASSERT_TRUE(m_conductor.SetHostSampleRate(48000));
    Process();  // the engine takes the whole state first
    m_log.calls.clear();
  }
  void TearDown() override { m_conductor.Detach(s_object); }

  static CQelBufferObject* Model() { return s_object->bufferObject; }
  static CQelValue* Value(const std::string& name) {
    CQelValue* value = nullptr;
    return Model()->FindValue(name, value) ? value : nullptr;
  }
  // A panel edit of a value, as a control writes it.
  static void EditValue(const Edit& edit) {
    Model()->SetValueNumber(Value(edit.name), edit.number, edit.final);
    Model()->UpdateViews();
    Model()->FlushChanges();
  }
  void Process() {
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};
    m_conductor.ProcessBlock(outputs, 2, 64, TransportInfo{});
  }
  // The numbers the engine was given for the parameter of `name`.
  std::vector<int32_t> EngineNumbers(const std::string& name) const {
    const CCcAssignTable& table = m_conductor.GetTable();
    const int32_t code = table.GetCode(table.FindByValue(Value(name)));
    std::vector<int32_t> numbers;
    for (const EngineCall& call : m_log.Only({"SetParameter"}))
      if (call.a == code) numbers.push_back(call.b);
    return numbers;
  }

  static inline GT::CTextOutString s_monitor;
  static inline CTestResources s_resources;
  static inline CMemoryProfile s_profile;
  static inline CQelSystemObject* s_object = nullptr;
  static inline std::string s_failure;

  EngineLog m_log;
  CRecordingNotifier m_notifier;
  AConductor m_conductor{RecordingFactory(m_log), &m_notifier};
};

TEST_F(EditPathTest, AnEditReachesTheEngineAsItsNumberAndTheHostHearsOfItOnce) {
  struct Case {
    const char* what;
    std::vector<Edit> edits;
    std::vector<std::string> reports;
    std::vector<int32_t> engine;
  };
  const Case cases[] = {
      {"one final step", {{kCutoff, 200, true}}, {"begin 21", "value 21 200", "end 21"}, {200}},
      {"a drag: one gesture, every step to the engine",
       {{kCutoff, 10, false}, {kCutoff, 20, false}, {kCutoff, 30, true}},
       {"begin 21", "value 21 10", "value 21 20", "value 21 30", "end 21"},
       {10, 20, 30}},
      {"a value the host cannot automate: the engine alone", {{kMode, 1, true}}, {}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (CQelRootStruct* root : Model()->GetRootStructs()) root->ResetToDefaults();
    Process();
    m_log.calls.clear();
    m_notifier.reports.clear();
    for (const Edit& edit : c.edits) {
      EditValue(edit);
      Process();
    }
    // A UI step takes any host change into the model: none came back.
    m_conductor.OnTimer(GT::CTimerInfo());
    Process();
    EXPECT_EQ(m_notifier.reports, c.reports);
    EXPECT_EQ(EngineNumbers(c.edits.front().name), c.engine);
    EXPECT_EQ(Value(c.edits.front().name)->GetNumber(), c.edits.back().number);
    EXPECT_FALSE(m_conductor.IsGestureOpen(21));
  }
}

TEST_F(EditPathTest, TheHostsChangeDuringAnOpenGestureLeavesTheEditorsValue) {
  EditValue({kCutoff, 40, false});
  ASSERT_TRUE(m_conductor.IsGestureOpen(21));
  m_conductor.SetHostParameter(21, 0.0f);  // what a host echoes while the knob is held
  m_conductor.OnTimer(GT::CTimerInfo());
  EXPECT_EQ(Value(kCutoff)->GetNumber(), 40);
  EditValue({kCutoff, 41, true});
  EXPECT_FALSE(m_conductor.IsGestureOpen(21));
  // Once the gesture is over the host's changes count again.
  m_conductor.SetHostParameter(21, 0.0f);
  m_conductor.OnTimer(GT::CTimerInfo());
  EXPECT_EQ(Value(kCutoff)->GetNumber(), 0);
  EXPECT_EQ(m_notifier.reports,
            (std::vector<std::string>{"begin 21", "value 21 40", "value 21 41", "end 21"}));
}
