/*
 * Computes sales totals for a period by combining stored daily or monthly sums with direct scans
 * of the sales. The cut function splits the period at UTC bucket borders; the whole buckets come
 * from the sums, the uneven ends from the scan functions, and the pieces are added up. When no
 * whole bucket fits, the scan alone answers. The pieces are half-open and adjoin exactly, so each
 * sale falls in one of them, and the result is right only while the summed tables agree with what
 * the scans would find.
 */
#include "accounts/reports_totals.h"

#include <chrono>
#include <cstdio>
#include <unordered_map>

#include "store/clock.h"
#include "store/database.h"

namespace qasirola::accounts {
namespace {

using store::integerOrZero;

// The buckets of the running sums: UTC days (keys of 10 characters) or months (7).
enum class Grain { day, month };

// The key is the leading part of a timestamp: 2026-01-31 for a day, 2026-01 for a month.
std::size_t keyLength(Grain grain) { return grain == Grain::day ? 10 : 7; }

// The key's length tells day from month, so 2026-02 becomes 2026-02-01T00:00:00.000Z.
std::string bucketStart(std::string_view key) {
  return std::string(key) + (key.size() == 7 ? "-01T00:00:00.000Z" : "T00:00:00.000Z");
}

// For a month key sscanf stops after the month and day keeps its 1. Calendar arithmetic carries
// over the borders: 2026-12 gives 2027-01, and 2026-02-28 gives 2026-03-01.
std::string nextBucket(std::string_view key) {
  int year = 0, month = 0, day = 1;
  std::sscanf(std::string(key).c_str(), "%4d-%2d-%2d", &year, &month, &day);
  using namespace std::chrono;
  if (key.size() == 7) {
    const year_month next = year_month{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)}} + months{1};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u", static_cast<int>(next.year()), static_cast<unsigned>(next.month()));
    return buf;
  }
  const sys_days next = sys_days{std::chrono::year{year} / month / day} + days{1};
  return store::toIso(next).substr(0, 10);
}

// A period cut into the whole buckets it covers, [firstKey, endKey), and the parts before and after.
struct Cut {
  // Head and tail may be empty, with equal bounds, when the period starts or ends exactly on a
  // bucket border; scanning them then finds nothing.
  Period head;
  std::string firstKey;
  std::string endKey;
  Period tail;
};

// None when the period covers no whole bucket, or is not in the stored form of timestamps.
std::optional<Cut> cut(const Period& period, Grain grain) {
  const std::size_t length = keyLength(grain);
  constexpr std::size_t ISO_LENGTH = 24;  // 2026-01-31T09:05:07.123Z
  // The bounds are compared as text, which follows time order only when both have the same
  // fixed-width form.
  if (period.from.size() != ISO_LENGTH || period.to.size() != ISO_LENGTH || period.to <= period.from) return std::nullopt;
  std::string firstKey = period.from.substr(0, length);
  // A bucket that began before the period is not whole, so the first key moves on by one. From
  // 2026-01-30T23:00 to 2026-02-02T23:00 by day, the keys are 2026-01-31 and 2026-02-02: two whole
  // days, an hour of head and 23 hours of tail.
  if (bucketStart(firstKey) < period.from) firstKey = nextBucket(firstKey);
  const std::string endKey = period.to.substr(0, length);
  // A span from 23:00 to 23:00 the next day ends here: both keys name the same day, so no whole
  // one lies between.
  if (firstKey >= endKey) return std::nullopt;
  return Cut{{period.from, bucketStart(firstKey)}, firstKey, endKey, {bucketStart(endKey), period.to}};
}

void add(ChannelSales& into, const ChannelSales& more) {
  into.count += more.count;
  into.subtotal += more.subtotal;
  into.discount += more.discount;
  into.total += more.total;
  into.tax += more.tax;
  into.costTotal += more.costTotal;
  into.deliveryFee += more.deliveryFee;
}

void add(PeriodSales& into, const PeriodSales& more) {
  add(into.shop, more.shop);
  add(into.online, more.online);
  // A method missing on the left starts from 0, so methods seen in only one piece are kept.
  for (const auto& [method, amount] : more.byMethod) into.byMethod[method] += amount;
}

}  // namespace

PeriodSales periodSales(store::Database& db, const Period& period) {
  const auto parts = cut(period, Grain::day);
  if (!parts) return scanPeriodSales(db, period);
  PeriodSales sales = scanPeriodSales(db, parts->head);
  add(sales, scanPeriodSales(db, parts->tail));
  const auto keys = store::Params::array({parts->firstKey, parts->endKey});
  PeriodSales days;
  for (const auto& row : db.all(R"(SELECT channel = 'online' AS online, sum(sales_count) AS n, sum(subtotal) AS subtotal,
                                          sum(discount) AS discount, sum(total) AS total, sum(tax) AS tax,
                                          sum(cost_total) AS cost_total, sum(delivery_fee) AS delivery_fee
                                   FROM sales_daily WHERE day >= ? AND day < ? GROUP BY 1)",
                                keys)) {
    auto& channel = integerOrZero(row["online"]) ? days.online : days.shop;
    // Filled by position: the values must follow the field order of ChannelSales, or figures land
    // in the wrong fields without an error, as all are of one type.
    channel = {integerOrZero(row["n"]),   integerOrZero(row["subtotal"]),   integerOrZero(row["discount"]),    integerOrZero(row["total"]),
               integerOrZero(row["tax"]), integerOrZero(row["cost_total"]), integerOrZero(row["delivery_fee"])};
  }
  for (const auto& row : db.all("SELECT method, sum(amount) AS amount FROM payments_daily WHERE day >= ? AND day < ? "
                                "GROUP BY method",
                                keys)) {
    days.byMethod[row["method"].get<std::string>()] = integerOrZero(row["amount"]);
  }
  add(sales, days);
  return sales;
}

ProductSalesById productSales(store::Database& db, const Period& period, const std::optional<std::string>& channel) {
  const auto parts = cut(period, Grain::month);
  if (!parts) return scanProductSales(db, period, channel);
  // A period ending late in a month (a local year ends an hour before the UTC one) reads that
  // month from its sums less the lines after the period, fewer than those before it.
  const std::string nextKey = nextBucket(parts->endKey);
  // For a period ending 2026-12-31T23:00 this is the last hour of December, up to
  // 2027-01-01T00:00.
  const Period after{period.to, bucketStart(nextKey)};
  const auto tailStart = store::parseIso(parts->tail.from);
  const auto end = store::parseIso(period.to);
  const auto afterEnd = store::parseIso(after.to);
  // Compares the time left in the last month with the time used of it. If a timestamp does not
  // parse, the tail is scanned as usual. A period ending exactly at a month's start has an empty
  // tail and also takes that path.
  const bool lessTheRest = tailStart && end && afterEnd && *afterEnd - *end < *end - *tailStart;

  // Summed here in the order the rows are kept (by month): a shop of many products has a row for
  // most of them each month, which a GROUP BY would sort.
  ProductSalesById byProduct;
  std::string id;
  // The upper bound moves one month on when the last month is read whole, and the lines after the
  // period are taken off below. A null third parameter lets both channels through.
  db.each(R"(SELECT product_id, qty, revenue, cost, lines FROM product_sales_monthly
             WHERE month >= ?1 AND month < ?2 AND (?3 IS NULL OR channel = ?3))",
          store::Params::array({parts->firstKey, lessTheRest ? nextKey : parts->endKey,
                                channel ? store::Value(*channel) : store::Value()}),
          [&](const store::Database::Columns& row) {
            // One string is reused as the key, so a new one is not built for each row; try_emplace
            // copies it only for a product not met before.
            id.assign(row.view(0));
            auto& product = byProduct.try_emplace(id).first->second;
            product.qty += row.integer(1);
            product.revenue += row.integer(2);
            product.cost += row.integer(3);
            product.lines += row.integer(4);
          });
  // The sign lets the same loop add a piece or take it away. A product sold only after the period,
  // say 2 lines in the month's sum and 2 in the scan, ends at 0 lines and is erased below.
  const auto addAll = [&](const ProductSalesById& more, std::int64_t sign) {
    for (const auto& [product, sold] : more) {
      auto& into = byProduct[product];
      into.qty += sign * sold.qty;
      into.revenue += sign * sold.revenue;
      into.cost += sign * sold.cost;
      into.lines += sign * sold.lines;
    }
  };
  addAll(scanProductSales(db, parts->head, channel), 1);
  if (lessTheRest) {
    // These lines are already inside the sums read above, since `after` ends where the last month
    // does, so subtracting them leaves exactly the part up to the period's end.
    addAll(scanProductSales(db, after, channel), -1);
  } else {
    addAll(scanProductSales(db, parts->tail, channel), 1);
  }
  // A product whose lines all moved away keeps a row of zeros in the sums, and is no product sold.
  std::erase_if(byProduct, [](const auto& product) { return product.second.lines <= 0; });
  return byProduct;
}

// Reads the sales directly; periodSales uses it for the ends and for periods without a whole day.
// A channel without sales keeps its zeros.
PeriodSales scanPeriodSales(store::Database& db, const Period& period) {
  PeriodSales sales;
  const auto bounds = store::Params::array({period.from, period.to});
  for (const auto& row : db.all(R"(SELECT channel = 'online' AS online, count(*) AS n, sum(subtotal) AS subtotal,
                                          sum(discount) AS discount, sum(total) AS total, sum(tax) AS tax,
                                          sum(cost_total) AS cost_total, sum(delivery_fee) AS delivery_fee
                                   FROM sales WHERE created_at >= ? AND created_at < ? GROUP BY 1)",
                                bounds)) {
    auto& channel = integerOrZero(row["online"]) ? sales.online : sales.shop;
    channel = {integerOrZero(row["n"]),   integerOrZero(row["subtotal"]),   integerOrZero(row["discount"]),    integerOrZero(row["total"]),
               integerOrZero(row["tax"]), integerOrZero(row["cost_total"]), integerOrZero(row["delivery_fee"])};
  }
  // Payments are dated by their sale, not by themselves, so they cover the same sales as the
  // totals above.
  for (const auto& row : db.all(R"(SELECT p.method, sum(p.amount) AS amount FROM sale_payments p
                                   JOIN sales s ON s.id = p.sale_id
                                   WHERE s.created_at >= ? AND s.created_at < ? GROUP BY p.method)",
                                bounds)) {
    sales.byMethod[row["method"].get<std::string>()] = integerOrZero(row["amount"]);
  }
  return sales;
}

ProductSalesById scanProductSales(store::Database& db, const Period& period,
                                  const std::optional<std::string>& channel) {
  ProductSalesById products;
  // A line of 5 sold for 250 at a unit cost of 30, with 2 returned for 100, gives qty 3, revenue
  // 150 and cost 90. Returns count whenever they were made. The coalesce is needed because the sum
  // is null for a product without returns, which would make its revenue null. A fully returned
  // line still counts in lines.
  const auto rows = db.all(
      R"(SELECT l.product_id, sum(l.qty - l.returned_qty) AS qty,
                sum(l.total) - coalesce(sum((SELECT sum(r.amount) FROM return_lines r WHERE r.sale_line_id = l.id)), 0)
                  AS revenue,
                sum((l.qty - l.returned_qty) * l.unit_cost) AS cost, count(*) AS lines
         FROM sales s JOIN sale_lines l ON l.sale_id = s.id
         WHERE s.created_at >= ?1 AND s.created_at < ?2 AND (?3 IS NULL OR s.channel = ?3)
         GROUP BY l.product_id)",
      store::Params::array({period.from, period.to, channel ? store::Value(*channel) : store::Value()}));
  for (const auto& row : rows) {
    products[row["product_id"].get<std::string>()] = {integerOrZero(row["qty"]), integerOrZero(row["revenue"]),
                                                      integerOrZero(row["cost"]), integerOrZero(row["lines"])};
  }
  return products;
}

}  // namespace qasirola::accounts
