#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::catalog {

// The kinds of stock movement.
inline constexpr std::string_view MOVEMENT_KINDS[] = {"opening",    "sale",   "return",   "purchase",
                                                      "adjustment", "damage", "stocktake"};

// "p:" + product id for the product's own item, "v:" + variant id for a variant's.
std::string stockItemKey(std::string_view productId, std::optional<std::string_view> variantId);
// Creates the item with quantity 0 when it does not exist yet; returns its key.
std::string ensureStockItem(store::Database& db, std::string_view productId,
                            std::optional<std::string_view> variantId, std::string_view time);
// The item's quantity, 0 when there is no item.
std::int64_t stockQty(store::Database& db, std::string_view productId, std::optional<std::string_view> variantId);

struct MovementRequest {
  std::string productId;
  std::optional<std::string> variantId = std::nullopt;  // none for the product's own item
  std::int64_t delta = 0;
  std::string kind;
  std::optional<std::string> refType = std::nullopt;
  std::optional<std::string> refId = std::nullopt;
  std::int64_t unitCost = 0;
  std::optional<std::string> note = std::nullopt;
  // Only counter sales refuse to sell what is not there (or is reserved for website orders).
  bool enforceAvailability = false;
};

// The one way stock changes: writes the movement and moves the item's quantity, inside the caller's
// transaction. Returns the movement id, or nothing when no movement is due (a zero delta or an item
// that does not track stock). Refuses with code "stock" when availability is enforced and lacking.
// No permission check: callers check their own.
std::optional<std::string> applyMovement(const store::DomainContext& ctx, const MovementRequest& request);

}  // namespace qasirola::catalog
