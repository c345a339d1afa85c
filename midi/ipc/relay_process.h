#pragma once
// Starts the relay program and watches for its end. The command line is "A " and the base
// name; the program's path and the name are the only inputs.
#include <string>

class CRelayProcess {
 public:
  CRelayProcess();
  ~CRelayProcess();
  CRelayProcess(const CRelayProcess&) = delete;
  CRelayProcess& operator=(const CRelayProcess&) = delete;

  bool Launch(const std::string& path, const std::string& baseName);
  bool HasExited();
  // Waits at most the given time for the program to end; true when it has.
  bool WaitForExit(int milliseconds);
  // Ends a relay that does not answer or does not end when told.
  void Terminate();

  // The folder's relay path in the platform's form.
  static std::string PathBeside(const std::string& moduleDirectory);

 private:
  struct Native;
  Native* m_native;
};
