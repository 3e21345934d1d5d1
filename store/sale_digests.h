#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/sha256.h"

namespace qasirola::store {

class Database;

// The digest of one sale's digest record, keyed by the sale's rowid.
struct SaleDigest {
  std::int64_t saleRow = 0;
  Sha256Digest digest{};
};

// Calls `fn` with every sale's digest record written as canonical JSON, exactly the text of
// canonicalJson(saleDigestRecord(db, id)), read in one pass over the sales, their lines and their
// payments in the order they were written instead of three queries per sale. A sale whose rows are
// not where the pass expects them is given again afterwards, read by a query of its own: the last
// text given for a sale is its text.
void eachSaleDigestText(
    Database& db, const std::function<void(std::int64_t saleRow, std::string_view saleId, const std::string& text)>& fn);

// Every sale's digest, ordered by saleRow.
std::vector<SaleDigest> allSaleDigests(Database& db);

}  // namespace qasirola::store
