#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "store/sha256.h"

namespace qasirola::store {

class Database;

// The digest of one sale's digest record, keyed by the sale's rowid.
struct SaleDigest {
  std::int64_t saleRow = 0;
  std::string saleId;
  Sha256Digest digest{};
};

// A slice of the sales, with the lines and payments a shop writes with them: inclusive rowid
// ranges of each table. Any cut gives the right digests; a cut where the rows of a sale part gives
// them more slowly.
struct SaleSlice {
  static constexpr std::int64_t kFirst = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  std::int64_t firstSale = kFirst, lastSale = kLast;
  std::int64_t firstLine = kFirst, lastLine = kLast;
  std::int64_t firstPayment = kFirst, lastPayment = kLast;
};

// One sale's digest record written as canonical JSON, exactly the text of
// canonicalJson(saleDigestRecord(db, id)). `readApart` when the sale was read by a query of its
// own (its values are of unusual kinds, or some of its rows stand away from it); that text is
// always its text, also where the ordered pass gave one.
struct SaleDigestText {
  std::int64_t saleRow = 0;
  std::string_view saleId;
  const std::string& text;
  bool readApart = false;
};

// Calls `fn` with the digest record of every sale of `slice`, read in one pass over the sales,
// their lines and their payments in the order they were written instead of three queries per sale;
// the sales read apart come after the pass.
void eachSaleDigestText(Database& db, const SaleSlice& slice, const std::function<void(const SaleDigestText&)>& fn);
inline void eachSaleDigestText(Database& db, const std::function<void(const SaleDigestText&)>& fn) {
  eachSaleDigestText(db, SaleSlice{}, fn);
}

// The digests of a slice's sales, ordered by saleRow, and of the sales read apart (also of other
// slices), which take precedence.
struct SliceDigests {
  std::vector<SaleDigest> passed;
  std::vector<SaleDigest> readApart;
};
SliceDigests sliceDigests(Database& db, const SaleSlice& slice);
// Every sale's digest once, ordered by saleRow, from the digests of slices in the order of their rows.
std::vector<SaleDigest> mergeSliceDigests(std::vector<SliceDigests> slices);

// The sales cut into `count` slices of about as many rowids each, in the order of their rows.
std::vector<SaleSlice> sliceSales(Database& db, int count);

}  // namespace qasirola::store
