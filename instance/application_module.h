#pragma once
// What the plug-in object needs of the process-wide application module: starting and
// stopping it, and making the application instance (model, MIDI ports, views) for a
// plug-in instance.
class CQelSystemObject;

class IApplicationModule {
 public:
  virtual ~IApplicationModule() = default;
  virtual bool Initialize() = 0;
  virtual bool Start(int kind) = 0;
  virtual void Stop(int kind) = 0;
  virtual void Shutdown() = 0;
  // Null when the instance cannot be made.
  virtual CQelSystemObject* CreateInstance() = 0;
  virtual void ReleaseInstance(CQelSystemObject* instance) = 0;
};
