#pragma once

#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/error_reply.h"
#include "app/json.h"

namespace qasirola::app {

class ShopExecutor;

// The answer to one command. A handler that needs a worker keeps a copy and answers later, on the
// shop thread; whichever copy answers first wins and later answers are ignored. A command whose
// every copy is dropped unanswered (a lost continuation, a stopped executor) answers
// "command_abandoned", so a caller never waits for ever.
class Reply {
 public:
  using Done = std::function<void(Json reply)>;

  explicit Reply(Done done);

  void resolve(Json result) const;
  void reject(std::exception_ptr error) const;
  // Answers with what `fn()` returns, or with what it throws.
  template <class Fn>
  void settle(Fn&& fn) const {
    try {
      resolve(fn());
    } catch (...) {
      reject(std::current_exception());
    }
  }
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

using CommandHandler = std::function<void(const Json& args, Reply reply)>;

// Command name → handler. Handlers run on the shop thread, one at a time, and answer through their
// Reply, at once or after work on a worker. Register every command before the first dispatch.
class CommandRegistry {
 public:
  explicit CommandRegistry(ShopExecutor& executor);

  void add(std::string name, CommandHandler handler);
  // A handler that answers before it returns.
  void addSync(std::string name, std::function<Json(const Json& args)> handler);

  // Runs `fn` on the shop thread after each successful answer of one of the commands `names`
  // (which need not be registered yet).
  void afterSuccess(const std::vector<std::string>& names, std::function<void()> fn);

  bool contains(std::string_view name) const;
  std::vector<std::string> names() const;

  // Queues the command on the shop thread; `done` gets the reply record, on the shop thread (or on
  // the thread that drops the last unanswered Reply). Callable from any thread.
  void dispatch(std::string cmd, Json args, Reply::Done done);
  // The same, waited for through a future.
  std::future<Json> call(std::string cmd, Json args = Json::object());

 private:
  ShopExecutor& executor_;
  std::map<std::string, CommandHandler, std::less<>> handlers_;
  std::map<std::string, std::vector<std::function<void()>>, std::less<>> followUps_;
};

}  // namespace qasirola::app
