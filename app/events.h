#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "app/json.h"

namespace qasirola::app {

// Events from the core to the front end ({type, …} records: "locked", "saved", "saveError",
// "state"). The host subscribes and forwards them (Server-Sent Events in browser mode). Listeners
// are called on the publishing thread (the shop thread) and must not block.
class EventPublisher {
 public:
  using Listener = std::function<void(const Json& event)>;

  std::uint64_t subscribe(Listener listener);
  void unsubscribe(std::uint64_t id);
  void publish(const Json& event);

 private:
  std::mutex mutex_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, Listener> listeners_;
};

}  // namespace qasirola::app
