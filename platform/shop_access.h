#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace qasirola::store {
class Database;
}

namespace qasirola::platform {

// How a pass, which talks to the network from its own thread, touches the shop: every database step
// runs on the thread that owns the database, and the pass waits for it there. Tests run the steps
// in place.
class ShopAccess {
 public:
  virtual ~ShopAccess() = default;
  // Runs `step` with the shop's database and waits; rethrows what it throws. Throws when the shop
  // was closed meanwhile.
  virtual void run(const std::function<void(store::Database&)>& step) = 0;
  // Writes the shop into its vault now when it holds unsaved changes, and waits; throws when the save
  // fails.
  virtual void persist() = 0;
};

// `step(db)` on the shop's thread, with its result.
template <class Step>
auto onShop(ShopAccess& shop, Step&& step) -> std::invoke_result_t<Step&, store::Database&> {
  using Result = std::invoke_result_t<Step&, store::Database&>;
  if constexpr (std::is_void_v<Result>) {
    shop.run([&](store::Database& db) { step(db); });
  } else {
    std::optional<Result> result;
    shop.run([&](store::Database& db) { result.emplace(step(db)); });
    return std::move(*result);
  }
}

}  // namespace qasirola::platform
