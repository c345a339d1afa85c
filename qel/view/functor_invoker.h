#pragma once
// How the panels' buttons run named functors. The functor registry lives beside the MIDI link,
// which the views may not link, so the views call it through this interface; the application
// installs an invoker that passes every call on to the registry.
//
// Threads: the user-interface thread only; the installed invoker is a plain pointer written
// before any panel is built.
#include <cstdint>
#include <string>

class CQelSystemObject;

class IQelFunctorInvoker {
 public:
  virtual ~IQelFunctorInvoker() = default;
  // Delay -1 runs the named functor now with the arguments and the caller and answers its
  // result; any other delay queues the call for that many milliseconds later and answers the
  // empty text. A name without a functor does nothing and answers the empty text.
  virtual std::string Invoke(const std::string& name, const std::string& arguments, int32_t delay,
                             CQelSystemObject* caller) = 0;
};

// The installed invoker; without one, an invoker that knows no functor.
IQelFunctorInvoker& QelGetFunctorInvoker();
// Null puts back the default. Not owned.
void QelSetFunctorInvoker(IQelFunctorInvoker* invoker);
