#include "store/sale_digests.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "store/canonical_json.h"
#include "store/database.h"
#include "store/journal.h"

namespace qasirola::store {
namespace {

// The sales, their lines and their payments, each read in the order the rows were written (rowid),
// which needs no sorting: a shop writes a sale's lines and payments together with the sale. Each
// query gives its grouping key, its sort key within the sale, whether every value is of its column's
// declared kind (`plain`), then the values in the order of their field names, the order canonical
// JSON writes them. A sale with any other value, or whose rows are not all where the pass expects
// them, is written by saleDigestRecord itself.
constexpr std::string_view kSalesSql = R"sql(
SELECT id, rowid,
       typeof(change_due) IN ('integer', 'null') AND typeof(cost_total) IN ('integer', 'null')
         AND typeof(created_at) <> 'blob' AND typeof(credit) IN ('integer', 'null')
         AND typeof(customer_id) <> 'blob' AND typeof(discount) IN ('integer', 'null')
         AND typeof(number) IN ('integer', 'null') AND typeof(paid) IN ('integer', 'null')
         AND typeof(subtotal) IN ('integer', 'null') AND typeof(tax) IN ('integer', 'null')
         AND typeof(total) IN ('integer', 'null') AND typeof(user_id) <> 'blob'
         AND typeof(channel) <> 'blob' AND typeof(delivery_fee) IN ('integer', 'null'),
       change_due, cost_total, created_at, credit, customer_id, discount, id, number, paid, subtotal, tax, total,
       user_id, channel, delivery_fee
  FROM sales WHERE typeof(id) = 'text' ORDER BY rowid
)sql";

constexpr std::string_view kLinesSql = R"sql(
SELECT sale_id, id,
       typeof(id) = 'text'
         AND typeof(cart_discount) IN ('integer', 'null') AND typeof(color_id) <> 'blob'
         AND typeof(line_discount) IN ('integer', 'null') AND typeof(name) <> 'blob'
         AND typeof(product_id) <> 'blob' AND typeof(qty) IN ('integer', 'null') AND typeof(size_id) <> 'blob'
         AND typeof(tax) IN ('integer', 'null') AND typeof(total) IN ('integer', 'null')
         AND typeof(unit_cost) IN ('integer', 'null') AND typeof(unit_price) IN ('integer', 'null'),
       cart_discount, color_id, id, line_discount, name, product_id, qty, size_id, tax, total, unit_cost, unit_price
  FROM sale_lines WHERE typeof(sale_id) = 'text' ORDER BY rowid
)sql";

constexpr std::string_view kPaymentsSql = R"sql(
SELECT sale_id, method, typeof(method) = 'text' AND typeof(amount) = 'integer', amount, method
  FROM sale_payments WHERE typeof(sale_id) = 'text' ORDER BY rowid
)sql";

constexpr int kKeyColumn = 0;
constexpr int kSortColumn = 1;
constexpr int kSaleRowColumn = 1;  // a sale's own row sorts nothing: it gives its rowid there
constexpr int kPlainColumn = 2;
constexpr int kFirstValue = 3;

enum class Kind { integer, text };

struct Field {
  std::string_view name;
  Kind kind;
};

// The fields of each part in the order of the query's values (their names' order).
constexpr Field kSaleFields[] = {
    {"change_due", Kind::integer}, {"cost_total", Kind::integer}, {"created_at", Kind::text},
    {"credit", Kind::integer},     {"customer_id", Kind::text},   {"discount", Kind::integer},
    {"id", Kind::text},            {"number", Kind::integer},     {"paid", Kind::integer},
    {"subtotal", Kind::integer},   {"tax", Kind::integer},        {"total", Kind::integer},
    {"user_id", Kind::text},
};
constexpr int kChannelColumn = kFirstValue + static_cast<int>(std::size(kSaleFields));
constexpr int kDeliveryFeeColumn = kChannelColumn + 1;

constexpr Field kLineFields[] = {
    {"cart_discount", Kind::integer}, {"color_id", Kind::text},  {"id", Kind::text},
    {"line_discount", Kind::integer}, {"name", Kind::text},      {"product_id", Kind::text},
    {"qty", Kind::integer},           {"size_id", Kind::text},   {"tax", Kind::integer},
    {"total", Kind::integer},         {"unit_cost", Kind::integer}, {"unit_price", Kind::integer},
};

constexpr Field kPaymentFields[] = {{"amount", Kind::integer}, {"method", Kind::text}};

void appendValue(std::string& out, const Database::Columns& row, int column, Kind kind) {
  if (row.isNull(column)) {
    out += "null";
  } else if (kind == Kind::text) {
    appendCanonicalText(out, row.text(column));
  } else {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, row.integer(column)).ptr;
    out.append(digits, end);
  }
}

void appendFieldName(std::string& out, std::string_view name) {
  out.push_back('"');
  out.append(name);
  out += "\":";
}

template <std::size_t N>
void appendRecord(std::string& out, const Database::Columns& row, const Field (&fields)[N]) {
  out.push_back('{');
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out.push_back(',');
    appendFieldName(out, fields[i].name);
    appendValue(out, row, kFirstValue + static_cast<int>(i), fields[i].kind);
  }
  out.push_back('}');
}

// One sale's record as the pass writes it.
struct SaleGroup {
  std::string sale;
  std::string online;
  std::vector<std::pair<std::string, std::string>> lines;  // by id
  std::vector<std::tuple<std::string, std::int64_t, std::string>> payments;  // by method and amount
  bool plain = true;

  void clear() {
    sale.clear();
    online.clear();
    lines.clear();
    payments.clear();
    plain = true;
  }

  std::string text() {
    std::sort(lines.begin(), lines.end());
    std::sort(payments.begin(), payments.end());
    std::string out;
    out.reserve(sale.size() + online.size() + 200 * lines.size() + 40 * payments.size() + 48);
    out += "{\"lines\":[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out.push_back(',');
      out += lines[i].second;
    }
    out += "],";
    if (!online.empty()) {
      out += "\"online\":";
      out += online;
      out += ',';
    }
    out += "\"payments\":[";
    for (std::size_t i = 0; i < payments.size(); ++i) {
      if (i > 0) out.push_back(',');
      out += std::get<2>(payments[i]);
    }
    out += "],\"sale\":";
    out += sale;
    out += '}';
    return out;
  }
};

// Reads the rows of `cursor` that belong to the sale `saleId`, where a shop writes them: right after
// the sale's own row. A row of the next sale ends the sale; any other row is out of place, and its
// sale is noted in `misplaced` to be read by a query of its own.
template <class Take>
void takeRowsOf(Database::Cursor& cursor, bool& more, const std::string& saleId, const std::optional<std::string>& nextId,
                std::unordered_set<std::string>& misplaced, Take&& take) {
  while (more) {
    std::string key = cursor.columns().text(kKeyColumn);
    if (key == saleId) {
      take(cursor.columns());
    } else if (nextId && key == *nextId) {
      return;
    } else {
      misplaced.insert(std::move(key));
    }
    more = cursor.next();
  }
}

}  // namespace

void eachSaleDigestText(
    Database& db, const std::function<void(std::int64_t saleRow, std::string_view saleId, const std::string& text)>& fn) {
  std::vector<std::pair<std::int64_t, std::string>> unusual;
  std::unordered_set<std::string> misplaced;
  {
    Database::Cursor sales(db, kSalesSql);
    Database::Cursor lines(db, kLinesSql);
    Database::Cursor payments(db, kPaymentsSql);
    bool moreLines = lines.next();
    bool morePayments = payments.next();
    SaleGroup group;
    for (bool moreSales = sales.next(); moreSales;) {
      const auto& row = sales.columns();
      const std::string saleId = row.text(kKeyColumn);
      const std::int64_t saleRow = row.integer(kSaleRowColumn);
      group.clear();
      group.plain = row.integer(kPlainColumn) != 0;
      appendRecord(group.sale, row, kSaleFields);
      // Channel and delivery fee belong to the record only for a sale that is not a counter sale.
      if (row.isNull(kChannelColumn) || row.text(kChannelColumn) != "shop") {
        group.online += "{\"channel\":";
        appendValue(group.online, row, kChannelColumn, Kind::text);
        group.online += ",\"delivery_fee\":";
        appendValue(group.online, row, kDeliveryFeeColumn, Kind::integer);
        group.online += '}';
      }
      // One sale ahead: the next sale's first row ends this one's.
      moreSales = sales.next();
      const std::optional<std::string> nextId =
          moreSales ? std::optional<std::string>(sales.columns().text(kKeyColumn)) : std::nullopt;

      takeRowsOf(lines, moreLines, saleId, nextId, misplaced, [&](const Database::Columns& line) {
        if (line.integer(kPlainColumn) == 0) group.plain = false;
        if (!group.plain) return;
        std::string text;
        appendRecord(text, line, kLineFields);
        group.lines.emplace_back(line.text(kSortColumn), std::move(text));
      });
      takeRowsOf(payments, morePayments, saleId, nextId, misplaced, [&](const Database::Columns& payment) {
        if (payment.integer(kPlainColumn) == 0) group.plain = false;
        if (!group.plain) return;
        std::string text;
        appendRecord(text, payment, kPaymentFields);
        group.payments.emplace_back(payment.text(kSortColumn), payment.integer(kFirstValue), std::move(text));
      });
      if (group.plain) {
        fn(saleRow, saleId, group.text());
      } else {
        unusual.emplace_back(saleRow, saleId);
      }
    }
  }

  // After the pass, so that no other statement steps while it reads: sales with a value of an
  // unusual kind, then those with a row out of place (whose text above was short of it).
  const auto writeItself = [&](std::int64_t saleRow, const std::string& saleId) {
    const auto record = saleDigestRecord(db, saleId);
    if (!record) return;
    std::string text;
    try {
      text = canonicalJson(*record);
    } catch (const std::invalid_argument&) {
      return;  // binary data where a sale holds text or numbers: its digest matches nothing
    }
    fn(saleRow, saleId, text);
  };
  for (const auto& [saleRow, saleId] : unusual) {
    misplaced.erase(saleId);
    writeItself(saleRow, saleId);
  }
  for (const auto& saleId : misplaced) {
    const auto saleRow = db.value("SELECT rowid FROM sales WHERE id = ? AND typeof(id) = 'text'", Params::array({saleId}));
    if (saleRow.is_number_integer()) writeItself(saleRow.get<std::int64_t>(), saleId);
  }
}

std::vector<SaleDigest> allSaleDigests(Database& db) {
  std::vector<SaleDigest> digests;
  eachSaleDigestText(db, [&](std::int64_t saleRow, std::string_view, const std::string& text) {
    digests.push_back({saleRow, journalSha256(text)});
  });
  // A sale given again comes later with its right text: the last of each row stays.
  std::stable_sort(digests.begin(), digests.end(),
                   [](const SaleDigest& a, const SaleDigest& b) { return a.saleRow < b.saleRow; });
  std::vector<SaleDigest> last;
  last.reserve(digests.size());
  for (const auto& digest : digests) {
    if (!last.empty() && last.back().saleRow == digest.saleRow) {
      last.back() = digest;
    } else {
      last.push_back(digest);
    }
  }
  return last;
}

}  // namespace qasirola::store
