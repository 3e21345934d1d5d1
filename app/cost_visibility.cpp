#include "app/cost_visibility.h"

#include <array>
#include <string_view>

#include "access/permissions.h"

namespace qasirola::app {
namespace {

// Every field, in every record the core answers with, that holds a cost or is made from one.
constexpr std::array<std::string_view, 7> COST_FIELDS = {"cost",      "unit_cost", "unitCost",        "cost_total",
                                                         "costTotal", "costValue", "lastPurchaseCost"};

void removeCosts(Json& value) {
  if (value.is_object()) {
    for (const auto field : COST_FIELDS) value.erase(std::string(field));
    for (auto& [key, inner] : value.items()) removeCosts(inner);
  } else if (value.is_array()) {
    for (auto& inner : value) removeCosts(inner);
  }
}

}  // namespace

Json costsFor(const store::DomainContext& ctx, Json result) {
  if (!access::can(ctx, "view_costs")) removeCosts(result);
  return result;
}

}  // namespace qasirola::app
