#pragma once
// The plug-in object behind one host instance: it stands behind the VST 2.4 effect record,
// answers every dispatcher call and turns host calls into conductor operations. The conductor
// tells the host of its edits through the VST 2.4 notifier; the plug-in object asks the
// conductor, not the parameter table, about parameters.
#include <cstdint>
#include <memory>

#include "instance/plugin_instance.h"
#include "plugin/vst2/vst2_abi.h"
#include "plugin/vst2/vst2_conductor.h"
#include "plugin/vst2/vst2_view.h"

class CVst2Processor final : public IVst2EditorHost {
 public:
  static constexpr int32_t kUniqueId = Vst2::FourCharCode("Tq4e");
  static constexpr int32_t kVendorVersion = 1090;
  static constexpr int32_t kInputs = 0;
  static constexpr int32_t kOutputs = 2;
  // What the host's transport is asked for: playing, cycle, recording, position and tempo.
  static constexpr int32_t kTimeRequest = 0x60E;
  // The vendor-specific call by which hosts offer wheel turns to the editor.
  static constexpr int32_t kWheelVendor = Vst2::FourCharCode("stCA");
  static constexpr int32_t kWheelMessage = Vst2::FourCharCode("Whee");

  // The library's entry: null when the host answers no interface version or the instance
  // cannot be made; otherwise the new instance's effect record.
  static Vst2::Effect* PluginMain(Vst2::HostCallback host);
  // A new instance; null when allocation fails. The engine comes from `factory` (the
  // product's engine when none is given).
  static CVst2Processor* CreateEffectInstance(Vst2::HostCallback host,
                                              AConductor::EngineFactory factory = nullptr);

  // The application module that instances start and make their application instances with.
  // Without one an instance runs its engine alone.
  static void SetModule(IApplicationModule* module);
  // Live instances counted as users of the running module.
  static int32_t InstanceCount();

  CVst2Processor(Vst2::HostCallback host, AConductor::EngineFactory factory);
  ~CVst2Processor();
  CVst2Processor(const CVst2Processor&) = delete;
  CVst2Processor& operator=(const CVst2Processor&) = delete;

  // A call to the host; 0 without a host.
  intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f) override;
  // The module's editor stage (the tip bar), run each time the editor opens; true without a
  // module.
  bool StartEditorServices() override;

  Vst2::Effect* GetEffect() { return &m_effect; }
  // The editor, from a successful open to close; null in builds without one.
  CVst2View* GetEditor() const { return m_editor.get(); }
  CQelSystemObject* Instance() const override { return m_core.Instance(); }
  AConductor& GetConductor() { return m_core.GetConductor(); }
  float SampleRate() const { return m_sampleRate; }
  int32_t BlockSize() const { return m_blockSize; }

 private:
  static CVst2Processor* From(Vst2::Effect* e);
  static intptr_t DispatcherProc(Vst2::Effect* e, int32_t opcode, int32_t index, intptr_t value,
                                 void* ptr, float opt);
  static void ProcessReplacingProc(Vst2::Effect* e, float** inputs, float** outputs,
                                   int32_t frames);
  static void ProcessAccumulatingProc(Vst2::Effect* e, float** inputs, float** outputs,
                                      int32_t frames);
  static void ProcessDoubleProc(Vst2::Effect* e, double** inputs, double** outputs, int32_t frames);
  static void SetParameterProc(Vst2::Effect* e, int32_t index, float value);
  static float GetParameterProc(Vst2::Effect* e, int32_t index);

  intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  void Open();
  void Close();
  void Suspend();
  void Resume();
  void SetSampleRate(float rate);
  intptr_t ProcessEvents(const Vst2::Events* events);
  void ProcessReplacing(float** outputs, int32_t frames);
  void SetParameter(int32_t index, float value);
  float GetParameter(int32_t index);
  void GetParameterName(int32_t index, void* text);
  void GetParameterDisplay(int32_t index, void* text);
  void GetParameterLabel(int32_t index, void* text);
  intptr_t GetChunk(void** data);
  intptr_t SetChunk(const void* data, intptr_t size);
  bool GetOutputProperties(int32_t index, Vst2::PinProperties* properties);
  TransportInfo ReadTransport();

  Vst2::Effect m_effect{};
  Vst2::HostCallback m_hostCallback;
  float m_sampleRate = 44100.0f;
  int32_t m_blockSize = 1024;
  int32_t m_currentProgram = 0;
  CVst2Conductor m_notifier;
  CPluginInstance m_core;
  std::unique_ptr<CVst2View> m_editor;
};
