#include "app/events.h"

#include <vector>

namespace qasirola::app {

std::uint64_t EventPublisher::subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  const auto id = nextId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void EventPublisher::unsubscribe(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void EventPublisher::publish(const Json& event) {
  // Copied so a listener may unsubscribe (or a host thread subscribe) while the event goes out.
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
  }
  for (const auto& listener : listeners) listener(event);
}

}  // namespace qasirola::app
