#pragma once
// One plug-in instance's life, whatever format its host speaks: it counts itself as a user of
// the process-wide application module (the first instance starts it, the last stops it), makes
// its application instance at open and gives it back at close, and keeps the state chunks: a
// state the host sets before open waits for open, and each host thread's last saved chunk stays
// valid until that thread saves again. A format adapter owns one and translates its host's
// calls into these.
//
// Threads: creation, open, close and the module run on the host's UI thread; the chunks may be
// saved and restored from any thread but the audio thread.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "instance/application_module.h"
#include "instance/conductor.h"

class CPluginInstance {
 public:
  // The largest state chunk taken: far above any this plug-in writes (some kilobytes), so that
  // states of later versions still load, while a damaged or hostile size is refused at once.
  static constexpr size_t kMaxChunkBytes = size_t{16} << 20;

  // The application module that instances start and make their application instances with.
  // Without one an instance runs its engine alone.
  static void SetModule(IApplicationModule* module);
  // Live instances counted as users of the running module.
  static int32_t InstanceCount();

  // Starts the module for the first instance. The engine comes from `factory` (the product's
  // engine when none is given); `notifier` hears of the instance's edits and outlives it.
  CPluginInstance(AConductor::EngineFactory factory, IHostNotifier* notifier);
  // An instance the host never closed still gives its application instance back.
  ~CPluginInstance();
  CPluginInstance(const CPluginInstance&) = delete;
  CPluginInstance& operator=(const CPluginInstance&) = delete;

  // Makes the application instance and attaches the conductor to it, then restores a state the
  // host set before. Without a module the engine plays alone; a module that did not start
  // leaves the instance closed, without engine or parameters. A second open does nothing.
  void Open();
  void Close();
  // The module's editor stage (the tip bar), run each time an editor opens; true without a
  // module.
  bool StartEditorServices();

  // The instance's state for this thread: valid until this thread's next save. False when there
  // is no state to give.
  bool SaveChunk(const uint8_t*& data, size_t& size);
  // Takes a state: restored at once when open, and then the host is told once that every value
  // may have changed (a restore is no gesture); kept for open when not open yet. False when it
  // is refused (empty, too large, no record of ours, or opened without a model) and then
  // nothing changed.
  bool RestoreChunk(const uint8_t* data, size_t size);

  // The application instance from a successful open to close.
  CQelSystemObject* Instance() const { return m_instance; }
  AConductor& GetConductor() { return m_conductor; }

 private:
  void StartModule();
  void StopModule();

  IHostNotifier* const m_notifier;
  CQelSystemObject* m_instance = nullptr;
  AConductor m_conductor;
  // The chunk each host thread was last given: its pointer stays valid until that thread's
  // next save, whatever other threads save or restore meanwhile.
  std::mutex m_chunkMutex;
  std::map<std::thread::id, std::vector<uint8_t>> m_chunks;
  // A state the host set before open, applied when the instance opens.
  std::vector<uint8_t> m_earlyChunk;
  bool m_counted = false;
};
