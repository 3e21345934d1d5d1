#include "app/shop_executor.h"

#include <cstdio>
#include <exception>

namespace qasirola::app {

ShopExecutor::ShopExecutor(unsigned workerCount)
    : guard_(asio::make_work_guard(io_)), workers_(workerCount), thread_([this] { run(); }) {}

ShopExecutor::~ShopExecutor() { stop(); }

void ShopExecutor::run() {
  // A task that lets an exception escape is a fault of that task; the shop thread goes on.
  for (;;) {
    try {
      io_.run();
      return;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[qasirola-pos] shop task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "[qasirola-pos] shop task failed\n");
    }
  }
}

void ShopExecutor::stop() {
  if (stopped_) return;
  stopped_ = true;
  guard_.reset();
  io_.stop();
  if (thread_.joinable()) thread_.join();
  // A worker that finishes now posts into the stopped context; its continuation is dropped.
  workers_.join();
}

}  // namespace qasirola::app
