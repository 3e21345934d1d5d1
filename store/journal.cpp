#include "store/journal.h"

#include "store/clock.h"
#include "store/database.h"
#include "store/sha256.h"

namespace qasirola::store {
namespace {

// ---- The chain ------------------------------------------------------------------------------

// A stored column as the text that went into the hash: NULL is the empty text. A BLOB was never
// written by this program, so it stands for no text and matches nothing.
std::optional<std::string> columnText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return std::string();
  if (v.is_binary()) return std::nullopt;
  return canonicalJson(v);
}

std::string entryHash(std::string_view prev, std::string_view at, std::string_view type, std::string_view refId,
                      std::string_view actorId, std::string_view digest) {
  std::string text;
  text.reserve(prev.size() + at.size() + type.size() + refId.size() + actorId.size() + digest.size() + 5);
  text.append(prev).append("|").append(at).append("|").append(type).append("|").append(refId);
  text.append("|").append(actorId).append("|").append(digest);
  return sha256Hex(text);
}

constexpr std::int64_t kVerifyBatch = 2000;

}  // namespace

std::string sha256Hex(std::string_view text) { return journalSha256Hex(text); }

void appendJournal(const DomainContext& ctx, std::string_view type, std::optional<std::string_view> refId,
                   const nlohmann::json& payload) {
  Database& db = ctx.db;
  const Value last = db.value("SELECT hash FROM journal ORDER BY seq DESC LIMIT 1");
  const std::string prev = last.is_string() ? last.get<std::string>() : std::string(GENESIS_HASH);
  const std::string at = ctxNow(ctx);
  const std::string digest = sha256Hex(canonicalJson(payload));
  const std::string hash = entryHash(prev, at, type, refId.value_or(""), ctx.actor.id, digest);
  db.run("INSERT INTO journal (at, type, ref_id, user_id, digest, prev_hash, hash) VALUES (?, ?, ?, ?, ?, ?, ?)",
         Value::array({at, type, refId ? Value(*refId) : Value(nullptr), ctx.actor.id, digest, prev, hash}));
}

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
  record["payments"] = db.all("SELECT method, amount FROM sale_payments WHERE sale_id = ? ORDER BY method, amount", id);
  if (!online.is_null()) record["online"] = std::move(online);
  return record;
}

JournalVerification verifyJournal(Database& db) {
  JournalVerification result;
  result.entries = db.value("SELECT count(*) FROM journal").get<std::int64_t>();

  std::string expected(GENESIS_HASH);
  std::optional<std::int64_t> afterSeq;
  // Read in pages by seq so a long journal is never held in memory at once. The first page has no
  // lower bound: a row slipped in below the first entry (seq 0 or negative) is read like any other.
  for (;;) {
    const auto rows =
        afterSeq ? db.all("SELECT seq, at, type, ref_id, user_id, digest, prev_hash, hash FROM journal WHERE seq > ? "
                          "ORDER BY seq LIMIT ?",
                          Value::array({*afterSeq, kVerifyBatch}))
                 : db.all("SELECT seq, at, type, ref_id, user_id, digest, prev_hash, hash FROM journal ORDER BY seq "
                          "LIMIT ?",
                          Value::array({kVerifyBatch}));
    if (rows.empty()) break;
    for (const auto& row : rows) {
      const std::int64_t seq = row["seq"].get<std::int64_t>();
      auto broken = [&](const char* reason) {
        result.ok = false;
        result.brokenAt = seq;
        result.reason = reason;
        return result;
      };
      const auto prevHash = columnText(row["prev_hash"]);
      if (!prevHash || *prevHash != expected) return broken("chain");

      const auto at = columnText(row["at"]);
      const auto type = columnText(row["type"]);
      const auto refId = columnText(row["ref_id"]);
      const auto userId = columnText(row["user_id"]);
      const auto digest = columnText(row["digest"]);
      const auto hash = columnText(row["hash"]);
      if (!at || !type || !refId || !userId || !digest || !hash ||
          entryHash(*prevHash, *at, *type, *refId, *userId, *digest) != *hash) {
        return broken("hash");
      }
      if (*type == "sale" && !refId->empty()) {
        const auto record = saleDigestRecord(db, *refId);
        if (!record || sha256Hex(canonicalJson(*record)) != *digest) return broken("sale_modified");
      }
      expected = *hash;
      afterSeq = seq;
    }
  }
  return result;
}

}  // namespace qasirola::store
