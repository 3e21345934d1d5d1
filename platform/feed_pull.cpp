/*
 * Follows the platform's stock feed from the last stored sequence number and rebases local
 * quantities on it. Each round reads `feed_seq`, requests the changes after it, and applies them
 * in the same transaction that moves `feed_seq` forward. A failure while applying therefore leaves
 * position and quantities together, and the page is requested again.
 */
#include <stdexcept>
#include <string>

#include "platform/remote_values.h"
#include "platform/stock_rebase.h"
#include "platform/sync_client.h"
#include "store/database.h"
#include "store/sync_state.h"

namespace qasirola::platform {
namespace {

constexpr int FEED_PAGE_SIZE = 500;
// At 500 changes requested per page, a pass asks for at most 100,000; the rest waits for the next
// call.
constexpr int FEED_PAGES_PER_PASS = 200;

struct FeedOutcome {
  int changes = 0;
  bool more = false;
};

// Takes the platform's quantities of one page and moves the feed position past it; changes the
// shop cannot read or does not know yet are passed over (the next catalogue pull brings them).
FeedOutcome applyFeedPage(store::Database& db, const Json& page, std::int64_t after) {
  const auto changes = listMember(page, "changes");
  if (!changes) throw std::runtime_error("جواب المنصة عن المخزون غير مفهوم.");
  return db.tx([&] {
    FeedOutcome outcome;
    for (const auto& change : *changes) {
      const auto item = textOf(member(change, "item"));
      const auto remoteId = remoteIdOf(member(change, "id"));
      const auto quantity = quantityOf(member(change, "stock_quantity"));
      const auto reserved = reservedOf(member(change, "reserved_stock"));
      const auto seq = sequenceOf(member(change, "seq"));
      // One unreadable field drops the whole change, so a quantity is not applied without its
      // reserved stock and sequence number.
      if (!item || !remoteId || !quantity || !reserved || !seq) continue;
      const auto key = localKey(db, *item, *remoteId);
      if (!key) continue;
      rebase(db, *key, *quantity, *reserved, *seq);
      ++outcome.changes;
    }
    const auto lastSeq = sequenceOf(member(page, "last_seq"));
    // Without a readable `last_seq` the position stays: a page requested after 40 writes 40 back.
    store::setSyncState(db, {{"feed_seq", std::to_string(lastSeq.value_or(after))}});
    outcome.more = member(page, "has_more") == true;
    return outcome;
  });
}

}  // namespace

int SyncClient::pullFeed() {
  const std::string bearer = token();
  int applied = 0;
  for (int page = 0; page < FEED_PAGES_PER_PASS; ++page) {
    // Read anew each round, because the previous page has just moved it.
    const std::int64_t after =
        onShop(shop_, [](store::Database& db) { return storedNumber(store::getSyncState(db, "feed_seq")); });
    const Json answer = transport_.request(
        "GET", "/stock-feed?after=" + std::to_string(after) + "&limit=" + std::to_string(FEED_PAGE_SIZE), std::nullopt,
        bearer);
    const auto outcome = onShop(shop_, [&](store::Database& db) { return applyFeedPage(db, answer, after); });
    applied += outcome.changes;
    if (!outcome.more) break;
  }
  return applied;
}

}  // namespace qasirola::platform
