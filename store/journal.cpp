#include "store/journal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/clock.h"
#include "store/database.h"
#include "store/sale_digests.h"
#include "store/sha256.h"
#include "store/text.h"

namespace qasirola::store {
namespace {

// ---- The chain ------------------------------------------------------------------------------

// The text an entry's hash is taken over.
void writeEntryText(std::string& out, std::string_view prev, std::string_view at, std::string_view type,
                    std::string_view refId, std::string_view actorId, std::string_view digest) {
  out.clear();
  out.reserve(prev.size() + at.size() + type.size() + refId.size() + actorId.size() + digest.size() + 5);
  out.append(prev).append("|").append(at).append("|").append(type).append("|").append(refId);
  out.append("|").append(actorId).append("|").append(digest);
}

std::string entryHash(std::string_view prev, std::string_view at, std::string_view type, std::string_view refId,
                      std::string_view actorId, std::string_view digest) {
  std::string text;
  writeEntryText(text, prev, at, type, refId, actorId, digest);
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

namespace {

// Whether `hex` is the digest written as 64 lower-case hex digits, the way entries store it.
bool isHexOf(const Sha256Digest& digest, std::string_view hex) {
  static constexpr auto kPairs = [] {
    constexpr char digits[] = "0123456789abcdef";
    std::array<char, 512> pairs{};
    for (std::size_t b = 0; b < 256; ++b) {
      pairs[2 * b] = digits[b >> 4];
      pairs[2 * b + 1] = digits[b & 0x0F];
    }
    return pairs;
  }();
  if (hex.size() != 2 * digest.size()) return false;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    if (std::memcmp(kPairs.data() + 2 * digest[i], hex.data() + 2 * i, 2) != 0) return false;
  }
  return true;
}

// The recomputed digests of the sales, found by id, from the digests of slices in the order of
// their rows. Sale entries come in the order the sales were written, so the next sale is tried
// first; any other id is looked up in an index made on the first miss.
class SaleDigestsById {
 public:
  explicit SaleDigestsById(std::vector<SliceDigests> slices) : slices_(std::move(slices)) {
    // A sale read apart takes precedence over what a pass gave for it: rare, so merged once here.
    const bool readApart = std::any_of(slices_.begin(), slices_.end(), [](const SliceDigests& s) { return !s.readApart.empty(); });
    if (readApart) {
      std::vector<SliceDigests> merged(1);
      merged[0].passed = mergeSliceDigests(std::move(slices_));
      slices_ = std::move(merged);
    }
  }

  const SaleDigest* find(std::string_view saleId) {
    while (slice_ < slices_.size() && next_ == slices_[slice_].passed.size()) {
      ++slice_;
      next_ = 0;
    }
    if (slice_ < slices_.size() && slices_[slice_].passed[next_].saleId == saleId) {
      return &slices_[slice_].passed[next_++];
    }
    if (byId_.empty()) {
      for (std::size_t s = 0; s < slices_.size(); ++s) {
        for (std::size_t i = 0; i < slices_[s].passed.size(); ++i) byId_.emplace(slices_[s].passed[i].saleId, std::pair{s, i});
      }
    }
    const auto it = byId_.find(saleId);
    if (it == byId_.end()) return nullptr;
    std::tie(slice_, next_) = it->second;
    return &slices_[slice_].passed[next_++];
  }

 private:
  std::vector<SliceDigests> slices_;
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> byId_;
  std::size_t slice_ = 0;
  std::size_t next_ = 0;
};

// Enough slices per thread that the threads finish close together.
constexpr int kSlicesPerThread = 16;

// Follows the chain from the first entry: each entry must name the hash of the one before and
// hash to its own. `saleEntry(seq, saleId, digest)` is given each sale entry that passes; it
// returns false to stop at that entry.
template <class SaleEntry>
JournalVerification followChain(Database& db, SaleEntry&& saleEntry) {
  using Type = Database::Columns::Type;
  enum Column { kSeq, kAt, kType, kRefId, kUserId, kDigest, kPrevHash, kHash };
  JournalVerification result;
  std::string expected(GENESIS_HASH);
  std::string hashed;
  std::int64_t entries = 0;
  // The columns are TEXT, so a value is text, NULL (the empty text) or a blob, which stands for no
  // text and matches nothing. A row slipped in below the first entry (seq 0 or negative) is read
  // like any other.
  Database::Cursor journal(db, "SELECT seq, at, type, ref_id, user_id, digest, prev_hash, hash FROM journal ORDER BY seq");
  while (journal.next()) {
    ++entries;
    const auto& row = journal.columns();
    const auto broken = [&](const char* reason) {
      result.ok = false;
      result.brokenAt = row.integer(kSeq);
      result.reason = reason;
    };
    bool anyBlob = false;
    // A column's value as the hash reads it: NULL is the empty text, a number its digits.
    const auto text = [&](Column column) {
      const auto value = row.read(column);
      if (value.type == Type::text) return value.text;
      anyBlob = anyBlob || value.type == Type::blob;
      return value.type == Type::null ? std::string_view() : row.view(column);
    };
    const std::string_view prevHash = text(kPrevHash);
    if (anyBlob || prevHash != expected) {
      broken("chain");
      break;
    }
    const std::string_view at = text(kAt);
    const std::string_view type = text(kType);
    const std::string_view refId = text(kRefId);
    const std::string_view userId = text(kUserId);
    const std::string_view digest = text(kDigest);
    const std::string_view hash = text(kHash);
    writeEntryText(hashed, prevHash, at, type, refId, userId, digest);
    if (anyBlob || !isHexOf(journalSha256(hashed), hash)) {
      broken("hash");
      break;
    }
    if (type == "sale" && !refId.empty() && !saleEntry(row.integer(kSeq), refId, digest)) {
      broken("sale_modified");
      break;
    }
    expected.assign(hash);
  }
  result.entries = result.ok ? entries : db.value("SELECT count(*) FROM journal").get<std::int64_t>();
  return result;
}

}  // namespace

JournalVerification verifyJournal(Database& db) {
  std::vector<SliceDigests> whole;
  whole.push_back(sliceDigests(db, SaleSlice{}));
  SaleDigestsById saleDigests(std::move(whole));
  return followChain(db, [&](std::int64_t, std::string_view saleId, std::string_view digest) {
    const SaleDigest* sale = saleDigests.find(saleId);
    return sale && isHexOf(sale->digest, digest);
  });
}

JournalVerification verifyJournalSideBySide(Database& db, int threads) {
  if (threads < 2) return verifyJournal(db);
  // The sales in small slices, each taken by whichever thread is free: this one once it has
  // followed the chain, the others from the start, each on a read-only copy of its own.
  const std::vector<SaleSlice> cuts = sliceSales(db, kSlicesPerThread * threads);
  std::vector<SliceDigests> done(cuts.size());
  std::atomic<std::size_t> nextSlice{0};
  const auto takeSlices = [&](Database& connection) {
    for (std::size_t i; (i = nextSlice.fetch_add(1)) < cuts.size();) done[i] = sliceDigests(connection, cuts[i]);
  };
  // Copies first: from here on each connection is used by its own thread only.
  std::vector<std::unique_ptr<Database>> copies;
  for (int i = 1; i < threads; ++i) copies.push_back(db.readOnlyCopy());
  std::vector<std::future<void>> helpers;
  for (auto& copy : copies) helpers.push_back(std::async(std::launch::async, [&takeSlices, &copy] { takeSlices(*copy); }));

  // The sale entries met along the chain, compared once every digest is known.
  struct SaleEntry {
    std::int64_t seq;
    std::size_t at;  // the sale's id, then its digest, in `texts`
    std::size_t idLength;
    std::size_t digestLength;
  };
  std::vector<SaleEntry> saleEntries;
  std::string texts;
  JournalVerification result = followChain(db, [&](std::int64_t seq, std::string_view saleId, std::string_view digest) {
    saleEntries.push_back({seq, texts.size(), saleId.size(), digest.size()});
    texts.append(saleId).append(digest);
    return true;
  });
  takeSlices(db);
  for (auto& helper : helpers) helper.get();

  SaleDigestsById saleDigests(std::move(done));
  for (const auto& entry : saleEntries) {
    const std::string_view saleId(texts.data() + entry.at, entry.idLength);
    const std::string_view digest(texts.data() + entry.at + entry.idLength, entry.digestLength);
    const SaleDigest* sale = saleDigests.find(saleId);
    if (!sale || !isHexOf(sale->digest, digest)) {
      // Every entry met was before the first break of the chain, if any.
      result.ok = false;
      result.brokenAt = entry.seq;
      result.reason = "sale_modified";
      break;
    }
  }
  return result;
}

}  // namespace qasirola::store
