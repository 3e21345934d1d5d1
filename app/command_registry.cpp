/*
 * Carries a command from any thread to its handler and one reply back. dispatch wraps the caller's
 * callback in a Reply and posts a task; the task finds the handler, which answers through that
 * Reply or a copy of it. All copies share one State, whose atomic flag lets a single answer
 * through. addSync and call fit plain functions and futures to the same path. The maps are read
 * without a lock, so registration must be over before the first dispatch.
 */
#include "app/command_registry.h"

#include <atomic>
#include <stdexcept>

#include "app/shop_executor.h"
#include "store/pos_error.h"

namespace qasirola::app {

struct Reply::State {
  explicit State(Done d) : done(std::move(d)) {}
  ~State() {
    if (!answered.exchange(true)) {
      done(errorReply(std::make_exception_ptr(store::PosError(COMMAND_ABANDONED, "command_abandoned"))));
    }
  }
  void answer(Json reply) {
    // exchange sets the flag and returns its former value in one step: of two threads answering
    // together, only one reads false and calls `done`.
    if (!answered.exchange(true)) done(std::move(reply));
  }

  Done done;
  std::atomic<bool> answered{false};
};

Reply::Reply(Done done) : state_(std::make_shared<State>(std::move(done))) {}

void Reply::resolve(Json result) const { state_->answer(okReply(std::move(result))); }
void Reply::reject(std::exception_ptr error) const { state_->answer(errorReply(error)); }
bool Reply::answered() const { return state_->answered.load(); }

CommandRegistry::CommandRegistry(ShopExecutor& executor) : executor_(executor) {}

void CommandRegistry::add(std::string name, CommandHandler handler) {
  // Adding a name again replaces its earlier handler without an error.
  handlers_.insert_or_assign(std::move(name), std::move(handler));
}

void CommandRegistry::addSync(std::string name, std::function<Json(const Json& args)> handler) {
  add(std::move(name), [handler = std::move(handler)](const Json& args, Reply reply) {
    reply.settle([&] { return handler(args); });
  });
}

void CommandRegistry::afterSuccess(const std::vector<std::string>& names, std::function<void()> fn) {
  // Appended, not replaced: follow-ups of one command are posted in the order they were added.
  for (const auto& name : names) followUps_[name].push_back(fn);
}

bool CommandRegistry::contains(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, handler] : handlers_) out.push_back(name);
  return out;
}

void CommandRegistry::dispatch(std::string cmd, Json args, Reply::Done done) {
  // The wrapped callback keeps a reference to this list, which holds because map entries do not
  // move when others are added.
  if (const auto found = followUps_.find(cmd); found != followUps_.end()) {
    // Posted, so the follow-up runs on the shop thread and after the command's own work.
    done = [this, &followUps = found->second, done = std::move(done)](Json reply) {
      // Queued before the caller hears back, so whatever it sends next comes after them.
      if (reply.value("ok", false)) {
        for (const auto& fn : followUps) executor_.post(fn);
      }
      done(std::move(reply));
    };
  }
  // The Reply is made before posting, so a task that is destroyed without running still answers
  // its caller, through ~State.
  executor_.post([this, cmd = std::move(cmd), args = std::move(args), reply = Reply(std::move(done))]() mutable {
    const auto found = handlers_.find(cmd);
    if (found == handlers_.end()) {
      reply.reject(std::make_exception_ptr(store::PosError(UNKNOWN_COMMAND, "unknown_command")));
      return;
    }
    // Null counts as no arguments and becomes an empty record; a list, text or number is refused.
    if (args.is_null()) args = Json::object();
    if (!args.is_object()) {
      reply.reject(std::make_exception_ptr(malformedRequest()));
      return;
    }
    try {
      found->second(args, reply);
    } catch (...) {
      reply.reject(std::current_exception());
    }
  });
}

std::future<Json> CommandRegistry::call(std::string cmd, Json args) {
  // Shared because std::function needs a copyable callback and a promise can only be moved.
  // Waiting for the future on the shop thread would block the very thread that has to fill it.
  auto promise = std::make_shared<std::promise<Json>>();
  auto future = promise->get_future();
  dispatch(std::move(cmd), std::move(args), [promise](Json reply) { promise->set_value(std::move(reply)); });
  return future;
}

}  // namespace qasirola::app
