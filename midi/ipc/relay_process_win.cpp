/*
 * Runs the relay through CreateProcessA and keeps only its process handle, which serves every
 * later check: HasExited is a zero-length wait on it, and the destructor closes it.
 */
#include <windows.h>

#include <vector>

#include "midi/ipc/relay_process.h"
#include "toolkit/multibyte.h"

struct CRelayProcess::Native {
  HANDLE process = nullptr;
};

CRelayProcess::CRelayProcess() : m_native(new Native) {}

CRelayProcess::~CRelayProcess() {
  if (m_native->process) CloseHandle(m_native->process);
  delete m_native;
}

bool CRelayProcess::Launch(const std::string& path, const std::string& baseName) {
  if (m_native->process) return false;
  const std::string application = GT::ConvertSeparators(path, false);
  std::string line = "A " + baseName;
  // CreateProcessA may write into its command line, so the line is copied into a writable
  // null-terminated buffer.
  std::vector<char> commandLine(line.begin(), line.end());
  commandLine.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      HIGH_PRIORITY_CLASS, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  // Kept so that the link can tell when the relay has ended.
  m_native->process = info.hProcess;
  return true;
}

bool CRelayProcess::HasExited() { return WaitForExit(0); }

bool CRelayProcess::WaitForExit(int milliseconds) {
  if (!m_native->process) return true;
  return WaitForSingleObject(m_native->process, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
}

void CRelayProcess::Terminate() {
  if (!m_native->process || HasExited()) return;
  TerminateProcess(m_native->process, 1);
  // Exit code 1 marks the forced end, and the wait of up to one second lets the process finish
  // ending.
  WaitForSingleObject(m_native->process, 1000);
}

std::string CRelayProcess::PathBeside(const std::string& moduleDirectory) {
  return GT::ConvertSeparators(moduleDirectory + "/../Resources/Script/PortRelay.exe", false);
}
