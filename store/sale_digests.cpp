#include "store/sale_digests.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "store/canonical_json.h"
#include "store/database.h"
#include "store/journal.h"

namespace qasirola::store {
namespace {

// Every sale with its lines and payments, grouped by sale: the sale's own row (part 0), its lines by
// id (part 1), its payments by method and amount (part 2), in the order saleDigestRecord reads them.
// Each row's values stand in the order of their field names, the order canonical JSON writes them.
// `plain` says that every value is of its column's declared kind (or NULL); a sale with any other
// value is written by saleDigestRecord itself, which renders reals and refuses blobs its own way.
constexpr std::string_view kSaleRowsSql = R"sql(
SELECT id AS sale, rowid AS sale_row, 0 AS part, NULL AS k1, NULL AS k2,
       typeof(change_due) IN ('integer', 'null') AND typeof(cost_total) IN ('integer', 'null')
         AND typeof(created_at) <> 'blob' AND typeof(credit) IN ('integer', 'null')
         AND typeof(customer_id) <> 'blob' AND typeof(discount) IN ('integer', 'null')
         AND typeof(number) IN ('integer', 'null') AND typeof(paid) IN ('integer', 'null')
         AND typeof(subtotal) IN ('integer', 'null') AND typeof(tax) IN ('integer', 'null')
         AND typeof(total) IN ('integer', 'null') AND typeof(user_id) <> 'blob'
         AND typeof(channel) <> 'blob' AND typeof(delivery_fee) IN ('integer', 'null') AS plain,
       change_due, cost_total, created_at, credit, customer_id, discount, id, number, paid, subtotal, tax, total,
       user_id, channel, delivery_fee
  FROM sales WHERE typeof(id) = 'text'
UNION ALL
SELECT sale_id, NULL, 1, id, NULL,
       typeof(cart_discount) IN ('integer', 'null') AND typeof(color_id) <> 'blob' AND typeof(id) <> 'blob'
         AND typeof(line_discount) IN ('integer', 'null') AND typeof(name) <> 'blob'
         AND typeof(product_id) <> 'blob' AND typeof(qty) IN ('integer', 'null') AND typeof(size_id) <> 'blob'
         AND typeof(tax) IN ('integer', 'null') AND typeof(total) IN ('integer', 'null')
         AND typeof(unit_cost) IN ('integer', 'null') AND typeof(unit_price) IN ('integer', 'null'),
       cart_discount, color_id, id, line_discount, name, product_id, qty, size_id, tax, total, unit_cost, unit_price,
       NULL, NULL, NULL
  FROM sale_lines WHERE typeof(sale_id) = 'text'
UNION ALL
SELECT sale_id, NULL, 2, method, amount,
       typeof(amount) IN ('integer', 'null') AND typeof(method) <> 'blob',
       amount, method, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL
  FROM sale_payments WHERE typeof(sale_id) = 'text'
ORDER BY sale, part, k1, k2
)sql";

constexpr int kSaleColumn = 0;
constexpr int kSaleRowColumn = 1;
constexpr int kPartColumn = 2;
constexpr int kPlainColumn = 5;
constexpr int kFirstValue = 6;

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

// One sale's rows as they arrive, until the next sale's first row.
struct SaleGroup {
  std::string id;
  std::optional<std::int64_t> row;  // none for lines or payments whose sale does not exist
  bool plain = true;
  std::string sale;
  std::string online;
  std::string lines;
  std::string payments;

  void start(std::string saleId) {
    id = std::move(saleId);
    row.reset();
    plain = true;
    sale.clear();
    online.clear();
    lines.clear();
    payments.clear();
  }

  std::string text() const {
    std::string out;
    out.reserve(lines.size() + payments.size() + sale.size() + online.size() + 48);
    out += "{\"lines\":[";
    out += lines;
    out += "],";
    if (!online.empty()) {
      out += "\"online\":";
      out += online;
      out += ',';
    }
    out += "\"payments\":[";
    out += payments;
    out += "],\"sale\":";
    out += sale;
    out += '}';
    return out;
  }
};

}  // namespace

void eachSaleDigestText(
    Database& db, const std::function<void(std::int64_t saleRow, std::string_view saleId, const std::string& text)>& fn) {
  SaleGroup group;
  bool started = false;
  std::vector<std::pair<std::int64_t, std::string>> unusual;
  auto finish = [&] {
    if (!started || !group.row) return;
    if (group.plain) {
      fn(*group.row, group.id, group.text());
    } else {
      unusual.emplace_back(*group.row, group.id);
    }
  };

  db.each(kSaleRowsSql, nullptr, [&](const Database::Columns& row) {
    std::string saleId = row.text(kSaleColumn);
    if (!started || saleId != group.id) {
      finish();
      group.start(std::move(saleId));
      started = true;
    }
    const std::int64_t part = row.integer(kPartColumn);
    if (part == 0) group.row = row.integer(kSaleRowColumn);
    if (row.integer(kPlainColumn) == 0) group.plain = false;
    if (!group.plain) return;
    switch (part) {
      case 0:
        appendRecord(group.sale, row, kSaleFields);
        // Channel and delivery fee belong to the record only for a sale that is not a counter sale.
        if (row.isNull(kChannelColumn) || row.text(kChannelColumn) != "shop") {
          group.online += "{\"channel\":";
          appendValue(group.online, row, kChannelColumn, Kind::text);
          group.online += ",\"delivery_fee\":";
          appendValue(group.online, row, kDeliveryFeeColumn, Kind::integer);
          group.online += '}';
        }
        break;
      case 1:
        if (!group.lines.empty()) group.lines.push_back(',');
        appendRecord(group.lines, row, kLineFields);
        break;
      default:
        if (!group.payments.empty()) group.payments.push_back(',');
        appendRecord(group.payments, row, kPaymentFields);
        break;
    }
  });
  finish();

  // After the pass, so that no other statement steps while it reads.
  for (const auto& [saleRow, saleId] : unusual) {
    if (const auto record = saleDigestRecord(db, saleId)) fn(saleRow, saleId, canonicalJson(*record));
  }
}

std::vector<SaleDigest> allSaleDigests(Database& db) {
  std::vector<SaleDigest> digests;
  eachSaleDigestText(db, [&](std::int64_t saleRow, std::string_view, const std::string& text) {
    digests.push_back({saleRow, journalSha256(text)});
  });
  std::sort(digests.begin(), digests.end(), [](const SaleDigest& a, const SaleDigest& b) { return a.saleRow < b.saleRow; });
  return digests;
}

}  // namespace qasirola::store
