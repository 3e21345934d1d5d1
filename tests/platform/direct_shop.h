#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/shop_access.h"
#include "store/database.h"

namespace qasirola::testing {

// The shop of a test: a fresh in-memory database whose steps run in place on the caller's thread.
// `persistCount` counts forced saves; set `persistFailure` to make the next ones fail with it.
class DirectShop : public platform::ShopAccess {
 public:
  DirectShop() : db_(store::Database::create()) {}

  store::Database& db() { return *db_; }

  void run(const std::function<void(store::Database&)>& step) override { step(*db_); }

  void persist() override {
    ++persistCount;
    if (persistFailure) throw std::runtime_error(*persistFailure);
  }

  int persistCount = 0;
  std::optional<std::string> persistFailure;

 private:
  std::unique_ptr<store::Database> db_;
};

}  // namespace qasirola::testing
