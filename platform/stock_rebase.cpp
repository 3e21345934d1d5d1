/*
 * Reconciles the till's stock with the quantities the platform reports. localKey translates a
 * platform id into the key of a stock item, rebase puts the platform's figure under the movements
 * it has not yet acknowledged, and flagConflict records an alert when more is reserved than the
 * platform holds. Both writers work inside a transaction, so their reads and writes belong
 * together.
 */
#include "platform/stock_rebase.h"

#include <algorithm>

#include "store/clock.h"
#include "store/database.h"

namespace qasirola::platform {

using store::Params;

std::optional<std::string> localKey(store::Database& db, std::string_view item, std::int64_t remoteId) {
  if (item == "product") {
    const auto id = db.value("SELECT id FROM products WHERE remote_id = ?", Params::array({remoteId}));
    if (id.is_string()) return "p:" + id.get<std::string>();
    return std::nullopt;
  }
  if (item == "color" || item == "size") {
    const auto id = db.value("SELECT id FROM variants WHERE kind = ? AND remote_id = ?", Params::array({item, remoteId}));
    // The kind is part of the lookup, so a colour's id never matches a size.
    if (id.is_string()) return "v:" + id.get<std::string>();
  }
  return std::nullopt;
}

void rebase(store::Database& db, std::string_view itemKey, std::int64_t quantity, std::int64_t reserved,
            std::optional<std::int64_t> seq) {
  db.tx([&] {
    const auto item = db.get("SELECT remote_seq FROM stock_items WHERE item_key = ?", Params::array({itemKey}));
    if (!item) return;
    const std::int64_t seenSeq = store::integerOrZero((*item)["remote_seq"]);
    // An equal sequence is applied again; a change without one is always applied and leaves the
    // seen sequence as it was.
    if (seq && *seq < seenSeq) return;
    // Whatever the platform has not acknowledged yet is still ours to add, including a sale written
    // while its answer was on the way.
    const std::int64_t pending = store::integerOrZero(
        db.value("SELECT COALESCE(SUM(delta), 0) FROM stock_movements WHERE item_key = ? AND sync_state = 'pending'",
                 Params::array({itemKey})));
    // With 10 on the platform and pending sales of -3, qty becomes 7 while remote_qty stays 10.
    db.run(
        "UPDATE stock_items SET qty = ?, remote_qty = ?, remote_reserved = ?, remote_seq = ?, updated_at = ? "
        "WHERE item_key = ?",
        Params::array({quantity + pending, quantity, reserved, seq ? std::max(seenSeq, *seq) : seenSeq,
                       store::nowIso(), itemKey}));
    // Pending movements play no part in this test: 10 in stock with 12 reserved raises the alert.
    // flagConflict opens its transaction inside this one and reads the row just updated.
    if (quantity - reserved < 0) flagConflict(db, itemKey, OVERSOLD_BETWEEN_CHANNELS);
  });
}

void flagConflict(store::Database& db, std::string_view itemKey, std::string_view note) {
  db.tx([&] {
    const auto open =
        db.value("SELECT 1 FROM stock_conflicts WHERE item_key = ? AND resolved_at IS NULL", Params::array({itemKey}));
    // One open alert per item is enough; a new one can follow once resolved_at is set.
    if (!open.is_null()) return;
    const auto item = db.get("SELECT product_id, qty, remote_qty, remote_reserved FROM stock_items WHERE item_key = ?",
                             Params::array({itemKey}));
    if (!item) return;
    // Can be negative: 10 minus 12 reserved is recorded as -2.
    const std::int64_t available =
        store::integerOrZero((*item)["remote_qty"]) - store::integerOrZero((*item)["remote_reserved"]);
    db.run(
        "INSERT INTO stock_conflicts (id, item_key, product_id, detected_at, local_qty, platform_available, note) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        Params::array({store::newId(), itemKey, (*item)["product_id"], store::nowIso(), (*item)["qty"], available, note}));
  });
}

}  // namespace qasirola::platform
