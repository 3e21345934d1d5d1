#include "store/sale_digests.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "store/canonical_json.h"
#include "store/database.h"
#include "store/journal.h"

namespace qasirola::store {
namespace {

using Type = Database::Columns::Type;

// The sales, their lines and their payments, each read in the order the rows were written (rowid),
// which needs no sorting: a shop writes a sale's lines and payments together with the sale. A sale
// gives its rowid, a line or a payment its sale's id; then come the values in the order of their
// field names, the order canonical JSON writes them. A sale with a value of another kind than its
// field's, or whose rows are not all where the pass expects them, is written by saleDigestRecord
// itself. Rows of a sale whose id is no text belong to no record.
constexpr std::string_view kSalesSql = R"sql(
SELECT rowid, change_due, cost_total, created_at, credit, customer_id, discount, id, number, paid, subtotal, tax, total,
       user_id, channel, delivery_fee
  FROM sales WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid
)sql";

constexpr std::string_view kLinesSql = R"sql(
SELECT sale_id, cart_discount, color_id, id, line_discount, name, product_id, qty, size_id, tax, total, unit_cost,
       unit_price
  FROM sale_lines WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid
)sql";

constexpr std::string_view kPaymentsSql = R"sql(
SELECT sale_id, amount, method FROM sale_payments WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid
)sql";

constexpr int kSaleRowColumn = 0;  // of a sale
constexpr int kSaleIdColumn = 0;   // of a line or a payment
constexpr int kFirstValue = 1;
// Where the values the parts are sorted by stand.
constexpr int kSaleIdValue = kFirstValue + 6;
constexpr int kLineIdValue = kFirstValue + 2;
constexpr int kPaymentAmountValue = kFirstValue;
constexpr int kPaymentMethodValue = kFirstValue + 1;

enum class Kind { integer, text };

struct Field {
  std::string_view key;  // the field's name as canonical JSON writes it, with its colon
  Kind kind;
  bool nullable = true;
};

// The fields of each part in the order of the query's values (their names' order).
constexpr Field kSaleFields[] = {
    {"\"change_due\":", Kind::integer}, {"\"cost_total\":", Kind::integer}, {"\"created_at\":", Kind::text},
    {"\"credit\":", Kind::integer},     {"\"customer_id\":", Kind::text},   {"\"discount\":", Kind::integer},
    {"\"id\":", Kind::text},            {"\"number\":", Kind::integer},     {"\"paid\":", Kind::integer},
    {"\"subtotal\":", Kind::integer},   {"\"tax\":", Kind::integer},        {"\"total\":", Kind::integer},
    {"\"user_id\":", Kind::text},
};
// Channel and delivery fee follow, read apart: they belong to the record only for a sale that is
// not a counter sale.
constexpr Field kChannelField{"\"channel\":", Kind::text};
constexpr Field kDeliveryFeeField{"\"delivery_fee\":", Kind::integer};
constexpr int kChannelColumn = kFirstValue + static_cast<int>(std::size(kSaleFields));
constexpr int kDeliveryFeeColumn = kChannelColumn + 1;

constexpr Field kLineFields[] = {
    {"\"cart_discount\":", Kind::integer}, {"\"color_id\":", Kind::text},     {"\"id\":", Kind::text, false},
    {"\"line_discount\":", Kind::integer}, {"\"name\":", Kind::text},         {"\"product_id\":", Kind::text},
    {"\"qty\":", Kind::integer},           {"\"size_id\":", Kind::text},      {"\"tax\":", Kind::integer},
    {"\"total\":", Kind::integer},         {"\"unit_cost\":", Kind::integer}, {"\"unit_price\":", Kind::integer},
};

constexpr Field kPaymentFields[] = {{"\"amount\":", Kind::integer, false}, {"\"method\":", Kind::text, false}};

// Writes the field's stored value as canonical JSON writes it for the record read through the
// database; false when the value is not of the field's kind, for which that text would differ.
bool appendValue(std::string& out, const Database::Columns& row, int column, const Field& field) {
  const auto value = row.read(column);
  switch (value.type) {
    case Type::null:
      out += "null";
      return field.nullable;
    case Type::text:
      if (field.kind != Kind::text) return false;
      appendCanonicalText(out, value.text);
      return true;
    case Type::integer: {
      if (field.kind != Kind::integer) return false;
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, value.integer).ptr;
      out.append(digits, end);
      return true;
    }
    default:
      return false;
  }
}

// Writes the record of `fields` from the row's values; false, with `out` unfinished, when a value
// is not of its field's kind.
template <std::size_t N>
bool appendRecord(std::string& out, const Database::Columns& row, const Field (&fields)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    out.append(i == 0 ? "{" : ",");
    out.append(fields[i].key);
    if (!appendValue(out, row, kFirstValue + static_cast<int>(i), fields[i])) return false;
  }
  out.append("}");
  return true;
}

// A line or a payment of the sale being read: its sort keys and its text. The list keeps its
// strings from one sale to the next so that a busy year's pass allocates almost nothing.
struct Part {
  std::string key;
  std::int64_t amount = 0;
  std::string text;
};

class Parts {
 public:
  void clear() { size_ = 0; }
  Part& add() {
    if (size_ == parts_.size()) parts_.emplace_back();
    Part& part = parts_[size_++];
    part.key.clear();
    part.amount = 0;
    part.text.clear();
    return part;
  }
  // The texts joined by commas, in the order of their keys.
  void appendSorted(std::string& out) {
    order_.resize(size_);
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
      const Part& x = parts_[a];
      const Part& y = parts_[b];
      if (x.key != y.key) return x.key < y.key;
      if (x.amount != y.amount) return x.amount < y.amount;
      return x.text < y.text;
    });
    for (std::size_t i = 0; i < size_; ++i) {
      if (i > 0) out.push_back(',');
      out += parts_[order_[i]].text;
    }
  }

 private:
  std::vector<Part> parts_;
  std::vector<std::size_t> order_;
  std::size_t size_ = 0;
};

// One sale's record as the pass writes it.
struct SaleGroup {
  std::string id;
  std::string sale;
  std::string online;
  Parts lines;     // by id
  Parts payments;  // by method and amount
  bool plain = true;

  void clear() {
    sale.clear();
    online.clear();
    lines.clear();
    payments.clear();
    plain = true;
  }

  void writeText(std::string& out) {
    out.clear();
    out += "{\"lines\":[";
    lines.appendSorted(out);
    out += "],";
    if (!online.empty()) {
      out += "\"online\":";
      out += online;
      out += ',';
    }
    out += "\"payments\":[";
    payments.appendSorted(out);
    out += "],\"sale\":";
    out += sale;
    out += '}';
  }
};

// Reads the rows of `cursor` that belong to the sale `saleId`, where a shop writes them: right after
// the sale's own row. A row of the next sale ends the sale; any other row is out of place, and its
// sale is noted in `misplaced` to be read by a query of its own.
template <class Take>
void takeRowsOf(Database::Cursor& cursor, bool& more, std::string_view saleId, const std::string_view* nextId,
                std::unordered_set<std::string>& misplaced, Take&& take) {
  for (; more; more = cursor.next()) {
    const auto key = cursor.columns().read(kSaleIdColumn);
    if (key.type != Type::text) continue;
    if (key.text == saleId) {
      take(cursor.columns());
    } else if (nextId && key.text == *nextId) {
      return;
    } else {
      misplaced.emplace(key.text);
    }
  }
}

// Moves to the next sale whose id is text; false when there is none.
bool nextSale(Database::Cursor& sales) {
  while (sales.next()) {
    if (sales.columns().read(kSaleIdValue).type == Type::text) return true;
  }
  return false;
}

}  // namespace

void eachSaleDigestText(Database& db, const SaleSlice& slice, const std::function<void(const SaleDigestText&)>& fn) {
  std::vector<std::pair<std::int64_t, std::string>> unusual;
  std::unordered_set<std::string> misplaced;
  {
    Database::Cursor sales(db, kSalesSql, Params::array({slice.firstSale, slice.lastSale}));
    Database::Cursor lines(db, kLinesSql, Params::array({slice.firstLine, slice.lastLine}));
    Database::Cursor payments(db, kPaymentsSql, Params::array({slice.firstPayment, slice.lastPayment}));
    bool moreLines = lines.next();
    bool morePayments = payments.next();
    SaleGroup group;
    std::string text;
    for (bool moreSales = nextSale(sales); moreSales;) {
      const auto& row = sales.columns();
      group.clear();
      group.id.assign(row.view(kSaleIdValue));
      const std::int64_t saleRow = row.integer(kSaleRowColumn);
      group.plain = appendRecord(group.sale, row, kSaleFields);
      if (const auto channel = row.read(kChannelColumn); channel.type != Type::text || channel.text != "shop") {
        group.online.append("{");
        group.online.append(kChannelField.key);
        group.plain = appendValue(group.online, row, kChannelColumn, kChannelField) && group.plain;
        group.online.append(",");
        group.online.append(kDeliveryFeeField.key);
        group.plain = appendValue(group.online, row, kDeliveryFeeColumn, kDeliveryFeeField) && group.plain;
        group.online.append("}");
      }
      // One sale ahead: the next sale's first row ends this one's. Its id stays readable while the
      // other two queries step.
      moreSales = nextSale(sales);
      const std::string_view nextSaleId = moreSales ? sales.columns().view(kSaleIdValue) : std::string_view();
      const std::string_view* nextId = moreSales ? &nextSaleId : nullptr;

      takeRowsOf(lines, moreLines, group.id, nextId, misplaced, [&](const Database::Columns& line) {
        if (!group.plain) return;
        Part& part = group.lines.add();
        group.plain = appendRecord(part.text, line, kLineFields);
        part.key.assign(line.view(kLineIdValue));
      });
      takeRowsOf(payments, morePayments, group.id, nextId, misplaced, [&](const Database::Columns& payment) {
        if (!group.plain) return;
        Part& part = group.payments.add();
        group.plain = appendRecord(part.text, payment, kPaymentFields);
        part.key.assign(payment.view(kPaymentMethodValue));
        part.amount = payment.integer(kPaymentAmountValue);
      });
      if (group.plain) {
        group.writeText(text);
        fn({saleRow, group.id, text, false});
      } else {
        unusual.emplace_back(saleRow, group.id);
      }
    }
  }

  // After the pass, so that no other statement steps while it reads: sales with a value of an
  // unusual kind, then those with a row out of place (whose text above was short of it), which may
  // be sales of another slice.
  const auto readApart = [&](std::int64_t saleRow, const std::string& saleId) {
    const auto record = saleDigestRecord(db, saleId);
    if (!record) return;
    std::string text;
    try {
      text = canonicalJson(*record);
    } catch (const std::invalid_argument&) {
      return;  // binary data where a sale holds text or numbers: its digest matches nothing
    }
    fn({saleRow, saleId, text, true});
  };
  for (const auto& [saleRow, saleId] : unusual) {
    misplaced.erase(saleId);
    readApart(saleRow, saleId);
  }
  for (const auto& saleId : misplaced) {
    const auto saleRow = db.value("SELECT rowid FROM sales WHERE id = ? AND typeof(id) = 'text'", Params::array({saleId}));
    if (saleRow.is_number_integer()) readApart(saleRow.get<std::int64_t>(), saleId);
  }
}

SliceDigests sliceDigests(Database& db, const SaleSlice& slice) {
  SliceDigests digests;
  eachSaleDigestText(db, slice, [&](const SaleDigestText& sale) {
    auto& into = sale.readApart ? digests.readApart : digests.passed;
    into.push_back({sale.saleRow, std::string(sale.saleId), journalSha256(sale.text)});
  });
  return digests;
}

std::vector<SaleDigest> mergeSliceDigests(std::vector<SliceDigests> slices) {
  const auto byRow = [](const SaleDigest& a, const SaleDigest& b) { return a.saleRow < b.saleRow; };
  std::vector<SaleDigest> passed;
  std::vector<SaleDigest> readApart;
  for (auto& slice : slices) {
    if (passed.empty()) {
      passed = std::move(slice.passed);
    } else {
      passed.insert(passed.end(), std::make_move_iterator(slice.passed.begin()),
                    std::make_move_iterator(slice.passed.end()));
    }
    readApart.insert(readApart.end(), std::make_move_iterator(slice.readApart.begin()),
                     std::make_move_iterator(slice.readApart.end()));
  }
  if (readApart.empty()) return passed;
  std::stable_sort(readApart.begin(), readApart.end(), byRow);
  // Both ordered by row: a sale read apart replaces what the pass gave for it.
  std::vector<SaleDigest> merged;
  merged.reserve(passed.size() + readApart.size());
  auto next = readApart.begin();
  for (auto& digest : passed) {
    while (next != readApart.end() && next->saleRow < digest.saleRow) merged.push_back(std::move(*next++));
    if (next != readApart.end() && next->saleRow == digest.saleRow) continue;
    merged.push_back(std::move(digest));
  }
  while (next != readApart.end()) merged.push_back(std::move(*next++));
  // A sale read apart by two slices is given twice, with the same text.
  merged.erase(std::unique(merged.begin(), merged.end(),
                           [](const SaleDigest& a, const SaleDigest& b) { return a.saleRow == b.saleRow; }),
               merged.end());
  return merged;
}

namespace {

// The first and last rowid of a table, each read from its end of the table; nullopt when empty.
std::optional<std::pair<std::int64_t, std::int64_t>> rowidRange(Database& db, std::string_view table) {
  const std::string name(table);
  const auto range = db.get("SELECT (SELECT min(rowid) FROM " + name + ") AS first, (SELECT max(rowid) FROM " + name +
                            ") AS last");
  if (!range || !(*range)["first"].is_number_integer()) return std::nullopt;
  return std::pair{(*range)["first"].get<std::int64_t>(), (*range)["last"].get<std::int64_t>()};
}

// The first row of `table` (sale_lines or sale_payments, whose rowids span `range`) from which on
// the rows belong to sales at or after the sale row `saleRow`, found by halving on the rowids: rows
// follow their sales.
std::int64_t firstRowFromSale(Database& db, std::string_view table,
                              const std::optional<std::pair<std::int64_t, std::int64_t>>& range, std::int64_t saleRow) {
  if (!range) return SaleSlice::kLast;
  const std::string saleOf = "SELECT s.rowid FROM " + std::string(table) +
                             " r JOIN sales s ON s.id = r.sale_id WHERE r.rowid >= ? ORDER BY r.rowid LIMIT 1";
  // The answer lies in [low, high + 1]; high + 1 when no row belongs to a sale that late. A row at
  // the very first rowid stays with the slice before, so the cut minus one is always a rowid.
  std::int64_t low = std::max(range->first, SaleSlice::kFirst + 1);
  std::int64_t high = range->second;
  if (high == SaleSlice::kLast) return SaleSlice::kLast;
  ++high;
  while (low < high) {
    const auto middle = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(low) + (static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low)) / 2);
    const Value sale = db.value(saleOf, Params::array({middle}));
    if (!sale.is_number_integer() || sale.get<std::int64_t>() >= saleRow) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

}  // namespace

std::vector<SaleSlice> sliceSales(Database& db, int count) {
  std::vector<SaleSlice> slices(static_cast<std::size_t>(std::max(count, 1)));
  const auto sales = rowidRange(db, "sales");
  if (slices.size() == 1 || !sales) return {SaleSlice{}};
  const auto [first, last] = *sales;
  // In unsigned arithmetic: the rowids may span the whole range of a 64-bit number.
  const auto span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
  if (span == 0) return {SaleSlice{}};
  const std::uint64_t n = slices.size();
  const auto lineRows = rowidRange(db, "sale_lines");
  const auto paymentRows = rowidRange(db, "sale_payments");
  std::int64_t line = SaleSlice::kFirst;
  std::int64_t payment = SaleSlice::kFirst;
  for (std::size_t i = 1; i < slices.size(); ++i) {
    const std::uint64_t offset = span / n * i + span % n * i / n;  // span * i / n without overflow
    const auto cut = static_cast<std::int64_t>(static_cast<std::uint64_t>(first) + offset + 1);
    // Cuts that never go back, whatever order the rows stand in.
    line = std::max(line, firstRowFromSale(db, "sale_lines", lineRows, cut));
    payment = std::max(payment, firstRowFromSale(db, "sale_payments", paymentRows, cut));
    slices[i - 1].lastSale = cut - 1;
    slices[i].firstSale = cut;
    slices[i - 1].lastLine = line - 1;
    slices[i].firstLine = line;
    slices[i - 1].lastPayment = payment - 1;
    slices[i].firstPayment = payment;
  }
  return slices;
}

}  // namespace qasirola::store
