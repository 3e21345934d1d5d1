/*
 * Gives each catalogue test its own new database with three users in different roles, plus short
 * helpers that save products and read stock or counts through it. SetUp creates the database
 * first, because the actors are built from the user rows inserted into it. The context helpers and
 * the readers dereference that database, so they work only after SetUp, and a test that swaps the
 * database must insert its users again before acting as them.
 */
#pragma once

#include <gtest/gtest.h>

#include "support/refusal.h"

#include <memory>
#include <optional>
#include <string>

#include "access/users.h"
#include "catalog/products.h"
#include "catalog/stock_ledger.h"
#include "store/context.h"
#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::catalog::testing {

using qasirola::testing::refusal;

// A fresh shop with an owner, a manager and a cashier (PINs never match; nobody signs in here)
// and a fixed clock.
class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = store::Database::create();
    owner = actorOf(access::insertUser(*db, {"المالك", "owner", {"unused", "unused"}}));
    manager = actorOf(access::insertUser(*db, {"المسير", "manager", {"unused", "unused"}}));
    cashier = actorOf(access::insertUser(*db, {"الكاشير", "cashier", {"unused", "unused"}}));
  }

  store::DomainContext ctxFor(const store::Actor& actor, std::optional<store::Actor> approver = std::nullopt,
                              std::string now = "2026-03-01T10:00:00.000Z") {
    // The lambda keeps its own copy of now, since the parameter is gone by the time the clock is
    // read.
    return {*db, actor, std::move(approver), [now] { return now; }};
  }
  store::DomainContext ownerCtx() { return ctxFor(owner); }

  // A local product saved by the owner.
  std::string product(const std::string& name, std::optional<std::string> barcode = std::nullopt,
                      std::optional<double> openingQty = std::nullopt) {
    ProductInput input;
    input.name = name;
    input.price = 1000;
    input.barcode = std::move(barcode);
    input.openingQty = openingQty;
    return saveProduct(ownerCtx(), input);
  }

  std::int64_t qty(const std::string& productId, std::optional<std::string_view> variantId = std::nullopt) {
    return stockQty(*db, productId, variantId);
  }
  std::int64_t count(const std::string& sql) { return db->value(sql).get<std::int64_t>(); }

  static store::Actor actorOf(const access::UserRecord& u) { return {u.id, u.name, u.role}; }

  std::unique_ptr<store::Database> db;
  store::Actor owner, manager, cashier;
};

}  // namespace qasirola::catalog::testing
