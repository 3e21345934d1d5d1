/*
 * Exercises the stock rules at three levels: single movements through applyMovement, manual
 * adjustments and stocktakes that also write a journal entry, and the reports read from the stored
 * rows. Tests usually make a change, then compare both the item's current quantity and the
 * movement rows behind it. Settings, reservations and links to the platform are written straight
 * to the database first, because the calls under test read them from there. Quantities belong to
 * an item, which is either a product or one of its variants, and the two are counted apart.
 */
#include <gtest/gtest.h>

#include "catalog/stock_adjustments.h"
#include "catalog/stock_ledger.h"
#include "catalog/stock_queries.h"
#include "catalog/stocktake.h"
#include "catalog/variants.h"
#include "catalog_fixture.h"
#include "store/journal.h"
#include "store/settings.h"

namespace qasirola::catalog {
namespace {

using testing::CatalogTest;
using testing::refusal;

class StockTest : public CatalogTest {
 protected:
  // Takes a positive number of units and negates it. It is the helper that sets
  // enforceAvailability, so calls that go directly to applyMovement are not held to the
  // availability rules. The result is the movement's id, or nothing when no movement was written.
  std::optional<std::string> sell(const std::string& productId, std::int64_t units,
                                  std::optional<std::string> variantId = std::nullopt) {
    return applyMovement(ownerCtx(), {.productId = productId,
                                      .variantId = variantId,
                                      .delta = -units,
                                      .kind = "sale",
                                      .refType = "sale",
                                      .refId = "s1",
                                      .enforceAvailability = true});
  }
  std::int64_t movements() { return count("SELECT count(*) FROM stock_movements"); }
  void setSetting(const char* key, const char* value) { store::setSettings(*db, {{key, value}}); }
  // Writes the reservation onto the product's own item, not a variant's, and records no movement
  // for it.
  void reserve(const std::string& productId, std::int64_t units) {
    db->run("UPDATE stock_items SET remote_reserved = ? WHERE item_key = ?",
            store::Params::array({units, stockItemKey(productId, std::nullopt)}));
  }
};

TEST_F(StockTest, NegativeStockIsAllowedUnlessTheShopForbidsIt) {
  const auto id = product("سكر", std::nullopt, 2);
  // Tests that a movement id came back. 2 in stock minus 5 sold gives −3, which the default
  // settings accept.
  ASSERT_TRUE(sell(id, 5));
  EXPECT_EQ(qty(id), -3);

  setSetting("allow_negative_stock", "0");
  const auto before = movements();
  // The error passes out through the transaction before refusal catches it, so the checks below
  // look at the state after the rollback.
  const auto refused = refusal([&] {
    db->tx([&] {
      sell(id, 1);
    });
  });
  EXPECT_STREQ(refused.what(), "الكمية المتوفرة في المخزون غير كافية.");
  EXPECT_EQ(refused.code(), "stock");
  EXPECT_EQ(movements(), before);
  EXPECT_EQ(qty(id), -3);

  // Only counter sales are held back.
  for (const char* kind : {"return", "purchase", "adjustment", "damage", "stocktake"}) {
    // The setting still forbids negative stock and the item is already at −3, yet five movements
    // of −1 go through and bring it to −8.
    EXPECT_TRUE(applyMovement(ownerCtx(), {.productId = id, .delta = -1, .kind = kind})) << kind;
  }
  EXPECT_EQ(qty(id), -8);
}

TEST_F(StockTest, UnitsReservedForWebsiteOrdersAreHeldBackWhenOnlineComesFirst) {
  const auto id = product("هاتف", std::nullopt, 5);
  reserve(id, 3);
  ASSERT_TRUE(sell(id, 3));  // the shop comes first by default
  // Puts the quantity back to 5 directly, so the second half starts from the same figures as the
  // first.
  db->run("UPDATE stock_items SET qty = 5");

  setSetting("reserved_priority", "online");
  // 5 in stock minus 3 reserved leaves 2 for the shop, so selling 3 is refused. Selling 2 passes
  // and leaves exactly the 3 reserved units.
  const auto refused = refusal([&] { sell(id, 3); });
  EXPECT_STREQ(refused.what(), "الكمية المتاحة للمحل 2 فقط: 3 قطعة محجوزة لطلبات أونلاين مؤكدة.");
  EXPECT_EQ(refused.code(), "stock");
  ASSERT_TRUE(sell(id, 2));
  EXPECT_EQ(qty(id), 3);

  // Below the reservation, nothing is available: the figure never goes negative.
  db->run("UPDATE stock_items SET qty = 1");
  EXPECT_STREQ(refusal([&] { sell(id, 1); }).what(), "الكمية المتاحة للمحل 0 فقط: 3 قطعة محجوزة لطلبات أونلاين مؤكدة.");
  // The reservation is checked before the negative-stock rule.
  setSetting("allow_negative_stock", "0");
  // Selling 2 of 1 breaks both rules, so the wording of the refusal shows which one was checked
  // first.
  EXPECT_STREQ(refusal([&] { sell(id, 2); }).what(), "الكمية المتاحة للمحل 0 فقط: 3 قطعة محجوزة لطلبات أونلاين مؤكدة.");
}

TEST_F(StockTest, WhatAMovementWritesAndWhenItWritesNothing) {
  const auto id = product("زيت");
  const auto before = movements();
  // A movement of zero is not an error: it returns no id and writes no row.
  EXPECT_FALSE(applyMovement(ownerCtx(), {.productId = id, .delta = 0, .kind = "adjustment"}));
  const auto untracked = saveVariant(ownerCtx(), {std::nullopt, id, "color", "أخضر", 0, std::nullopt, false, 0});
  // The product itself is tracked, but the variant is not, and the variant decides: nothing is
  // written and no id comes back.
  EXPECT_FALSE(applyMovement(ownerCtx(), {.productId = id, .variantId = untracked, .delta = 4, .kind = "purchase"}));
  EXPECT_EQ(movements(), before);
  EXPECT_STREQ(refusal([&] { applyMovement(ownerCtx(), {.productId = "x", .delta = 1, .kind = "purchase"}); }).what(),
               "المنتج غير موجود.");
  const auto other = product("آخر");
  // This variant exists, but under another product. Using it with the first product is refused
  // just as if it did not exist.
  const auto foreign = saveVariant(ownerCtx(), {std::nullopt, other, "size", "M", 0, std::nullopt, true, 0});
  EXPECT_STREQ(
      refusal([&] { applyMovement(ownerCtx(), {.productId = id, .variantId = foreign, .delta = 1, .kind = "purchase"}); })
          .what(),
      "خيار المنتج غير موجود.");

  // An item missing for any reason is created on demand.
  db->run("DELETE FROM stock_items WHERE item_key = ?", store::Params::array({stockItemKey(id, std::nullopt)}));
  // The item row is gone, so it is made again from 0 and ends at 6. The user and the time of the
  // movement come from the context, the rest from the request.
  const auto movementId = applyMovement(ctxFor(manager, std::nullopt, "2026-04-01T09:00:00.000Z"),
                                        {.productId = id, .delta = 6, .kind = "purchase", .refType = "purchase",
                                         .refId = "pu1", .unitCost = 450, .note = "فاتورة"});
  ASSERT_TRUE(movementId);
  const auto m = *db->get("SELECT * FROM stock_movements WHERE id = ?", store::Params::array({*movementId}));
  EXPECT_EQ(m["item_key"], "p:" + id);
  EXPECT_EQ(m["delta"], 6);
  EXPECT_EQ(m["ref_type"], "purchase");
  EXPECT_EQ(m["ref_id"], "pu1");
  EXPECT_EQ(m["unit_cost"], 450);
  EXPECT_EQ(m["note"], "فاتورة");
  EXPECT_EQ(m["user_id"], manager.id);
  EXPECT_EQ(m["created_at"], "2026-04-01T09:00:00.000Z");
  EXPECT_EQ(qty(id), 6);
}

TEST_F(StockTest, OnlyItemsLinkedToThePlatformWaitToBeSent) {
  const auto local = product("محلي");
  const auto linked = product("منصة");
  db->run("UPDATE products SET remote_id = 77, origin = 'platform' WHERE id = ?", store::Params::array({linked}));
  const auto linkedSize = saveVariant(ownerCtx(), {std::nullopt, linked, "size", "L", 0, std::nullopt, true, 0});
  // A variant's movement waits to be sent only when both the variant and its product are linked.
  // The cases below cover a linked variant, an unlinked one under a linked product, and a linked
  // one under a local product.
  db->run("UPDATE variants SET remote_id = 5 WHERE id = ?", store::Params::array({linkedSize}));
  const auto localSize = saveVariant(ownerCtx(), {std::nullopt, linked, "size", "XL", 0, std::nullopt, true, 0});
  const auto localProductSize = saveVariant(ownerCtx(), {std::nullopt, local, "size", "S", 0, std::nullopt, true, 0});
  db->run("UPDATE variants SET remote_id = 6 WHERE id = ?", store::Params::array({localProductSize}));

  const struct {
    std::string product;
    std::optional<std::string> variant;
    const char* state;
  } cases[] = {
      {local, std::nullopt, "local"},        {linked, std::nullopt, "pending"},
      {linked, linkedSize, "pending"},       {linked, localSize, "local"},
      {local, localProductSize, "local"},
  };
  for (const auto& c : cases) {
    const auto id = applyMovement(ownerCtx(), {.productId = c.product, .variantId = c.variant, .delta = 1, .kind = "purchase"});
    // Reading the id without a check relies on tracked items and a delta of 1, for which a
    // movement is written.
    EXPECT_EQ(db->value("SELECT sync_state FROM stock_movements WHERE id = ?", store::Params::array({*id})), c.state);
  }
}

TEST_F(StockTest, AdjustingChecksTheQuantityAndJournalsTheRequest) {
  ProductInput input;
  input.name = "علبة";
  input.price = 900;
  input.cost = 600;
  const auto id = saveProduct(ownerCtx(), input);
  const auto size = saveVariant(ownerCtx(), {std::nullopt, id, "size", "كبير", 0, std::nullopt, true, 0});

  // Zero and a missing quantity get the same refusal, unlike applyMovement, which quietly skips a
  // zero.
  for (const auto delta : {std::optional<std::int64_t>(0), std::optional<std::int64_t>()}) {
    EXPECT_STREQ(refusal([&] { adjustStock(ownerCtx(), {id, std::nullopt, delta, "adjustment", std::nullopt}); }).what(),
                 "أدخل كمية صحيحة غير الصفر.");
  }
  EXPECT_EQ(refusal([&] { adjustStock(ctxFor(cashier), {id, std::nullopt, 1, "adjustment", std::nullopt}); }).code(),
            "forbidden");
  // Turns tracking off for the product only. The variant made above keeps its own setting, which
  // the successful adjustment further down depends on.
  db->run("UPDATE products SET track_stock = 0 WHERE id = ?", store::Params::array({id}));
  EXPECT_STREQ(refusal([&] { adjustStock(ownerCtx(), {id, std::nullopt, 1, "adjustment", std::nullopt}); }).what(),
               "هذا المنتج لا يتتبع المخزون.");
  // None of the refused adjustments may leave a journal entry.
  EXPECT_EQ(count("SELECT count(*) FROM journal"), 0);

  // The variant item tracks on its own; the product's total is not touched.
  adjustStock(ctxFor(cashier, manager), {id, size, -2, "damage", "مكسور"});
  EXPECT_EQ(qty(id, size), -2);
  EXPECT_EQ(qty(id), 0);
  // No filter is needed: both items opened at zero and so wrote no opening movement, which leaves
  // the damage as the single row.
  const auto m = *db->get("SELECT * FROM stock_movements");
  EXPECT_EQ(m["kind"], "damage");
  // The variant has no cost of its own here; the movement takes the product's 600.
  EXPECT_EQ(m["unit_cost"], 600);
  EXPECT_EQ(m["note"], "مكسور");
  const auto entry = *db->get("SELECT * FROM journal");
  EXPECT_EQ(entry["type"], "stock_adjust");
  EXPECT_EQ(entry["ref_id"], m["id"]);
  EXPECT_EQ(entry["user_id"], cashier.id);
  // The digest is computed again from the expected request, so a renamed key, a missing field or a
  // changed value in what is journalled would show up as a different hash.
  const nlohmann::json payload = {
      {"productId", id}, {"variantId", size}, {"delta", -2}, {"reason", "damage"}, {"note", "مكسور"}};
  EXPECT_EQ(entry["digest"], store::sha256Hex(store::canonicalJson(payload)));
  EXPECT_TRUE(store::verifyJournal(*db).ok);
}

TEST_F(StockTest, AStocktakeWritesTheDifferencesUnderOneIdAndOneJournalEntry) {
  const auto rice = product("أرز", std::nullopt, 10);
  const auto oil = product("زيت", std::nullopt, 4);
  const auto shirt = product("قميص", std::nullopt, 1);
  const auto red = saveVariant(ownerCtx(), {std::nullopt, shirt, "color", "أحمر", 0, std::nullopt, true, 3});
  sell(rice, 2);  // sold while counting: the count compares with the quantity now

  // Taken after the sale, so the difference further down counts the stocktake's own movements and
  // nothing else.
  const auto before = movements();
  // Rice opened at 10 and sold 2, so counting 7 against 8 gives −1. Oil matches its 4 and writes
  // nothing. The red shirt goes from 3 to 5, giving +2. The result is the number of items changed,
  // 2, not the number counted.
  const auto changed = commitStocktake(
      ownerCtx(), {{rice, std::nullopt, 7}, {oil, std::nullopt, 4}, {shirt, red, 5}}, std::string("جرد مارس"));
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(qty(rice), 7);
  EXPECT_EQ(qty(shirt, red), 5);
  EXPECT_EQ(qty(shirt), 1);
  // Insertion order follows the order of the counts, so the first row is the rice and the second
  // the red shirt.
  const auto written = db->all("SELECT * FROM stock_movements WHERE kind = 'stocktake' ORDER BY rowid");
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(movements(), before + 2);
  EXPECT_EQ(written[0]["delta"], -1);
  EXPECT_EQ(written[1]["delta"], 2);
  EXPECT_EQ(written[0]["ref_type"], "stocktake");
  EXPECT_EQ(written[0]["ref_id"], written[1]["ref_id"]);
  EXPECT_EQ(written[0]["note"], "جرد مارس");

  const auto entries = db->all("SELECT * FROM journal");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["type"], "stocktake");
  EXPECT_EQ(entries[0]["ref_id"], written[0]["ref_id"]);
  // The journal covers all the counts, including the oil that did not change, and a count without
  // a variant carries an explicit null.
  const nlohmann::json payload = {{"counts",
                                   {{{"productId", rice}, {"variantId", nullptr}, {"counted", 7}},
                                    {{"productId", oil}, {"variantId", nullptr}, {"counted", 4}},
                                    {{"productId", shirt}, {"variantId", red}, {"counted", 5}}}},
                                  {"note", "جرد مارس"}};
  EXPECT_EQ(entries[0]["digest"], store::sha256Hex(store::canonicalJson(payload)));

  // A bad count undoes the whole stocktake.
  for (const auto bad : {std::optional<std::int64_t>(-1), std::optional<std::int64_t>()}) {
    // The rice line is valid and comes first; it would set the item to 0. Only when the bad oil
    // line undoes it as well does the rice still stand at 7 below.
    EXPECT_STREQ(refusal([&] { commitStocktake(ownerCtx(), {{rice, std::nullopt, 0}, {oil, std::nullopt, bad}}, {}); })
                     .what(),
                 "الكمية المعدودة غير صالحة.");
  }
  EXPECT_EQ(qty(rice), 7);
  EXPECT_EQ(count("SELECT count(*) FROM journal"), 1);

  // An empty stocktake still leaves its entry.
  EXPECT_EQ(commitStocktake(ownerCtx(), {}, std::nullopt), 0);
  // One entry from the first stocktake and one from the empty one. The two refused attempts added
  // none.
  EXPECT_EQ(count("SELECT count(*) FROM journal WHERE type = 'stocktake'"), 2);
  EXPECT_EQ(refusal([&] { commitStocktake(ctxFor(cashier), {}, std::nullopt); }).code(), "forbidden");
  EXPECT_TRUE(store::verifyJournal(*db).ok);
}

TEST_F(StockTest, TheStockCardWalksBackFromTodaysQuantity) {
  ProductInput input;
  input.name = "دفتر";
  input.price = 1500;
  input.cost = 700;
  input.openingQty = 10;
  const auto id = saveProduct(ctxFor(owner, std::nullopt, "2026-01-01T08:00:00.000Z"), input);
  // Its opening movement is stamped in March, later than the product's own movements. It still
  // does not appear on the card below, because the rows listed there are those of the product's
  // own item.
  const auto blue = saveVariant(ownerCtx(), {std::nullopt, id, "color", "أزرق", 0, std::nullopt, true, 2});
  const auto size = saveVariant(ownerCtx(), {std::nullopt, id, "size", "A4", 0, std::nullopt, true, 0});
  auto move = [&](std::int64_t delta, const char* kind, const char* at) {
    applyMovement(ctxFor(owner, std::nullopt, at), {.productId = id, .delta = delta, .kind = kind});
  };
  // From the opening 10 the product goes to 7, 19, 20, 18 and finally 17.
  move(-3, "sale", "2026-01-02T08:00:00.000Z");
  move(12, "purchase", "2026-01-03T08:00:00.000Z");
  move(1, "return", "2026-01-04T08:00:00.000Z");
  move(-2, "damage", "2026-01-05T08:00:00.000Z");
  move(-1, "sale", "2026-01-05T08:00:00.000Z");  // same instant: inserted later, shown first

  // The limit of 3 cuts the rows shown, but neither the items nor the totals.
  auto card = *stockCard(*db, id, 3);
  EXPECT_EQ(card["product"]["cost"], 700);
  ASSERT_EQ(card["items"].size(), 3u);
  EXPECT_EQ(card["items"][0]["label"], "المنتج");
  EXPECT_EQ(card["items"][0]["qty"], 17);
  EXPECT_EQ(card["items"][1]["variant_id"], blue);
  EXPECT_EQ(card["items"][1]["qty"], 2);
  EXPECT_EQ(card["items"][2]["variant_id"], size);
  const auto& movements = card["movements"];
  ASSERT_EQ(movements.size(), 3u);
  std::vector<std::pair<std::int64_t, std::int64_t>> shown;
  for (const auto& m : movements) shown.emplace_back(m["delta"], m["balance_after"]);
  // Each balance is found by undoing the row above it: 17 today, then 17 − (−1) = 18, then 18 −
  // (−2) = 20.
  EXPECT_EQ(shown, (std::vector<std::pair<std::int64_t, std::int64_t>>{{-1, 17}, {-2, 18}, {1, 20}}));
  // The oldest shown row's balance is what the item held before the next movement.
  EXPECT_EQ(card["totals"], (nlohmann::json{{"purchasedQty", 12}, {"soldQty", 4}, {"returnedQty", 1}, {"adjustedQty", -2}}));
  // Purchases and the last cost come from the purchase tables, so a movement of kind purchase
  // alone leaves both empty.
  EXPECT_TRUE(card["purchases"].empty());
  EXPECT_TRUE(card["lastPurchaseCost"].is_null());

  // Without a limit all six rows fit, and walking back through them ends at the opening 10.
  const auto full = *stockCard(*db, id);
  EXPECT_EQ(full["movements"].back()["kind"], "opening");
  EXPECT_EQ(full["movements"].back()["balance_after"], 10);

  db->run("UPDATE products SET origin = 'platform', remote_id = 9 WHERE id = ?", store::Params::array({id}));
  // For a product linked to the platform the card gives no running balance, though the movements
  // themselves are still listed.
  EXPECT_TRUE((*stockCard(*db, id))["movements"][0]["balance_after"].is_null());
  EXPECT_FALSE(stockCard(*db, "missing"));
}

TEST_F(StockTest, PurchaseHistoryNewestFirst) {
  const auto id = product("قلم");
  const auto size = saveVariant(ownerCtx(), {std::nullopt, id, "size", "رفيع", 0, std::nullopt, true, 0});
  db->run("INSERT INTO suppliers (id, name, created_at) VALUES ('su1', 'مورد', '2026-01-01T00:00:00.000Z')");
  const struct {
    const char* id;
    int number;
    const char* supplier;
    const char* at;
    std::optional<std::string> variant;
    int unitCost;
  } purchases[] = {
      {"pu1", 1, "su1", "2026-01-01T00:00:00.000Z", std::nullopt, 300},
      {"pu2", 2, nullptr, "2026-02-01T00:00:00.000Z", size, 350},
  };
  // The rows are inserted directly, so no stock moves. The second purchase has no supplier and is
  // for a variant, which tests both optional joins.
  for (const auto& p : purchases) {
    db->run("INSERT INTO purchases (id, number, supplier_id, created_at, user_id, total) VALUES (?, ?, ?, ?, ?, 0)",
            store::Params::array({p.id, p.number, p.supplier ? store::Value(p.supplier) : store::Value(nullptr), p.at,
                                  owner.id}));
    db->run("INSERT INTO purchase_lines (id, purchase_id, product_id, variant_id, qty, unit_cost, total) "
            "VALUES (?, ?, ?, ?, 4, ?, ?)",
            store::Params::array({std::string(p.id) + "-l", p.id, id,
                                  p.variant ? store::Value(*p.variant) : store::Value(nullptr), p.unitCost,
                                  4 * p.unitCost}));
  }
  // The newest purchase was for the variant, and its cost still counts as the product's last one.
  EXPECT_EQ(lastPurchaseCost(*db, id), 350);
  EXPECT_FALSE(lastPurchaseCost(*db, "other"));
  const auto card = *stockCard(*db, id);
  EXPECT_EQ(card["lastPurchaseCost"], 350);
  ASSERT_EQ(card["purchases"].size(), 2u);
  EXPECT_EQ(card["purchases"][0]["number"], 2);
  EXPECT_EQ(card["purchases"][0]["variant_name"], "رفيع");
  EXPECT_TRUE(card["purchases"][0]["supplier_name"].is_null());
  EXPECT_EQ(card["purchases"][1]["supplier_name"], "مورد");
  EXPECT_EQ(card["purchases"][1]["total"], 1200);
}

TEST_F(StockTest, ValueLowStockAndTheMovementList) {
  ProductInput input;
  input.name = "أ";
  input.price = 1000;
  input.cost = 400;
  input.openingQty = 5;
  input.lowStock = 5;
  const auto a = saveProduct(ownerCtx(), input);
  input.name = "ب";
  // An opening quantity may be negative. The same input is reused, so fields not set again carry
  // over from the product before.
  input.openingQty = -4;
  input.lowStock = 0;
  const auto b = saveProduct(ownerCtx(), input);
  input.name = "ج";
  input.openingQty = 50;
  // Untracked with 50 units asked for: it must add nothing to the value, the low list or the
  // opening movements.
  input.trackStock = false;
  saveProduct(ownerCtx(), input);
  input.name = "د";
  input.trackStock = true;
  input.openingQty = 1;
  // Archived after its opening unit was written, so it drops out of the stock value and the low
  // list while its movement stays in the history.
  archiveProduct(ownerCtx(), saveProduct(ownerCtx(), input));

  const auto value = stockValue(*db);
  // Only the two active, tracked products count. Cost value is 5 × 400 = 2000 and retail value 5 ×
  // 1000 = 5000; the −4 takes nothing away.
  EXPECT_EQ(value.items, 2);
  EXPECT_EQ(value.units, 5);  // −4 counts as 0
  EXPECT_EQ(value.costValue, 2000);
  EXPECT_EQ(value.retailValue, 5000);

  // Both are at or under their thresholds, −4 against 0 and 5 against 5. The negative one is
  // listed first although it was created second.
  const auto low = lowStockList(*db);
  ASSERT_EQ(low.size(), 2u);
  EXPECT_EQ(low[0]["id"], b);
  EXPECT_EQ(low[0]["qty"], -4);
  EXPECT_EQ(low[1]["id"], a);
  EXPECT_EQ(low[1]["low_stock"], 5);

  const auto size = saveVariant(ownerCtx(), {std::nullopt, a, "size", "L", 0, std::nullopt, true, 0});
  // Dated a day after the opening movements, so it must come first in the list.
  adjustStock(ctxFor(manager, std::nullopt, "2026-03-02T00:00:00.000Z"), {a, size, 3, "adjustment", std::nullopt});
  // Filtering by product also brings in the movements of its variants, unlike the rows of the
  // stock card.
  const auto ofA = listMovements(*db, {a, std::nullopt, 300});
  ASSERT_EQ(ofA.size(), 2u);
  EXPECT_EQ(ofA[0]["variant_name"], "L");
  EXPECT_EQ(ofA[0]["user_name"], "المسير");
  EXPECT_EQ(ofA[1]["product_name"], "أ");
  // The three are those of the first, second and archived products. The untracked one never had
  // any, and the new variant opened at zero.
  EXPECT_EQ(listMovements(*db, {std::nullopt, "opening", 300}).size(), 3u);
  // A limit of 0 still returns one row.
  EXPECT_EQ(listMovements(*db, {std::nullopt, std::nullopt, 0}).size(), 1u);
}

}  // namespace
}  // namespace qasirola::catalog
