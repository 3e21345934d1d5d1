/*
 * Checks how a push reports local stock movements to the platform and what the answers change
 * locally. The tests sell products to create pending rows, script the answers of a fake transport,
 * call pushMovements and then read the rows, stock counts or alerts. One push can send several
 * requests, so several scripts finish with an empty results list to stop it. The return value is
 * the number of movements acknowledged.
 */
#include "platform/conflicts.h"
#include "platform/stock_rebase.h"

#include "pass_fixture.h"

namespace qasirola::platform::testing {
namespace {

using MovementsPushTest = PassTest;

std::string syncState(store::Database& db, const std::string& movementId) {
  return db.value("SELECT sync_state FROM stock_movements WHERE id = ?", Json::array({movementId})).get<std::string>();
}

TEST_F(MovementsPushTest, SendsPendingMovementsWithThePlatformIdsOfTheirItems) {
  const auto shirt = linkedProduct(1, {{"stock_quantity", 10}});
  // The hat's stock sits in a colour, so its movement has to carry the colour's id 21 in remote_id
  // and the product's id 2 in product_id.
  const auto hat = linkedProduct(2, {{"colors", {{{"id", 21}, {"name", "أحمر"}, {"price", 0}, {"stock_quantity", 5}}}}});
  const auto first = sell(shirt, 1);
  const auto second = sell(hat, 2, variantOf("color", 21));
  // A product the platform does not know stays local and is never offered.
  db().run("INSERT INTO products (id, name, created_at, updated_at) VALUES ('own', 'محلي', 'x', 'x')");
  sell("own", 1);

  transport.expect("POST", "/movements", {{"results", Json::array()}});
  EXPECT_EQ(client.pushMovements(), 0);
  ASSERT_EQ(transport.calls.size(), 1u);
  EXPECT_EQ(transport.calls[0].token, "tok");
  const auto& sent = (*transport.calls[0].body)["movements"];
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["id"], first);
  EXPECT_EQ(sent[0]["item"], "product");
  EXPECT_EQ(sent[0]["remote_id"], 1);
  EXPECT_EQ(sent[0]["product_id"], 1);
  EXPECT_EQ(sent[0]["delta"], -1);
  EXPECT_EQ(sent[0]["kind"], "sale");
  EXPECT_TRUE(sent[0]["created_at"].is_string());
  EXPECT_EQ(sent[1]["id"], second);
  EXPECT_EQ(sent[1]["item"], "color");
  EXPECT_EQ(sent[1]["remote_id"], 21);
  EXPECT_EQ(sent[1]["product_id"], 2);
  EXPECT_EQ(sent[1]["delta"], -2);
}

TEST_F(MovementsPushTest, OnlyTheListedStatusesOfThisBatchAcknowledge) {
  const auto id = linkedProduct(1, {{"stock_quantity", 100}});
  // The flag says whether the status settles the movement. The null and the 7 check that a status
  // which is not text leaves the row pending.
  const std::vector<std::pair<Json, bool>> answers = {
      {"applied", true}, {"duplicate", true}, {"unknown_item", true}, {"not_tracked", true},
      {"rejected", false}, {nullptr, false}, {7, false}};
  std::vector<std::string> ids;
  // These entries must be skipped without spoiling the rest of the answer: two are not records,
  // and one names a movement outside the batch.
  Json results = Json::array({"garbage", 3, {{"id", "not-sent"}, {"status", "applied"}}});
  // One sale per status gives seven movements of one unit, which is why the stock goes from 100 to
  // 93.
  for (const auto& [status, _] : answers) {
    ids.push_back(sell(id, 1));
    results.push_back({{"id", ids.back()}, {"status", status}});
  }
  transport.expect("POST", "/movements", {{"results", results}});
  // The four settled movements are gone from the second request, leaving 7 - 4 = 3, and the empty
  // list then ends the push.
  transport.expectWith("POST", "/movements", [&](const RecordedCall& call) {
    EXPECT_EQ(call.body->at("movements").size(), 3u);
    return Json{{"results", Json::array()}};
  });

  EXPECT_EQ(client.pushMovements(), 4);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(syncState(db(), ids[i]), answers[i].second ? "synced" : "pending") << answers[i].first.dump();
  }
  EXPECT_EQ(number("SELECT count(*) FROM stock_movements WHERE synced_at IS NOT NULL"), 4);
  // No quantity came back, so the local count stands.
  EXPECT_EQ(catalog::stockQty(db(), id, std::nullopt), 93);
}

TEST_F(MovementsPushTest, ASaleMadeWhileTheAnswerTravelsIsKept) {
  const auto id = linkedProduct(1, {{"stock_quantity", 10}});
  const auto first = sell(id, 1);
  std::string during;
  // The callback runs after the request body is built, so this sale is in the database but not in
  // the batch being answered.
  transport.expectWith("POST", "/movements", [&](const RecordedCall&) {
    during = sell(id, 1);
    // An answer about a movement it was not sent does not acknowledge it.
    return Json{{"results", {{{"id", first}, {"status", "applied"}, {"stock_quantity", 9}},
                             {{"id", during}, {"status", "applied"}}}}};
  });
  transport.expect("POST", "/movements", {{"results", Json::array()}});

  EXPECT_EQ(client.pushMovements(), 1);
  // The platform's 9 already includes the first sale; the pending one is taken off again, giving 9
  // - 1 = 8. Storing the 9 as it came would lose the second sale.
  EXPECT_EQ(catalog::stockQty(db(), id, std::nullopt), 8);
  EXPECT_EQ(syncState(db(), during), "pending");
  EXPECT_EQ((*transport.calls[1].body)["movements"][0]["id"], during);
}

TEST_F(MovementsPushTest, OversoldAnswersRaiseOneAlert) {
  const auto a = linkedProduct(1, {{"stock_quantity", 1}});
  const auto b = linkedProduct(2, {{"stock_quantity", 1}});
  const auto sold = sell(a, 1);
  const auto alsoSold = sell(b, 1);
  // Both answers say oversold with nothing left; they differ in reserved_stock, and that decides
  // which of the two notes the alert carries.
  transport.expect("POST", "/movements",
                   {{"results",
                     {{{"id", sold}, {"status", "applied"}, {"stock_quantity", 0}, {"oversold", true}},
                      {{"id", alsoSold}, {"status", "applied"}, {"stock_quantity", 0}, {"reserved_stock", 1},
                       {"oversold", true}}}}});
  transport.expect("POST", "/movements", {{"results", Json::array()}});
  client.pushMovements();

  const auto open = listConflicts(db());
  ASSERT_EQ(open.size(), 2u);
  for (const auto& conflict : open) {
    EXPECT_EQ(conflict["note"], conflict["product_id"] == a ? OVERSOLD_ON_PLATFORM : OVERSOLD_BETWEEN_CHANNELS);
  }
}

TEST_F(MovementsPushTest, UnreadableAnswersAcknowledgeNothing) {
  const auto id = linkedProduct(1, {{"stock_quantity", 10}});
  const auto m = sell(id, 1);
  for (const Json& answer : {Json{{"results", "ok"}}, Json::object(),
                             Json{{"results", {{{"id", m}, {"status", "applied"}, {"stock_quantity", "lots"}}}}}}) {
    transport.expect("POST", "/movements", answer);
    // Whether a second request follows is left open: this answer serves it if it comes, and
    // clearing the script drops it otherwise, so the next round starts empty.
    transport.expect("POST", "/movements", {{"results", Json::array()}});
    client.pushMovements();
    transport.script.clear();
    EXPECT_EQ(syncState(db(), m), "pending") << answer.dump();
  }
  EXPECT_EQ(catalog::stockQty(db(), id, std::nullopt), 9);
}

TEST_F(MovementsPushTest, APassSendsAtMostFiftyRequests) {
  const auto id = linkedProduct(1);
  const auto m = sell(id, 1);
  // The status "later" acknowledges nothing but does not end the push either, so the same movement
  // is sent again until the limit of 50 requests.
  for (int i = 0; i < 50; ++i) {
    transport.expect("POST", "/movements", {{"results", {{{"id", m}, {"status", "later"}}}}});
  }
  EXPECT_EQ(client.pushMovements(), 0);
  EXPECT_EQ(transport.calls.size(), 50u);
  EXPECT_EQ(syncState(db(), m), "pending");
}

}  // namespace
}  // namespace qasirola::platform::testing
