/*
 * Runs the relay through posix_spawn and tracks it by pid. HasExited reaps it with a non-blocking
 * waitpid and caches the result, and WaitForExit and Terminate build on that.
 */
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "midi/ipc/relay_process.h"

extern char** environ;

struct CRelayProcess::Native {
  pid_t pid = -1;
  bool exited = false;
};

CRelayProcess::CRelayProcess() : m_native(new Native) {}

CRelayProcess::~CRelayProcess() {
  // A relay that was told to stop has been reaped; one still running keeps running.
  delete m_native;
}

bool CRelayProcess::Launch(const std::string& path, const std::string& baseName) {
  if (m_native->pid != -1) return false;
  std::string first = "A";
  std::string second = baseName;
  char* argv[] = {first.data(), second.data(), nullptr};
  pid_t pid = -1;
  // The spawned program gets this process's environment; argv holds the two strings and the
  // closing null.
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  m_native->pid = pid;
  m_native->exited = false;
  return true;
}

bool CRelayProcess::HasExited() {
  if (m_native->pid == -1 || m_native->exited) return true;
  int status = 0;
  const pid_t done = waitpid(m_native->pid, &status, WNOHANG);
  // ECHILD means the child can no longer be waited for, which counts as ended.
  if (done == m_native->pid || (done == -1 && errno == ECHILD)) m_native->exited = true;
  return m_native->exited;
}

bool CRelayProcess::WaitForExit(int milliseconds) {
  if (HasExited()) return true;
  // A process descriptor becomes readable when the process ends.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, m_native->pid, 0));
  if (fd >= 0) {
    pollfd entry = {fd, POLLIN, 0};
    poll(&entry, 1, milliseconds);
    close(fd);
    return HasExited();
  }
  // Without a process descriptor the loop keeps calling HasExited, yielding between checks, until
  // the deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!HasExited() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  return HasExited();
}

void CRelayProcess::Terminate() {
  if (HasExited()) return;
  // SIGKILL cannot be caught; the wait that follows reaps the process.
  kill(m_native->pid, SIGKILL);
  WaitForExit(1000);
}

std::string CRelayProcess::PathBeside(const std::string& moduleDirectory) {
  return moduleDirectory + "/../Resources/Script/PortRelay";
}
