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
    if (listener &&
        std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
      m_listeners.push_back(listener);
  }
  void RemoveListener(Listener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
  }
  bool HasListeners() const { return !m_listeners.empty(); }

  void RaiseEvent(Event& event) {
    // A listener may add or remove listeners while it handles the event, so
    // walk a copy and skip the ones removed meanwhile.
    const std::vector<Listener*> snapshot = m_listeners;
    for (Listener* l : snapshot) {
      if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
        l->OnEvent(event);
    }
  }

 private:
  std::vector<Listener*> m_listeners;
};

}  // namespace GT
