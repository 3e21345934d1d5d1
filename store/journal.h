#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "store/canonical_json.h"
#include "store/context.h"

namespace qasirola::store {

class Database;

inline constexpr std::string_view GENESIS_HASH = "0000000000000000000000000000000000000000000000000000000000000000";

struct JournalVerification {
  bool ok = true;
  std::int64_t entries = 0;
  std::optional<std::int64_t> brokenAt;  // seq of the first bad entry when !ok
  std::string reason;                    // "chain", "hash" or "sale_modified" when !ok
};

// SHA-256 of the UTF-8 text as the shop's journals have always computed it (see sha256.h for the
// one length where it departs from the standard padding).
std::string sha256Hex(std::string_view text);

// Appends one entry; call it last inside the transaction that writes the event's rows.
void appendJournal(const DomainContext& ctx, std::string_view type, std::optional<std::string_view> refId,
                   const nlohmann::json& payload);
JournalVerification verifyJournal(Database& db);
// The same check on `threads` threads: this one follows the chain while the others recompute the
// sales' digests, slice by slice, each on a read-only copy of its own, then joins them. For a
// database with no transaction open (the copies see what is committed).
JournalVerification verifyJournalSideBySide(Database& db, int threads);
// The never-changing fields of a posted sale, or nullopt when the sale does not exist.
std::optional<nlohmann::json> saleDigestRecord(Database& db, std::string_view saleId);

}  // namespace qasirola::store
