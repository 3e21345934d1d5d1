/*
 * Ties each journal entry to the one before it by hash, and later walks the table to find the
 * first entry that no longer fits. Writing and checking share entryHash, so both must pass the
 * same fields in the same order and treat a missing reference alike. For sales the walk also
 * compares the stored digest with one computed afresh from the sale's rows. It stops at the first
 * bad entry and reports its number and the reason.
 */
#include "store/journal.h"

#include <algorithm>
#include <vector>

#include "store/clock.h"
#include "store/database.h"
#include "store/sale_digests.h"
#include "store/sha256.h"
#include "store/text.h"

namespace qasirola::store {
namespace {

// ---- The chain ------------------------------------------------------------------------------

std::string entryHash(std::string_view prev, std::string_view at, std::string_view type, std::string_view refId,
                      std::string_view actorId, std::string_view digest) {
  // Five bars join six fields, so "ab", "c" and "a", "bc" give different texts, and an empty refId
  // leaves two bars side by side. Changing the order or separator makes verifyJournal report
  // "hash" for entries already stored.
  std::string text;
  text.reserve(prev.size() + at.size() + type.size() + refId.size() + actorId.size() + digest.size() + 5);
  text.append(prev).append("|").append(at).append("|").append(type).append("|").append(refId);
  text.append("|").append(actorId).append("|").append(digest);
  return sha256Hex(text);
}

}  // namespace

std::string sha256Hex(std::string_view text) { return journalSha256Hex(text); }

void appendJournal(const DomainContext& ctx, std::string_view type, std::optional<std::string_view> refId,
                   const nlohmann::json& payload) {
  Database& db = ctx.db;
  const Value last = db.value("SELECT hash FROM journal ORDER BY seq DESC LIMIT 1");
  // An empty journal gives no string, so its first entry links to GENESIS_HASH, where
  // verifyJournal starts too.
  const std::string prev = last.is_string() ? last.get<std::string>() : std::string(GENESIS_HASH);
  // Read once, because the hashed time and the stored time must be the same text.
  const std::string at = ctxNow(ctx);
  // Only the digest is kept, not the payload. For a "sale" entry with a refId, the payload must
  // give the digest verifyJournal gets from the sale's rows.
  const std::string digest = sha256Hex(canonicalJson(payload));
  const std::string hash = entryHash(prev, at, type, refId.value_or(""), ctx.actor.id, digest);
  // A missing refId is stored as NULL but hashed as "". The walk reads NULL as empty text, so the
  // hashes agree.
  db.run("INSERT INTO journal (at, type, ref_id, user_id, digest, prev_hash, hash) VALUES (?, ?, ?, ?, ?, ?, ?)",
         Value::array({at, type, refId ? Value(*refId) : Value(nullptr), ctx.actor.id, digest, prev, hash}));
}

// Leaves out status, refunded_total and returned_qty, so updating them for a return does not alter
// the record.
std::optional<nlohmann::json> saleDigestRecord(Database& db, std::string_view saleId) {
  const Params id = Value::array({saleId});
  auto sale = db.get(
      "SELECT id, number, created_at, user_id, customer_id, subtotal, discount, tax, total, cost_total, paid, "
      "change_due, credit, channel, delivery_fee FROM sales WHERE id = ?",
      id);
  if (!sale) return std::nullopt;
  // Channel and delivery fee belong to the record only for a sale that is not a counter sale.
  nlohmann::json online;
  if ((*sale)["channel"] != "shop") {
    online = {{"channel", (*sale)["channel"]}, {"delivery_fee", (*sale)["delivery_fee"]}};
  }
  sale->erase("channel");
  sale->erase("delivery_fee");

  nlohmann::json record = nlohmann::json::object();
  record["sale"] = std::move(*sale);
  record["lines"] = db.all(
      "SELECT id, product_id, color_id, size_id, name, qty, unit_price, unit_cost, line_discount, cart_discount, "
      "tax, total FROM sale_lines WHERE sale_id = ? ORDER BY id",
      id);
  // Sorted by method and amount, so the record does not depend on payment ids.
  record["payments"] = db.all("SELECT method, amount FROM sale_payments WHERE sale_id = ? ORDER BY method, amount", id);
  if (!online.is_null()) record["online"] = std::move(online);
  return record;
}

JournalVerification verifyJournal(Database& db) {
  JournalVerification result;
  result.entries = db.value("SELECT count(*) FROM journal").get<std::int64_t>();
  const std::vector<SaleDigest> saleDigests = allSaleDigests(db);
  auto recomputedDigest = [&](std::int64_t saleRow) -> std::optional<std::string> {
    // The binary search needs saleDigests in ascending saleRow order. It can land on a higher row,
    // hence the equality test below.
    const auto it = std::lower_bound(saleDigests.begin(), saleDigests.end(), saleRow,
                                     [](const SaleDigest& d, std::int64_t row) { return d.saleRow < row; });
    if (it == saleDigests.end() || it->saleRow != saleRow) return std::nullopt;
    return toHex(it->digest);
  };

  std::string expected(GENESIS_HASH);
  // Thrown by the row callback to leave db.each at the first bad entry; the result is filled in
  // before the throw.
  struct Broken {};
  try {
    // The columns are TEXT, so a value is text, NULL (the empty text) or a blob, which stands for no
    // text and matches nothing. The sale an entry names is found in the same pass; a row slipped in
    // below the first entry (seq 0 or negative) is read like any other.
    db.each(
        "SELECT j.seq, j.at, j.type, j.ref_id, j.user_id, j.digest, j.prev_hash, j.hash, "
        "typeof(j.prev_hash) = 'blob', "
        "typeof(j.at) = 'blob' OR typeof(j.type) = 'blob' OR typeof(j.ref_id) = 'blob' OR "
        "typeof(j.user_id) = 'blob' OR typeof(j.digest) = 'blob' OR typeof(j.hash) = 'blob', "
        "s.rowid "
        "FROM journal j LEFT JOIN sales s ON j.type = 'sale' AND s.id = j.ref_id ORDER BY j.seq",
        nullptr, [&](const Database::Columns& row) {
          auto broken = [&](const char* reason) {
            result.ok = false;
            result.brokenAt = row.integer(0);
            result.reason = reason;
            throw Broken{};
          };
          const std::string prevHash = row.text(6);
          // With entry 2 of 3 deleted, entry 3 still names the hash of entry 2 while expected
          // holds that of entry 1, so brokenAt is 3.
          if (row.integer(8) != 0 || prevHash != expected) broken("chain");

          const std::string type = row.text(2);
          const std::string refId = row.text(3);
          const std::string digest = row.text(5);
          std::string hash = row.text(7);
          if (row.integer(9) != 0 || entryHash(prevHash, row.text(1), type, refId, row.text(4), digest) != hash) {
            broken("hash");
          }
          if (type == "sale" && !refId.empty()) {
            // A sale that no longer exists has no row number and is reported as "sale_modified"
            // too.
            const auto recomputed = row.isNull(10) ? std::nullopt : recomputedDigest(row.integer(10));
            if (!recomputed || *recomputed != digest) broken("sale_modified");
          }
          expected = std::move(hash);
        });
  } catch (const Broken&) {
  }
  return result;
}

}  // namespace qasirola::store
