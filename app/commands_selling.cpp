#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "access/approval.h"
#include "access/permissions.h"
#include "app/args.h"
#include "app/cart_args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/cost_visibility.h"
#include "app/guarded.h"
#include "app/session.h"
#include "catalog/money.h"
#include "selling/cart.h"
#include "selling/receipts.h"
#include "selling/return_pricing.h"
#include "selling/returns.h"
#include "selling/sale_posting.h"
#include "selling/sales_history.h"
#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::app {
namespace {

// No record means no discount at all. A record without a type still yields a discount, with an
// empty type and, if the value is missing too, 0, for the pricing to judge.
std::optional<selling::CartDiscount> cartDiscount(const Json& args) {
  const Json* discount = optionalRecord(args, "cartDiscount");
  if (!discount) return std::nullopt;
  return selling::CartDiscount{optionalText(*discount, "type").value_or(""), numberArg(*discount, "value", 0)};
}

selling::SaleRequest saleRequest(const Json& args) {
  selling::SaleRequest request{.lines = cartLines(args),
                               .cartDiscount = cartDiscount(args),
                               .customerId = optionalText(args, "customerId"),
                               .customerName = optionalText(args, "customerName"),
                               .customerPhone = optionalText(args, "customerPhone"),
                               .note = optionalText(args, "note")};
  // A payment without an amount becomes NaN and not 0, so postSale can tell it from a payment of
  // nothing.
  for (const auto& payment : recordList(args, "payments")) {
    request.payments.push_back({optionalText(payment, "method").value_or(""),
                                numberArg(payment, "amount", std::numeric_limits<double>::quiet_NaN())});
  }
  return request;
}

selling::ReturnRequest returnRequest(const Json& args) {
  // Goods go back to stock unless the caller says otherwise: an absent `restock` means true.
  selling::ReturnRequest request{.saleId = argText(args, "saleId"),
                                 .method = optionalText(args, "method").value_or(""),
                                 .restock = args.contains("restock") ? argBool(args, "restock") : true,
                                 .reason = optionalText(args, "reason")};
  for (const auto& line : recordList(args, "lines")) {
    // An unreadable quantity counts as 0, as the return dialog sends it.
    const double qty = numberArg(line, "qty", 0);
    // The fallback of 0 covers a missing quantity and this test covers NaN, so no NaN reaches the
    // return pricing, where comparisons with it would all be false.
    request.lines.push_back({argText(line, "saleLineId"), std::isnan(qty) ? 0 : qty});
  }
  return request;
}

selling::SalesQuery salesQuery(const Json& args) {
  selling::SalesQuery query{.sessionId = optionalText(args, "sessionId"),
                            .channel = optionalText(args, "channel"),
                            .from = optionalText(args, "from"),
                            .to = optionalText(args, "to"),
                            .search = optionalText(args, "search")};
  // NaN marks an absent limit. It fails the finite test, as an infinity does, and the query keeps
  // its own default.
  const double limit = numberArg(args, "limit", std::numeric_limits<double>::quiet_NaN());
  // The clamp keeps the cast defined: 5e12 becomes 1e9 before conversion. Fractions are cut, so
  // 20.7 asks for 20, and negative limits are passed on for searchSales to handle.
  if (std::isfinite(limit)) query.limit = static_cast<std::int64_t>(std::clamp(limit, -1e9, 1e9));
  return query;
}

// The posted sale also holds its discount, which the journal uses; the reply leaves it out.
Json postedSaleJson(const selling::PostedSale& posted) {
  return {{"id", posted.id},
          {"number", posted.number},
          {"total", posted.total},
          {"change", posted.change},
          {"credit", posted.credit}};
}

// What a manager approves, worded by the core from the very cart or return it will post.
ApprovalSubject discountApproval(const store::DomainContext& ctx, const Json& args) {
  // The cart is priced here from the arguments, not from totals the screen shows, so the manager
  // reads the discount and subtotal the core itself computes.
  const auto priced = selling::priceCart(ctx, cartLines(args), cartDiscount(args));
  return {"discount", "خصم " + catalog::formatMoney(priced.discount) + " على " + catalog::formatMoney(priced.subtotal)};
}

ApprovalSubject returnApproval(const store::DomainContext& ctx, const Json& args) {
  // A null value means no sale has this id, and the request for approval ends here with the error
  // instead of producing a reason without a number.
  const auto number = ctx.db.value("SELECT number FROM sales WHERE id = ?", store::Value::array({argText(args, "saleId")}));
  if (number.is_null()) throw store::PosError("الفاتورة غير موجودة.");
  // dump() writes the JSON value as text, so a numeric 42 gives "#42".
  return {"refund", "إرجاع من الفاتورة #" + number.dump()};
}

}  // namespace

void addSellingCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("priceCart", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return costsFor(ctx, selling::toJson(selling::priceCart(ctx, cartLines(args), cartDiscount(args))));
  });

  // A manager's ticket for `discount` lifts a cashier's limit, for this cart only. It was asked
  // with the subtotal in the reason; the journal keeps the shorter "خصم {discount}", in the sale's
  // own transaction.
  session.approvalSubjects().add("postSale", discountApproval);
  registry.addSync("postSale", [&session](const Json& args) {
    // Done by hand and not with addGuarded because the journal text needs the discount of the
    // posted sale, and must be written inside the transaction below.
    const GuardedCall call(session, "postSale", args);
    const auto ctx = call.context();
    access::requirePermission(ctx, "sell");
    // Sale and approval entry stand or fall together: if journalling throws, the sale is rolled
    // back, so no discounted sale remains without its approval.
    const auto posted = ctx.db.tx([&] {
      auto sale = selling::postSale(ctx, saleRequest(args));
      // An approver is set only when a ticket was used; a sale within the cashier's own rights
      // writes no approval entry.
      if (ctx.approver) access::journalApproval(ctx, "discount", "خصم " + catalog::formatMoney(sale.discount));
      return sale;
    });
    return postedSaleJson(posted);
  });

  addGuarded(registry, session, "postReturn", "refund", [](const store::DomainContext& ctx, const Json& args) {
    // The right is checked before the request is built, so a caller without it gets that refusal
    // and not an argument error.
    selling::requireRefundRight(ctx);
    const auto posted = selling::postReturn(ctx, returnRequest(args));
    return Json{{"id", posted.id}, {"number", posted.number}, {"total", posted.total}};
  }, returnApproval);

  // The refund a return would make, shown by the return dialog before it is confirmed.
  registry.addSync("priceReturn", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    // Reads the same arguments as postReturn but posts nothing, so the dialog can call it again on
    // each change.
    const auto priced = selling::priceReturn(ctx, returnRequest(args));
    Json lines = Json::array();
    for (const auto& line : priced.lines) {
      lines.push_back({{"saleLineId", line.saleLineId}, {"qty", line.qty}, {"amount", line.amount}});
    }
    return Json{{"total", priced.total}, {"lines", std::move(lines)}};
  });

  registry.addSync("searchSales", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    Json rows = Json::array();
    // Each row is moved into the reply, which is why the loop takes it by non-const reference.
    for (auto& row : selling::searchSales(ctx, salesQuery(args))) rows.push_back(Json(std::move(row)));
    return costsFor(ctx, std::move(rows));
  });

  registry.addSync("saleDetail", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto detail = selling::saleDetail(ctx, argText(args, "saleId"));
    // An unknown sale answers null and not an error, so the caller must handle null.
    return detail ? costsFor(ctx, Json(*detail)) : Json(nullptr);
  });

  registry.addSync("saleReceipt", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return Json(selling::saleReceipt(ctx.db, argText(args, "saleId")));
  });
}

}  // namespace qasirola::app
