#include "instance/plugin_instance.h"

namespace {

// Creation and destruction run on the host's UI thread, as does everything that touches the
// module; the count needs no lock.
int32_t g_instanceCount = 0;
IApplicationModule* g_module = nullptr;

}  // namespace

void CPluginInstance::SetModule(IApplicationModule* module) { g_module = module; }

int32_t CPluginInstance::InstanceCount() { return g_instanceCount; }

CPluginInstance::CPluginInstance(AConductor::EngineFactory factory, IHostNotifier* notifier)
    : m_notifier(notifier), m_conductor(std::move(factory), notifier) {
  StartModule();
}

CPluginInstance::~CPluginInstance() {
  if (m_instance) Close();
  StopModule();
}

void CPluginInstance::StartModule() {
  if (g_instanceCount > 0) {
    ++g_instanceCount;
    m_counted = true;
    return;
  }
  if (g_module && !(g_module->Initialize() && g_module->Start(0) && g_module->Start(1))) return;
  g_instanceCount = 1;
  m_counted = true;
}

void CPluginInstance::StopModule() {
  if (!m_counted) return;
  m_counted = false;
  if (--g_instanceCount == 0 && g_module) {
    g_module->Stop(1);
    g_module->Stop(0);
    g_module->Shutdown();
  }
}

void CPluginInstance::Open() {
  if (m_instance || m_conductor.Engine()) return;  // opened already
  if (!g_module) {
    // No application layer (tests of the engine path): the engine plays alone.
    m_conductor.Attach(nullptr);
    return;
  }
  // A module that did not start may hold half its state: the instance stays closed, without
  // engine or parameters, until the host closes it.
  if (!m_counted) return;
  m_instance = g_module->CreateInstance();
  if (!m_instance) return;
  if (!m_conductor.Attach(m_instance)) {
    g_module->ReleaseInstance(m_instance);
    m_instance = nullptr;
    return;
  }
  // Hosts restore a project's state before they open the instance.
  std::vector<uint8_t> early;
  {
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    early.swap(m_earlyChunk);
  }
  if (!early.empty()) m_conductor.RestoreChunk(early);
}

void CPluginInstance::Close() {
  if (m_instance) {
    m_conductor.Detach(m_instance);
    if (g_module) g_module->ReleaseInstance(m_instance);
    m_instance = nullptr;
  } else if (m_conductor.Engine()) {
    m_conductor.Detach(nullptr);
  }
}

bool CPluginInstance::StartEditorServices() { return !g_module || g_module->Start(2); }

bool CPluginInstance::SaveChunk(const uint8_t*& data, size_t& size) {
  // Written outside the lock: a save on another thread does not wait for this one.
  std::vector<uint8_t> saved;
  if (!m_conductor.SaveChunk(saved) || saved.empty()) return false;
  std::lock_guard<std::mutex> lock(m_chunkMutex);
  std::vector<uint8_t>& mine = m_chunks[std::this_thread::get_id()];
  mine.swap(saved);
  data = mine.data();
  size = mine.size();
  return true;
}

bool CPluginInstance::RestoreChunk(const uint8_t* data, size_t size) {
  // Refused before a byte is read: the state stays as it is.
  if (size == 0 || !data || size > kMaxChunkBytes) return false;
  std::vector<uint8_t> received(data, data + size);
  if (!m_instance) {
    // Opened without a model: there is nothing to restore into.
    if (m_conductor.Engine()) return false;
    // Not open yet: the state waits for open instead of being lost.
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    m_earlyChunk.swap(received);
    return true;
  }
  if (!m_conductor.RestoreChunk(received)) return false;
  if (m_notifier) m_notifier->UpdateDisplay();
  return true;
}
