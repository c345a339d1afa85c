// The native build has no editor windows: the plug-in's Linux library has no editor either.
#include "tools/vsthost/editor_host.h"

namespace VstHost {

EditorHost::EditorHost(PluginHost& host) : m_host(host) {}
EditorHost::~EditorHost() = default;

// Always fails with a reason, so an editor run stops at its first open.
bool EditorHost::Open(std::string& error) {
  return error = "the editor mode needs the Windows build", false;
}
void EditorHost::Close() {}
void EditorHost::Pump(int) {}
void EditorHost::Wait(uint32_t) {}
// Nothing is ever pumped, so the condition is checked once and its value returned.
bool EditorHost::PumpUntil(const std::function<bool()>& condition) { return condition(); }
bool EditorHost::ClientSize(int32_t&, int32_t&) const { return false; }
bool EditorHost::Play(const EditorAction&, std::string& error) {
  return error = "the editor mode needs the Windows build", false;
}
// An empty script succeeds. Any other script fails at its first step with the same reason that
// Open gives.
bool EditorHost::Play(const std::vector<EditorAction>& script, std::string& error) {
  return script.empty() || Play(script.front(), error);
}
Image EditorHost::Capture() { return {}; }
bool EditorHost::ResizeClient(int32_t, int32_t) { return false; }

}  // namespace VstHost
