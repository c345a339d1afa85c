#pragma once
// A list of listeners for one event type; raising calls them in list order.
#include <algorithm>
#include <vector>

namespace GT {

template <class Event>
class IEventListenerX {
 public:
  virtual ~IEventListenerX() = default;
  virtual void OnEvent(Event& event) = 0;
};

template <class Event>
class CEventSource {
 public:
  using Listener = IEventListenerX<Event>;

  void AddListener(Listener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
      listeners_.push_back(listener);
  }
  void RemoveListener(Listener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
  }
  bool HasListeners() const { return !listeners_.empty(); }

  void RaiseEvent(Event& event) {
    // A listener may add or remove listeners while it handles the event, so
    // walk a copy and skip the ones removed meanwhile.
    const std::vector<Listener*> snapshot = listeners_;
    for (Listener* l : snapshot) {
      if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) l->OnEvent(event);
    }
  }

 private:
  std::vector<Listener*> listeners_;
};

}  // namespace GT
