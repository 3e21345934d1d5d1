/*
 * Brings the platform's catalogue into the shop database page by page. Each round reads the saved
 * position, requests the page after it, and stores products, costs and the new position in one
 * transaction, so a stopped pass resumes from the last stored page. Cost hand-offs are confirmed
 * one round later: the number saved with a page goes out in the next request, once the shop has
 * been persisted.
 */
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "catalog/amounts.h"
#include "catalog/money.h"
#include "platform/product_upsert.h"
#include "platform/remote_values.h"
#include "platform/sync_client.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/sync_state.h"

namespace qasirola::platform {
namespace {

using store::Params;

constexpr int CATALOG_PAGE_SIZE = 200;
// With 200 products requested per page, one pass asks for at most 40,000; the next call continues
// from the stored position.
constexpr int CATALOG_PAGES_PER_PASS = 200;

struct CatalogPosition {
  std::optional<std::string> cursor;
  std::int64_t costAck = 0;
  // True when `cost_ack_saved` equals `cost_ack`, so no further persist is needed before
  // acknowledging that number.
  bool costAckSaved = false;
};

struct PageOutcome {
  int products = 0;
  bool more = false;
};

CatalogPosition readPosition(store::Database& db) {
  CatalogPosition position;
  position.cursor = store::getSyncState(db, "catalog_cursor");
  // An empty cursor counts as none, so the request leaves out `since`.
  if (position.cursor && position.cursor->empty()) position.cursor.reset();
  position.costAck = storedNumber(store::getSyncState(db, "cost_ack"));
  position.costAckSaved = store::getSyncState(db, "cost_ack_saved") == std::to_string(position.costAck);
  return position;
}

std::string percentEncoded(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep both HEX indexes within 0 to 15; a negative char would index outside the
  // table. A space becomes %20 and "+" becomes %2B.
  for (const unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 0x0F];
    }
  }
  return out;
}

std::string catalogPath(const CatalogPosition& position) {
  std::string path = "/catalog?limit=" + std::to_string(CATALOG_PAGE_SIZE);
  if (position.cursor) path += "&since=" + percentEncoded(*position.cursor);
  if (position.costAck > 0) path += "&cost_ack=" + std::to_string(position.costAck);
  return path;
}

// Costs travel apart from the products: the platform hands each over once, numbered, and learns by
// `cost_ack` which ones arrived. Returns the highest hand-off taken.
std::int64_t applyCosts(store::Database& db, const Json& costs, const std::string& now) {
  std::int64_t highest = 0;
  for (const auto& entry : costs) {
    const auto productId = remoteIdOf(member(entry, "product_id"));
    const auto handoff = sequenceOf(member(entry, "handoff_id"));
    const std::int64_t cost = catalog::toCentimes(member(entry, "cost"));
    if (!productId || !handoff || cost < 0 || cost > catalog::MONEY_MAX) continue;
    db.run("UPDATE products SET cost = ?, updated_at = ? WHERE remote_id = ?", Params::array({cost, now, *productId}));
    highest = std::max(highest, *handoff);
  }
  return highest;
}

PageOutcome applyPage(store::Database& db, const Json& page) {
  const auto products = listMember(page, "products");
  const auto costs = listMember(page, "costs");
  if (!products || !costs) throw std::runtime_error("جواب المنصة عن الكتالوج غير مفهوم.");
  return db.tx([&] {
    PageOutcome outcome;
    for (const auto& product : *products) {
      if (upsertProduct(db, product)) ++outcome.products;
    }
    store::SyncStateWrites writes;
    // Without a usable next cursor the stored one stays in place.
    if (const auto next = textOf(member(page, "next_cursor")); next && !next->empty()) {
      writes.push_back({"catalog_cursor", *next});
    }
    // Costs follow the products because they are plain updates: a product new in this page must
    // have its row first.
    const std::int64_t handoff = applyCosts(db, *costs, store::nowIso());
    // The acknowledgement only rises: with 12 stored, a page whose highest is 9, or 0 for no
    // usable cost, leaves 12.
    if (handoff > storedNumber(store::getSyncState(db, "cost_ack"))) {
      writes.push_back({"cost_ack", std::to_string(handoff)});
    }
    store::setSyncState(db, writes);
    // Costs ask for another round even without `has_more`, since the next request carries their
    // acknowledgement.
    outcome.more = member(page, "has_more") == true || !costs->empty();
    return outcome;
  });
}

}  // namespace

int SyncClient::pullCatalog() {
  const std::string bearer = token();
  int received = 0;
  for (int page = 0; page < CATALOG_PAGES_PER_PASS; ++page) {
    const auto position = onShop(shop_, [](store::Database& db) { return readPosition(db); });
    if (position.costAck > 0 && !position.costAckSaved) {
      // The costs of that hand-off must be in the vault before the platform hears they arrived.
      shop_.persist();
      // Written after the persist returns; if the pass stops in between, the next one simply
      // persists again.
      onShop(shop_, [&](store::Database& db) {
        store::setSyncState(db, {{"cost_ack_saved", std::to_string(position.costAck)}});
      });
    }
    const Json answer = transport_.request("GET", catalogPath(position), std::nullopt, bearer);
    const auto outcome = onShop(shop_, [&](store::Database& db) { return applyPage(db, answer); });
    received += outcome.products;
    if (!outcome.more) break;
  }
  return received;
}

}  // namespace qasirola::platform
