/*
 * Checks the two pulls of the sync client, the product catalogue and the stock feed, against
 * scripted pages. The tests follow the position each pull keeps in the sync state: it moves on
 * past entries that cannot be read, but stays put when the answer as a whole has the wrong shape.
 * They also fix the order for costs, where the shop is saved before the platform is told that it
 * has them.
 */
#include "pass_fixture.h"

namespace qasirola::platform::testing {
namespace {

using CatalogPullTest = PassTest;
using FeedPullTest = PassTest;

Json product(std::int64_t id) { return {{"id", id}, {"name", "منتج"}, {"price", 10}, {"stock_quantity", 3}}; }

TEST_F(CatalogPullTest, PagesFollowTheEncodedCursor) {
  transport.expect("GET", "/catalog?limit=200",
                   {{"products", {product(1), product(2), "broken"}}, {"next_cursor", "a b/&é"}, {"has_more", true}});
  // The cursor is escaped byte by byte: the space becomes %20 and "é", two bytes in UTF-8, becomes
  // %C3%A9.
  transport.expect("GET", "/catalog?limit=200&since=a%20b%2F%26%C3%A9",
                   {{"products", {product(3)}}, {"next_cursor", ""}, {"has_more", false}});
  // Two products from the first page and one from the second; "broken" is passed over and not
  // counted.
  EXPECT_EQ(client.pullCatalog(), 3);
  // The stored cursor is the unescaped one, and the empty cursor of the last page does not replace
  // it.
  EXPECT_EQ(state("catalog_cursor"), "a b/&é");
  EXPECT_EQ(number("SELECT count(*) FROM products WHERE origin = 'platform'"), 3);
}

TEST_F(CatalogPullTest, CostsAreAcknowledgedOnlyOnceSaved) {
  linkedProduct(1);
  transport.expect("GET", "/catalog?limit=200",
                   {{"products", Json::array()},
                    {"has_more", false},
                    {"costs", {{{"product_id", 1}, {"cost", "12,5"}, {"handoff_id", 7}},
                               {{"product_id", 1}, {"cost", "x"}, {"handoff_id", "late"}}}}});
  transport.expectWith("GET", "/catalog?limit=200&cost_ack=7", [&](const RecordedCall&) {
    // Checked inside the handler, because after the pull it would be too late to tell whether the
    // save came before the request.
    EXPECT_EQ(shop.persistCount, 1);
    EXPECT_EQ(state("cost_ack_saved"), "7");
    return emptyCatalog();
  });
  client.pullCatalog();
  EXPECT_EQ(transport.calls.size(), 2u);
  EXPECT_EQ(number("SELECT cost FROM products WHERE remote_id = 1"), 1250);
  EXPECT_EQ(state("cost_ack"), "7");

  // Once saved, the same acknowledgement needs no new save.
  transport.expect("GET", "/catalog?limit=200&cost_ack=7", emptyCatalog());
  client.pullCatalog();
  EXPECT_EQ(shop.persistCount, 1);
}

TEST_F(CatalogPullTest, AFailedSaveStopsBeforeTheRequest) {
  // An acknowledgement that is not yet marked as saved, so the pull has to save the shop first.
  store::setSyncState(db(), {{"cost_ack", "7"}});
  shop.persistFailure = "تعذر الحفظ";
  EXPECT_ANY_THROW(client.pullCatalog());
  EXPECT_TRUE(transport.calls.empty());
  EXPECT_EQ(state("cost_ack_saved"), std::nullopt);
}

TEST_F(CatalogPullTest, AnAnswerOfTheWrongShapeStoresNothing) {
  store::setSyncState(db(), {{"catalog_cursor", "c1"}});
  // The products are fine and only `costs` is wrong. Still nothing is kept, so the next pull asks
  // for the same page from "c1".
  transport.expect("GET", "/catalog?limit=200&since=c1",
                   {{"products", {product(1)}}, {"costs", "none"}, {"next_cursor", "c2"}});
  EXPECT_ANY_THROW(client.pullCatalog());
  EXPECT_EQ(state("catalog_cursor"), "c1");
  EXPECT_EQ(number("SELECT count(*) FROM products"), 0);
}

TEST_F(FeedPullTest, ChangesRebaseOnTopOfPendingMovements) {
  const auto shirt = linkedProduct(1, {{"stock_quantity", 20}});
  sell(shirt, 1);
  sell(shirt, 2);
  // Only the first change can be applied: product 99 is unknown, "ten" is no quantity and "junk"
  // is no object. The position still moves on to 6.
  transport.expect("GET", "/stock-feed?after=0&limit=500",
                   {{"changes",
                     {{{"item", "product"}, {"id", 1}, {"stock_quantity", 10}, {"seq", 4}},
                      {{"item", "product"}, {"id", 99}, {"stock_quantity", 1}, {"seq", 5}},
                      {{"item", "product"}, {"id", 1}, {"stock_quantity", "ten"}, {"seq", 6}},
                      "junk"}},
                    {"last_seq", 6},
                    {"has_more", true}});
  transport.expect("GET", "/stock-feed?after=6&limit=500", {{"changes", Json::array()}, {"has_more", false}});
  EXPECT_EQ(client.pullFeed(), 1);
  // The two sales, 3 units in all, are not yet known to the platform, so they come off its new
  // quantity: 10 - 3 = 7.
  EXPECT_EQ(catalog::stockQty(db(), shirt, std::nullopt), 7);
  // A page without `last_seq` leaves the position where it was asked from.
  EXPECT_EQ(state("feed_seq"), "6");
}

TEST_F(FeedPullTest, AnAnswerOfTheWrongShapeKeepsThePosition) {
  store::setSyncState(db(), {{"feed_seq", "3"}});
  // If 9 were stored here, the next pull would ask from there and the changes after 3 would be
  // lost.
  transport.expect("GET", "/stock-feed?after=3&limit=500", {{"changes", 5}, {"last_seq", 9}});
  EXPECT_ANY_THROW(client.pullFeed());
  EXPECT_EQ(state("feed_seq"), "3");
}

}  // namespace
}  // namespace qasirola::platform::testing
