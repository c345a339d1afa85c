#pragma once
// A batch host for one VST 2.4 plug-in instance: loads the library, answers the plug-in's
// callback (transport, rates, automation) and renders a performance to memory.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/vst2/vst2_abi.h"
#include "tools/vsthost/performance.h"
#include "tools/vsthost/plugin_library.h"

namespace VstHost {

struct HostSettings {
  double sampleRate = 48000.0;
  int32_t blockSize = 512;
};

struct PluginInfo {
  std::string effectName, vendor, product;
  int32_t vendorVersion = 0;
  int32_t vstVersion = 0;
  int32_t category = 0;  // Vst2::PlugCategory
  int32_t uniqueId = 0;
  int32_t numInputs = 0, numOutputs = 0, numParams = 0, numPrograms = 0;
  int32_t flags = 0;
};

// What the plug-in told the host about its parameters, in call order.
struct AutomationRecord {
  enum Kind { kBeginEdit, kAutomate, kEndEdit } kind;
  int32_t index;
  float value;  // kAutomate only
};

// A window size the plug-in's editor asked for (sizeWindow), in pixels.
struct SizeRecord {
  int32_t width, height;
};

struct RenderResult {
  int channels = 0;
  int64_t frames = 0;
  std::vector<float> interleaved;
  double processSeconds = 0.0;  // wall time spent in the plug-in's event and process calls
  double RealTimeFactor(double rate) const {
    return processSeconds > 0.0 ? static_cast<double>(frames) / rate / processSeconds : 0.0;
  }
};

class PluginHost {
 public:
  // The largest number of events handed over in one block; more wait for the next block.
  static constexpr size_t kMaxEventsPerBlock = 1024;

  PluginHost();
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Loads the library and creates the instance (entry "VSTPluginMain", else "main").
  bool Load(const std::string& path, std::string& error);
  // Creates the instance from an entry linked into this program.
  bool LoadEntry(Vst2::EntryProc entry, std::string& error);
  // Opens the instance and prepares it for processing at these settings.
  bool Start(const HostSettings& settings, std::string& error);
  // Renders frames [0, frames) of the performance; the instance must be started.
  bool Render(const Performance& performance, int64_t frames, RenderResult& out,
              std::string& error);
  // One block as an audio thread plays it, without allocating: the transport at `tempo` and
  // `ppq`, the events (may be null), then the process call into `outputs` (one pointer per
  // output). The instance must be started.
  void ProcessBlock(float** outputs, int32_t frames, const Vst2::Events* events, double tempo,
                    double ppq);
  bool SaveChunk(std::vector<uint8_t>& out, std::string& error);
  bool RestoreChunk(const std::vector<uint8_t>& chunk, std::string& error);
  // Suspends and closes the instance and releases the library.
  void Unload();

  PluginInfo Info();
  std::vector<AutomationRecord> Automation() const;
  // How often the plug-in told the host that its values changed without a gesture.
  int32_t DisplayUpdates() const;
  std::vector<SizeRecord> SizeRequests() const;
  // Answers the editor's sizeWindow calls (UI thread); without one the host says it cannot
  // resize and refuses them. True from the handler: the window has the new size.
  void SetSizeWindowHandler(std::function<bool(int32_t width, int32_t height)> handler);
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);
  Vst2::Effect* Effect() const { return m_effect; }
  const PluginLibrary& Library() const { return m_library; }

 private:
  static intptr_t Callback(Vst2::Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                           void* ptr, float opt);
  intptr_t OnCallback(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  void FillTime(int64_t frame, const TempoMap& tempo, bool first);
  void FillTime(double samplePosition, double tempo, double ppq, bool first);
  bool Adopt(Vst2::Effect* effect, const std::string& what, std::string& error);
  void Stop();

  PluginLibrary m_library;
  Vst2::Effect* m_effect = nullptr;
  HostSettings m_settings;
  bool m_started = false;
  Vst2::TimeInfo m_time{};
  Vst2::EventList<kMaxEventsPerBlock> m_eventList{};
  std::vector<Vst2::MidiEvent> m_midiEvents;
  mutable std::mutex m_automationMutex;
  std::vector<AutomationRecord> m_automation;
  int32_t m_displayUpdates = 0;
  std::vector<SizeRecord> m_sizeRequests;
  std::function<bool(int32_t, int32_t)> m_sizeWindow;
};

}  // namespace VstHost
