#include "app/journal_check.h"

#include <memory>
#include <utility>

#include "app/shop_executor.h"
#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::app {
namespace {

constexpr const char* CHECK_RUNNING = "فحص السجل جارٍ. أعد المحاولة بعد لحظة.";
// As many threads as a till has cores; the shop thread, idle most of the time, still gets its turn
// at once.
constexpr int kCheckThreads = 2;

}  // namespace

void JournalCheck::run(store::Database& db, std::uint64_t epoch, Done done) {
  if (running()) {
    if (epoch != epoch_) throw store::PosError(CHECK_RUNNING, "busy");
    waiting_.push_back(std::move(done));
    return;
  }
  std::shared_ptr<store::Database> copy = db.readOnlyCopy();
  epoch_ = epoch;
  waiting_.push_back(std::move(done));
  executor_.offload(
      [copy]() mutable {
        auto result = store::verifyJournalSideBySide(*copy, kCheckThreads);
        copy.reset();  // the copy is as large as the shop: freed here, not on the shop thread
        return result;
      },
      [this](const store::JournalVerification& result) { finish(result, nullptr); },
      [this](std::exception_ptr error) { finish({}, error); });
}

void JournalCheck::finish(const store::JournalVerification& result, std::exception_ptr error) {
  // Emptied first, so a callback may start a new check.
  const auto waiting = std::exchange(waiting_, {});
  for (const auto& done : waiting) done(result, error);
}

}  // namespace qasirola::app
