#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace qasirola::app {

// The one thread that owns the shop (every command, timer and database step runs there, one task
// at a time) and the small pool that does the slow work beside it: PIN hashing, sealing, file
// writes. Work started on a worker posts its result back here, so the database is only ever
// touched from the shop thread.
class ShopExecutor {
 public:
  using Executor = asio::io_context::executor_type;

  explicit ShopExecutor(unsigned workerCount = 2);
  ~ShopExecutor();
  ShopExecutor(const ShopExecutor&) = delete;
  ShopExecutor& operator=(const ShopExecutor&) = delete;

  Executor executor() { return io_.get_executor(); }
  asio::thread_pool::executor_type workers() { return workers_.get_executor(); }
  asio::io_context& context() { return io_; }
  bool onShopThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  template <class Fn>
  void post(Fn&& fn) {
    asio::post(io_, std::forward<Fn>(fn));
  }

  // Runs `work()` on a worker, then `then(result)` back on the shop thread. When `work` or `then`
  // throws, `fail(error)` runs on the shop thread instead.
  template <class Work, class Then, class Fail>
  void offload(Work work, Then then, Fail fail) {
    auto continuation = std::make_shared<Continuation<Then, Fail>>(std::move(then), std::move(fail));
    asio::post(workers_, [this, work = std::move(work), continuation]() mutable {
      using Result = std::invoke_result_t<Work&>;
      try {
        if constexpr (std::is_void_v<Result>) {
          work();
          post([continuation] { continuation->succeed(); });
        } else {
          auto result = std::make_shared<Result>(work());
          post([continuation, result] { continuation->succeed(std::move(*result)); });
        }
      } catch (...) {
        post([continuation, error = std::current_exception()] { continuation->fail(error); });
      }
    });
  }

  // Ends the shop thread (tasks still queued are dropped, never run) and waits for the workers.
  // Call it from outside the shop thread.
  void stop();

 private:
  template <class Then, class Fail>
  struct Continuation {
    Continuation(Then t, Fail f) : then(std::move(t)), onFail(std::move(f)) {}
    template <class... Result>
    void succeed(Result&&... result) {
      try {
        then(std::forward<Result>(result)...);
      } catch (...) {
        onFail(std::current_exception());
      }
    }
    void fail(std::exception_ptr error) { onFail(error); }
    Then then;
    Fail onFail;
  };

  void run();

  asio::io_context io_;
  asio::executor_work_guard<Executor> guard_;
  asio::thread_pool workers_;
  std::thread thread_;
  bool stopped_ = false;
};

}  // namespace qasirola::app
