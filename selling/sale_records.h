#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "selling/cart.h"
#include "store/context.h"
#include "store/database.h"

namespace qasirola::selling {

// The rows of a sale, as counter sales and imported website orders both write them.
struct SaleRecord {
  std::string id{};
  std::int64_t number = 0;
  std::string createdAt{};
  std::string userId{};
  store::Value sessionId = nullptr;  // text or null, as are the four below
  store::Value customerId = nullptr;
  store::Value customerName = nullptr;
  store::Value customerPhone = nullptr;
  store::Value note = nullptr;
  std::int64_t paid = 0;
  std::int64_t changeDue = 0;
  std::int64_t credit = 0;
  std::string channel = "shop";
  std::int64_t deliveryFee = 0;
  store::Value remoteOrderId = nullptr;  // the platform's order number, or null
};

// The sale, its lines and one payment row per {method, amount} above 0; no stock, no journal.
void insertSaleRows(store::Database& db, const SaleRecord& sale, const PricedCart& cart,
                    const std::vector<std::pair<std::string, std::int64_t>>& payments);

struct ReturnedLine {
  std::string saleLineId{};
  std::int64_t qty = 0;
  std::int64_t amount = 0;
};

struct ReturnRecord {
  std::string id{};
  std::int64_t number = 0;
  std::string saleId{};
  std::string createdAt{};
  store::Value sessionId = nullptr;
  std::int64_t total = 0;
  std::int64_t costTotal = 0;
  std::string method{};
  store::Value reason = nullptr;
  bool restock = true;
  std::vector<ReturnedLine> lines{};
};

// The return and its lines, the lines' returned quantities, the sale's refunded total and status,
// then the `return` journal entry. Stock and customer ledgers are the caller's.
void writeReturnRows(const store::DomainContext& ctx, const ReturnRecord& record);

}  // namespace qasirola::selling
