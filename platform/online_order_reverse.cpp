/*
 * Takes back the sale of an online order. Inside one transaction it builds a return for every unit
 * not yet returned, hands it to the selling code to write, lowers the order's balance by the
 * return's total and journals the reversal. An order already marked reversed leaves before the
 * transaction, so a repeated call writes nothing.
 */
#include <algorithm>

#include "catalog/amounts.h"
#include "platform/online_order_fields.h"
#include "platform/online_orders.h"
#include "selling/returns.h"
#include "selling/sale_records.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/settings.h"

namespace qasirola::platform {
namespace {

using store::Params;
using store::Value;

constexpr std::size_t PLATFORM_STATUS_CHARS = 40;

}  // namespace

void reverseOnlineOrder(const store::DomainContext& ctx, const nlohmann::json& order) {
  auto& db = ctx.db;
  const auto number = orderNumberOf(order);
  const auto cycle = cycleOf(order);
  const auto found = findOnlineOrder(db, number, cycle);
  // Nothing to take back: never imported here, its sale gone, or taken back already.
  if (!found || (*found)["sale_total"].is_null() || (*found)["status"] == "reversed") return;
  const auto& row = *found;
  const std::string saleId = row["sale_id"].get<std::string>();
  const std::string platformStatus = cutMember(order, "status", PLATFORM_STATUS_CHARS).value_or("returned");
  // Any status but "cancelled" gets the word for returned; the label is used only in the return's
  // reason.
  const char* label = platformStatus == "cancelled" ? "ملغى" : "مرجع";

  db.tx([&] {
    const std::string now = store::ctxNow(ctx);
    selling::ReturnRecord record{.id = store::newId(),
                                 .number = store::nextCounter(db, "return"),
                                 .saleId = saleId,
                                 .createdAt = now,
                                 .sessionId = Value(),
                                 .method = "cod",
                                 .reason = "طلب موقع #" + std::to_string(number) + " " + label + " في المنصة",
                                 .restock = false};
    // Sum of the line shares and the least the return can total: lines worth 9000 on a sale with
    // 12000 not yet refunded give a total of 12000.
    std::int64_t linesTotal = 0;
    const auto lines = db.all("SELECT id, qty, total, returned_qty FROM sale_lines WHERE sale_id = ? AND returned_qty < qty "
                              "ORDER BY rowid",
                              Params::array({saleId}));
    for (const auto& line : lines) {
      const auto qty = line["qty"].get<std::int64_t>();
      const auto returned = line["returned_qty"].get<std::int64_t>();
      // For a line of 3 with 1 already returned, the share asked for covers the other 2.
      const auto amount = selling::refundShare(line["total"].get<std::int64_t>(), qty, returned, qty - returned);
      record.lines.push_back({line["id"].get<std::string>(), qty - returned, amount});
      linesTotal += amount;
    }
    // The delivery fee is no line's: what is left of the sale's total comes back with it.
    record.total = std::max(linesTotal, row["sale_total"].get<std::int64_t>() - row["sale_refunded"].get<std::int64_t>());
    selling::writeReturnRows(ctx, record);

    // An order still owing 12000 and reversed for 12000 ends at 0; one settled before had a
    // balance of 0 and goes to -12000, which the shop has to pay back.
    const std::int64_t balance = row["balance"].get<std::int64_t>() - record.total;
    // A balance other than 0 reopens the order by clearing its settlement time; at 0 an earlier
    // time is kept, or now is taken.
    const Value settledAt = balance != 0 ? Value() : row["settled_at"].is_null() ? Value(now) : row["settled_at"];
    db.run(R"(UPDATE online_orders SET status = 'reversed', return_id = ?, reversed_at = ?, platform_status = ?,
                balance = ?, settled_at = ? WHERE id = ?)",
           Params::array({record.id, now, platformStatus, balance, settledAt, row["id"]}));
    store::appendJournal(ctx, "online_reversal", row["id"].get<std::string>(),
                         {{"remoteOrderId", number},
                          {"cycle", cycle},
                          {"platformStatus", platformStatus},
                          {"total", record.total}});
  });
}

}  // namespace qasirola::platform
