#include "accounts/reports_totals.h"

#include "store/database.h"

namespace qasirola::accounts {
namespace {

std::int64_t whole(const store::Value& value) { return value.is_number() ? value.get<std::int64_t>() : 0; }

}  // namespace

PeriodSales periodSales(store::Database& db, const Period& period) {
  PeriodSales sales;
  const auto bounds = store::Params::array({period.from, period.to});
  for (const auto& row : db.all(R"(SELECT channel = 'online' AS online, count(*) AS n, sum(subtotal) AS subtotal,
                                          sum(discount) AS discount, sum(total) AS total, sum(tax) AS tax,
                                          sum(cost_total) AS cost_total, sum(delivery_fee) AS delivery_fee
                                   FROM sales WHERE created_at >= ? AND created_at < ? GROUP BY 1)",
                                bounds)) {
    auto& channel = whole(row["online"]) ? sales.online : sales.shop;
    channel = {whole(row["n"]),   whole(row["subtotal"]),   whole(row["discount"]),    whole(row["total"]),
               whole(row["tax"]), whole(row["cost_total"]), whole(row["delivery_fee"])};
  }
  for (const auto& row : db.all(R"(SELECT p.method, sum(p.amount) AS amount FROM sale_payments p
                                   JOIN sales s ON s.id = p.sale_id
                                   WHERE s.created_at >= ? AND s.created_at < ? GROUP BY p.method)",
                                bounds)) {
    sales.byMethod[row["method"].get<std::string>()] = whole(row["amount"]);
  }
  return sales;
}

std::map<std::string, ProductSales> productSales(store::Database& db, const Period& period,
                                                 const std::optional<std::string>& channel) {
  std::map<std::string, ProductSales> products;
  const auto rows = db.all(
      R"(SELECT l.product_id, sum(l.qty - l.returned_qty) AS qty,
                sum(l.total) - coalesce(sum((SELECT sum(r.amount) FROM return_lines r WHERE r.sale_line_id = l.id)), 0)
                  AS revenue,
                sum((l.qty - l.returned_qty) * l.unit_cost) AS cost
         FROM sales s JOIN sale_lines l ON l.sale_id = s.id
         WHERE s.created_at >= ?1 AND s.created_at < ?2 AND (?3 IS NULL OR s.channel = ?3)
         GROUP BY l.product_id)",
      store::Params::array({period.from, period.to, channel ? store::Value(*channel) : store::Value()}));
  for (const auto& row : rows) {
    products[row["product_id"].get<std::string>()] = {whole(row["qty"]), whole(row["revenue"]), whole(row["cost"])};
  }
  return products;
}

}  // namespace qasirola::accounts
