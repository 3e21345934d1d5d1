/*
 * Creates delivery orders from a cart, lists them and asks for one to be retried.
 * deliveryOrderRequest gathers the customer, city, price and cart lines into one request for the
 * selling code. All three commands take their context from the session first, so nothing is read
 * or changed without a signed-in user.
 */
#include "app/args.h"
#include "app/cart_args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/replies.h"
#include "app/session.h"
#include "catalog/amounts.h"
#include "selling/delivery_orders.h"

namespace qasirola::app {
namespace {

// Platform numbers stay within what a JavaScript number holds exactly.
constexpr std::int64_t PLATFORM_NUMBER_MAX = 9'007'199'254'740'991;

// Absent name and phone become "", while address, note and city stay empty optionals. The city id
// may be negative; the estimate must lie from 0 to MONEY_MAX. The lines come from the same
// arguments, not from a nested record.
selling::DeliveryOrderRequest deliveryOrderRequest(const Json& args) {
  return {.customerName = optionalText(args, "customerName").value_or(""),
          .customerPhone = optionalText(args, "customerPhone").value_or(""),
          .address = optionalText(args, "address"),
          .note = optionalText(args, "note"),
          .cityId = optionalWhole(args, "cityId", -PLATFORM_NUMBER_MAX, PLATFORM_NUMBER_MAX),
          .cityName = optionalText(args, "cityName"),
          .deliveryPrice = wholeArg(args, "deliveryPrice"),
          .deliveryEstimate = optionalWhole(args, "deliveryEstimate", 0, catalog::MONEY_MAX),
          .lines = cartLines(args)};
}

}  // namespace

void addDeliveryOrderCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("createDeliveryOrder", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return Json(selling::createDeliveryOrder(ctx, deliveryOrderRequest(args)));
  });

  // Neither needs a permission of its own, only somebody signed in.
  registry.addSync("listDeliveryOrders", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return rowList(selling::listDeliveryOrders(ctx.db, listLimit(args)));
  });

  // Only the database is passed on, but requireContext must stay: it is what demands a signed-in
  // user. The reply is null, so the order's state has to be read again with listDeliveryOrders.
  registry.addSync("retryDeliveryOrder", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    selling::retryDeliveryOrder(ctx.db, argText(args, "id"));
    return Json(nullptr);
  });
}

}  // namespace qasirola::app
