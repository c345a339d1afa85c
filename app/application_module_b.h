#pragma once
// The application module: what all plug-in instances of a process share is started by the first
// instance and stopped by the last (settings root, data and script folders, the description
// script and its resources, the MIDI ports, the message table, the functors, the UI-thread timer,
// the controller names the MIDI connections look for), and it makes and releases
// the application instance of each plug-in instance. Everything runs on the UI thread.
#include <functional>
#include <string>

#include "instance/application_module.h"

class CModuleB : public IApplicationModule {
 public:
  // Shows a start failure to the user; the module's own texts, before the message table exists.
  using MessageSink = std::function<void(const std::string& text)>;

  static CModuleB& GetInstance();

  bool Initialize() override;
  void Shutdown() override;
  // Kind 0: the view layer, folders, script, resources, message table, functors, UI-thread
  // timer. Kind 1: the timed-text popup and the cursors. Kind 2, at each open of an editor:
  // the tip bar. Other kinds do nothing.
  bool Start(int kind) override;
  void Stop(int kind) override;
  CQelSystemObject* CreateInstance() override;
  void ReleaseInstance(CQelSystemObject* instance) override;
  // The periodic step of the panel windows: shows a held error text and runs the delayed
  // functor calls that are due.
  void Service();
  // The modal about box over the active window.
  void ShowAbout();

  static const std::string& GetScriptFileName();
  // The view layer reads the script's panels and resources with the application's control
  // kinds, and its panels draw through the window library.
  static void InstallViewLayer();

  // Where the module looks: the plug-in library's folder (the script, patch and manual folders
  // are below it) and the roots of the local and common data folders. Empty texts put back
  // the system's folders.
  void SetFolders(const std::string& libraryFolder, const std::string& localDataRoot,
                  const std::string& commonDataRoot);
  // Null puts back the message box.
  void SetMessageSink(MessageSink sink);

 private:
  CModuleB() = default;
  void ShowMessage(const std::string& text) const;
  std::string LibraryFolder() const;

  std::string m_libraryFolder, m_localDataRoot, m_commonDataRoot;
  MessageSink m_messageSink;
};
