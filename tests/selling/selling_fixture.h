/*
 * Gives the selling tests a fresh shop for each test and short helpers to fill it. SetUp creates
 * the database and then the three users; the helpers work on that database, so a derived SetUp has
 * to call this one first. Operations get their actor, approver and clock through ctxFor, and sell
 * chains priceCart and postSale. No session is opened here: suites that need one call openSession.
 */
#pragma once

#include <gtest/gtest.h>

#include "support/refusal.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "access/users.h"
#include "accounts/customers.h"
#include "accounts/sessions.h"
#include "catalog/products.h"
#include "catalog/stock_ledger.h"
#include "catalog/variants.h"
#include "selling/sale_posting.h"
#include "store/clock.h"
#include "store/context.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/settings.h"

namespace qasirola::selling::testing {

using qasirola::testing::refusal;

// A small shop built through the real operations: an owner, a manager and a cashier (their PINs
// are never used), products saved by the owner, and a clock that moves one second at every reading
// so that records written one after another sort in that order.
class SellingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = store::Database::create();
    owner = addUser("المالك", "owner");
    manager = addUser("المسير", "manager");
    cashier = addUser("الكاشير", "cashier");
  }

  store::Actor addUser(const std::string& name, const std::string& role) {
    const auto user = access::insertUser(*db, {name, role, {"unused", "unused"}});
    return {user.id, user.name, user.role};
  }

  // The clock lambda captures this, so a context must not outlive the fixture. All contexts share
  // one counter, so times keep rising whoever acts.
  store::DomainContext ctxFor(const store::Actor& actor, std::optional<store::Actor> approver = std::nullopt) {
    return {*db, actor, std::move(approver), [this] { return tick(); }};
  }
  store::DomainContext ownerCtx() { return ctxFor(owner); }

  std::string tick() {
    using namespace std::chrono;
    // GoogleTest builds a new fixture for each test, so the first reading is 10:00:00 UTC on 1
    // March 2026 and the second 10:00:01.
    const sys_time<seconds> base = sys_days{year{2026} / 3 / 1} + hours{10};
    return store::toIso(base + seconds{seconds_++});
  }

  // Money is in centimes and taxRate in hundredths of a percent: price 1500 with taxRate 2000 is
  // 15,00 DH at 20 %.
  struct ProductSpec {
    std::string name;
    std::int64_t price = 1000;
    std::int64_t taxRate = 0;
    std::int64_t cost = 0;
    std::optional<double> openingQty = std::nullopt;
    bool trackStock = true;
  };
  std::string product(const ProductSpec& spec) {
    catalog::ProductInput input;
    input.name = spec.name;
    input.price = spec.price;
    input.cost = spec.cost;
    input.taxRate = spec.taxRate;
    input.trackStock = spec.trackStock;
    input.openingQty = spec.openingQty;
    return catalog::saveProduct(ownerCtx(), input);
  }
  // Opening stock given here belongs to the variant alone and doesn't raise the product's own
  // count.
  std::string variant(const std::string& productId, const std::string& kind, const std::string& name,
                      std::int64_t priceDelta = 0, std::optional<double> openingQty = std::nullopt) {
    catalog::VariantInput input;
    input.productId = productId;
    input.kind = kind;
    input.name = name;
    input.priceDelta = priceDelta;
    input.openingQty = openingQty;
    return catalog::saveVariant(ownerCtx(), input);
  }
  std::string customer(const std::string& name, std::int64_t creditLimit = 0, const std::string& phone = "") {
    return accounts::saveCustomer(ownerCtx(), {.name = name, .phone = phone, .creditLimit = creditLimit});
  }
  std::string openSession() { return accounts::openSession(ctxFor(cashier), 0)["id"].get<std::string>(); }
  void setting(const std::string& key, const std::string& value) { store::setSettings(*db, {{key, value}}); }

  // lineDiscount is an amount in centimes, not a percentage: 500 takes 5,00 DH off.
  static CartLine line(const std::string& productId, double qty = 1, double lineDiscount = 0) {
    return {.productId = productId, .qty = qty, .lineDiscount = lineDiscount};
  }
  // A cash sale of the lines, paid exactly.
  PostedSale sell(const std::vector<CartLine>& lines, std::optional<CartDiscount> discount = std::nullopt,
                  std::optional<std::string> customerId = std::nullopt) {
    const auto ctx = ctxFor(owner);
    // Prices the cart first to learn the amount due. Both calls must get the same lines and
    // discount, or the payment would no longer match the total.
    const auto total = priceCart(ctx, lines, discount).total;
    return postSale(ctx, {.lines = lines,
                          .cartDiscount = discount,
                          .payments = {{"cash", static_cast<double>(total)}},
                          .customerId = std::move(customerId)});
  }

  std::int64_t count(const std::string& sql, const store::Params& params = nullptr) {
    // The query has to yield a number: sum over no rows is NULL, and converting that throws.
    return db->value(sql, params).get<std::int64_t>();
  }
  std::int64_t qty(const std::string& productId, std::optional<std::string_view> variantId = std::nullopt) {
    return catalog::stockQty(*db, productId, variantId);
  }
  void expectJournalIntact() {
    const auto check = store::verifyJournal(*db);
    // A failure here is recorded without stopping the test; -1 is shown when the check gives no
    // position.
    EXPECT_TRUE(check.ok) << "broken at " << check.brokenAt.value_or(-1) << ": " << check.reason;
  }

  std::unique_ptr<store::Database> db;
  store::Actor owner, manager, cashier;

 private:
  std::int64_t seconds_ = 0;
};

}  // namespace qasirola::selling::testing
