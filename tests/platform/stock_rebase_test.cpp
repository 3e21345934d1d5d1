/*
 * Checks how a platform stock figure becomes the local quantity, and when a shortage opens an
 * alert. Each test links products through the fixture, feeds platform numbers to rebase under a
 * "p:" item key, then reads the result through the catalogue, listConflicts or plain SQL. The
 * stock_items row carries state from one rebase to the next: the last platform quantity and the
 * last feed sequence. Alerts live in stock_conflicts until resolveConflict closes them.
 */
#include "platform/conflicts.h"
#include "platform/stock_rebase.h"

#include "support/refusal.h"
#include "pass_fixture.h"

namespace qasirola::platform::testing {
namespace {

using RebaseTest = PassTest;

TEST_F(RebaseTest, QuantityIsThePlatformsPlusWhatItHasNotAcknowledged) {
  // The two sales total 3 and are still unsent, so a platform figure of 10 gives 10 - 3 = 7, while
  // remote_qty keeps the raw 10.
  const auto id = linkedProduct(1);
  sell(id, 1);
  sell(id, 2);
  rebase(db(), "p:" + id, 10, 0, std::nullopt);
  EXPECT_EQ(catalog::stockQty(db(), id, std::nullopt), 7);
  EXPECT_EQ(number("SELECT remote_qty FROM stock_items WHERE item_key = ?", Json::array({"p:" + id})), 10);

  // Once the platform has acknowledged the sales, its own figure includes them. Subtracting them
  // again would count them twice, so the same 10 now stays 10.
  db().run("UPDATE stock_movements SET sync_state = 'synced'");
  rebase(db(), "p:" + id, 10, 0, std::nullopt);
  EXPECT_EQ(catalog::stockQty(db(), id, std::nullopt), 10);
}

TEST_F(RebaseTest, OlderFeedChangesAreIgnoredAndEqualOnesApplied) {
  const auto id = linkedProduct(1);
  const std::string key = "p:" + id;
  // Stores sequence 5 as the baseline. After it, 4 is older and its 99 is dropped, 5 is equal and
  // applied, a missing sequence is applied but leaves 5 stored, and 6 is applied and moves the
  // sequence on.
  rebase(db(), key, 5, 0, 5);
  struct Case {
    std::optional<std::int64_t> seq;
    std::int64_t sent;
    std::int64_t expectedQty;
    std::int64_t expectedSeq;
  };
  for (const auto& c : {Case{4, 99, 5, 5}, Case{5, 8, 8, 5}, Case{std::nullopt, 9, 9, 5}, Case{6, 10, 10, 6}}) {
    rebase(db(), key, c.sent, 0, c.seq);
    EXPECT_EQ(catalog::stockQty(db(), id, std::nullopt), c.expectedQty) << c.seq.value_or(-1);
    EXPECT_EQ(number("SELECT remote_seq FROM stock_items WHERE item_key = ?", Json::array({key})), c.expectedSeq);
  }
}

TEST_F(RebaseTest, OneOpenAlertPerItemWhenThePlatformHasLessThanItReserved) {
  const auto id = linkedProduct(1);
  const std::string key = "p:" + id;
  // The platform holds 1 but has reserved 2, so 1 - 2 = -1 is available and an alert opens. The
  // local quantity stays 1 because reservations are not taken off it.
  rebase(db(), key, 1, 2, std::nullopt);
  EXPECT_EQ(catalog::stockQty(db(), id, std::nullopt), 1);
  auto open = listConflicts(db());
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]["note"], OVERSOLD_BETWEEN_CHANNELS);
  EXPECT_EQ(open[0]["local_qty"], 1);
  EXPECT_EQ(open[0]["platform_available"], -1);
  EXPECT_EQ(open[0]["product_name"], "منتج 1");

  // A second shortage and a flag with another note both meet an alert that is still open, so
  // neither adds a row.
  rebase(db(), key, 0, 3, std::nullopt);
  flagConflict(db(), key, OVERSOLD_ON_PLATFORM);
  EXPECT_EQ(listConflicts(db()).size(), 1u);

  // Handling it changes no quantity; a later shortage raises a new alert.
  resolveConflict(db(), open[0]["id"].get<std::string>());
  EXPECT_EQ(listConflicts(db()).size(), 0u);
  EXPECT_EQ(catalog::stockQty(db(), id, std::nullopt), 0);
  // The resolved row stays in the table, so the new shortage of 0 - 1 brings the count to 2.
  rebase(db(), key, 0, 1, std::nullopt);
  EXPECT_EQ(number("SELECT count(*) FROM stock_conflicts"), 2);
}

TEST_F(RebaseTest, UnknownItemsAndAlertsAreRefusedOrPassedOver) {
  // 4 - 9 would be a shortage for a known item; without a local item, no alert is written and
  // nothing is thrown.
  rebase(db(), "p:missing", 4, 9, std::nullopt);
  flagConflict(db(), "p:missing", OVERSOLD_ON_PLATFORM);
  EXPECT_EQ(number("SELECT count(*) FROM stock_conflicts"), 0);
  EXPECT_STREQ(qasirola::testing::refusal([&] { resolveConflict(db(), "nope"); }).what(), "التنبيه غير موجود.");
}

TEST_F(RebaseTest, AlertsAreListedNewestFirst) {
  const auto a = linkedProduct(1);
  const auto b = linkedProduct(2);
  flagConflict(db(), "p:" + a, OVERSOLD_ON_PLATFORM);
  flagConflict(db(), "p:" + b, OVERSOLD_ON_PLATFORM);
  // Two flags in quick succession can carry the same clock time, so the first is dated back to
  // make the order certain.
  db().run("UPDATE stock_conflicts SET detected_at = '2026-01-01T00:00:00.000Z' WHERE product_id = ?",
           Json::array({a}));
  const auto open = listConflicts(db());
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0]["product_id"], b);
  EXPECT_EQ(open[1]["product_id"], a);
}

TEST_F(RebaseTest, LocalKeyFindsProductsAndVariantsByPlatformId) {
  const auto id = linkedProduct(1, {{"colors", {{{"id", 11}, {"name", "أحمر"}, {"price", 0}, {"stock_quantity", 1}}}}});
  EXPECT_EQ(localKey(db(), "product", 1), "p:" + id);
  EXPECT_EQ(localKey(db(), "color", 11), "v:" + variantOf("color", 11));
  // The kind is part of the lookup: 11 belongs to a colour, so asking for it as a size finds
  // nothing. An unknown kind such as "bundle" also gives nullopt instead of an error.
  EXPECT_EQ(localKey(db(), "size", 11), std::nullopt);
  EXPECT_EQ(localKey(db(), "product", 2), std::nullopt);
  EXPECT_EQ(localKey(db(), "bundle", 1), std::nullopt);
}

}  // namespace
}  // namespace qasirola::platform::testing
