#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "store/journal.h"

namespace qasirola::store {
class Database;
}

namespace qasirola::app {

class ShopExecutor;

// The owner's journal check, run on a read-only copy of the shop on a worker so that the counter
// goes on answering while it reads a year of entries. A check asked for while one runs for the
// same signed-in session waits for that one's result instead of making a second copy. Used on the
// shop thread only.
class JournalCheck {
 public:
  using Done = std::function<void(const store::JournalVerification& result, std::exception_ptr error)>;

  explicit JournalCheck(ShopExecutor& executor) : executor_(executor) {}

  // Copies `db` now and checks the copy on a worker; `done` runs on the shop thread. `epoch` names
  // the session the check is for: while a check runs for another one, this throws the busy error.
  void run(store::Database& db, std::uint64_t epoch, Done done);
  bool running() const { return !waiting_.empty(); }

 private:
  void finish(const store::JournalVerification& result, std::exception_ptr error);

  ShopExecutor& executor_;
  std::uint64_t epoch_ = 0;
  std::vector<Done> waiting_;
};

}  // namespace qasirola::app
