#pragma once
// Named actions that the panels' buttons start with an argument text. Each acts on the instance
// that invoked it and answers a result text. The manager maps names to functors and can run a
// call later, from the application's periodic service. The built-in functors move named parts
// of the parameter tree to and from the MIDI device.
//
// Threads: the UI thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CQelSystemObject;
class CQelStruct;
class CQelValue;

class IQelFunctor {
 public:
  virtual ~IQelFunctor() = default;
  virtual std::string Invoke(const std::string& argument, CQelSystemObject* caller) = 0;
};

// Acts on every struct or value that the comma-separated argument names; answers "1".
class AQelBufferFunctor : public IQelFunctor {
 public:
  std::string Invoke(const std::string& argument, CQelSystemObject* caller) override;
  virtual bool OnStruct(CQelStruct& s, CQelSystemObject* caller) = 0;
  virtual bool OnValue(CQelValue& value, CQelSystemObject* caller) = 0;
};

// Requests the named parts through the requester of the first input port bound to their root
// struct, and waits for the data.
class FQelRequestRq1Dt1 : public AQelBufferFunctor {
 public:
  bool OnStruct(CQelStruct& s, CQelSystemObject* caller) override;
  bool OnValue(CQelValue& value, CQelSystemObject* caller) override;
};

// Sends the named parts as data sets through their root struct's output port.
class FQelSendDt1 : public AQelBufferFunctor {
 public:
  bool OnStruct(CQelStruct& s, CQelSystemObject* caller) override;
  bool OnValue(CQelValue& value, CQelSystemObject* caller) override;
};

// Sends data requests for the named parts without waiting; replies arrive like any data set.
class FQelSendRq1 : public AQelBufferFunctor {
 public:
  bool OnStruct(CQelStruct& s, CQelSystemObject* caller) override;
  bool OnValue(CQelValue& value, CQelSystemObject* caller) override;
};

class CQelFunctorManager {
 public:
  static CQelFunctorManager& GetInstance();
  CQelFunctorManager() = default;

  // Empties the registry and registers "RequestRq1Dt1", "SendDt1" and "SendRq1".
  void RegisterBuiltIns();
  // Not owned. A name already registered is refused and keeps its first functor.
  bool Register(const std::string& name, IQelFunctor* functor);
  // Delay -1 runs the functor now and answers its result; any other delay queues the call to
  // run once `delay` ms have passed, and answers the empty text, as does an unknown name.
  std::string Invoke(const std::string& name, const std::string& argument, int32_t delay,
                     CQelSystemObject* caller);
  // Runs the queued calls that are due, in queueing order; calls queued meanwhile wait for the
  // next step.
  void RunDueCalls();
  // Drops the queued calls of an instance that goes away.
  void CancelCalls(const CQelSystemObject* caller);

  size_t GetPendingCount() const { return m_pending.size(); }
  // The tick count in ms the delays are measured on.
  std::function<uint32_t()> m_clock;

 private:
  struct Call {
    uint32_t due;
    std::string name;
    IQelFunctor* functor;
    std::string argument;
    CQelSystemObject* caller;
  };
  uint32_t Now() const;

  std::map<std::string, IQelFunctor*> m_functors;
  std::vector<Call> m_pending;
  std::vector<Call>* m_running = nullptr;  // the calls RunDueCalls has taken out
};
