/*
 * Turns the screens' requests about online orders into calls of the platform layer and its answers
 * into JSON. Preview and settlement build their request with the same helper, so both read ids,
 * amount and note by the same rules. Listing asks for an open context only; balances, preview and
 * settlement also check `cash_moves` before they build anything from the arguments. Settlement
 * alone is guarded, and its approval reason is worded from the same list of ids.
 */
#include <cmath>

#include "access/permissions.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/replies.h"
#include "app/session.h"
#include "catalog/amounts.h"
#include "platform/online_orders.h"

namespace qasirola::app {
namespace {

// One settlement takes at most what the screen can list and select.
constexpr std::size_t IDS_MAX = 2000;
// Goes to textList together with IDS_MAX in both the settlement request and the approval reason,
// so the two accept exactly the same lists.
constexpr std::size_t ID_CHARS = 64;

// The whole part of the amount typed, or a value every check refuses when it is not a number.
std::optional<std::int64_t> receivedArg(const Json& args) {
  const auto value = optionalNumber(args, "received");
  // No amount typed stays distinct from an unreadable one: the first is an empty optional, the
  // second the refused value below.
  if (!value) return std::nullopt;
  // Must come before the cast: converting NaN, an infinity or a double beyond the int64 range to
  // an integer is undefined behaviour.
  if (!std::isfinite(*value) || std::abs(*value) > static_cast<double>(catalog::MONEY_MAX)) {
    return catalog::UNREADABLE_NUMBER;
  }
  // Truncation goes toward zero, so 12.9 becomes 12 and -12.9 becomes -12; the sign is left for
  // the settlement to judge.
  return static_cast<std::int64_t>(std::trunc(*value));
}

platform::SettlementRequest settlementRequest(const Json& args, std::string method) {
  return {.ids = textList(args, "ids", IDS_MAX, ID_CHARS),
          .method = std::move(method),
          .received = receivedArg(args),
          .note = optionalText(args, "note")};
}

std::string stateArg(const Json& args) {
  // A missing state lists the due orders. The match is exact, so "Due" or an empty text is refused
  // with the message below.
  const auto state = optionalText(args, "state").value_or("due");
  for (const char* known : {"due", "payback", "settled", "reversed", "all"}) {
    if (state == known) return state;
  }
  throw std::invalid_argument("argument state must be due, payback, settled, reversed or all");
}

}  // namespace

void addOnlineOrderCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("listOnlineOrders", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return rowList(platform::listOnlineOrders(ctx, {.from = optionalText(args, "from"),
                                                    .to = optionalText(args, "to"),
                                                    .state = stateArg(args),
                                                    .search = optionalText(args, "search"),
                                                    .limit = listLimit(args)}));
  });

  registry.addSync("onlineBalances", [&session](const Json&) {
    const auto ctx = session.requireContext();
    access::requirePermission(ctx, "cash_moves");
    return Json(nlohmann::json(platform::onlineBalances(ctx.db)));
  });

  registry.addSync("previewOnlineSettlement", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    access::requirePermission(ctx, "cash_moves");
    // The method is passed empty and not read from the arguments, so the preview does not depend
    // on one being chosen.
    return Json(nlohmann::json(platform::previewOnlineSettlement(ctx, settlementRequest(args, ""))));
  });

  addGuarded(registry, session, "settleOnlineOrders", "cash_moves", [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, "cash_moves");
    return Json(nlohmann::json(platform::settleOnlineOrders(ctx, settlementRequest(args, argText(args, "method")))));
  }, [](const store::DomainContext&, const Json& args) {
    return ApprovalSubject{"cash_moves", "تسوية طلبات الموقع (" + std::to_string(textList(args, "ids", IDS_MAX, ID_CHARS).size()) + ")"};
  });
}

}  // namespace qasirola::app
