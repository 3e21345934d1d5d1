// Opens the shop in the data folder given as the only argument and, for ever, commits a change
// that raises the setting "crash_counter" and saves it, printing "saved N" after each completed
// save. The crash test kills it at random instants.
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "store/engine.h"
#include "store/settings.h"

#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

using namespace qasirola::store;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
    return 2;
  }
  try {
    asio::io_context io;
    asio::thread_pool worker(1);
    auto store = std::make_shared<VaultStore>(argv[1]);
    auto engine = Engine::boot(store, {io.get_executor(), worker.get_executor()});
    if (!engine) {
      std::fprintf(stderr, "no shop in %s\n", argv[1]);
      return 2;
    }
    std::function<void()> step = [&] {
      const long long next = std::stoll(getSetting(engine->db(), "crash_counter")) + 1;
      setSettings(engine->db(), {{"crash_counter", std::to_string(next)}});
      engine->flush(true, [&, next](std::exception_ptr error) {
        if (error) std::rethrow_exception(error);
        std::printf("saved %lld\n", next);
        std::fflush(stdout);
        step();
      });
    };
    step();
    io.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "crash child: %s\n", e.what());
    return 1;
  }
  return 0;
}
