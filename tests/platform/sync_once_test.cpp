/*
 * Runs whole synchronisation passes against a scripted transport that answers each expected
 * request and records the calls made. A pass sends local work first, then pulls the catalogue, the
 * stock feed and the online orders, and ends with the commands and the summary. Its outcome is
 * read from the returned counts and from the stored sync state, where the token decides whether a
 * pass runs at all. A failure is both stored in last_error and thrown to the caller.
 */
#include "pass_fixture.h"

namespace qasirola::platform::testing {
namespace {

using SyncOnceTest = PassTest;

TEST_F(SyncOnceTest, WithoutATokenNothingHappens) {
  store::setSyncState(db(), {{"token", std::nullopt}});
  EXPECT_EQ(client.syncOnce(), std::nullopt);
  EXPECT_TRUE(transport.calls.empty());
}

TEST_F(SyncOnceTest, ASuccessfulPassRunsEveryStepAndClearsTheError) {
  // Starts with an old error so that the check for an empty last_error proves the pass cleared it.
  store::setSyncState(db(), {{"last_error", "old"}});
  const auto id = linkedProduct(1, {{"stock_quantity", 5}});
  const auto m = sell(id, 1);
  // The answer must name the movement's own id, since results are given per movement; this one
  // makes counts->movements 1.
  transport.expect("POST", "/movements", {{"results", {{{"id", m}, {"status", "applied"}}}}});
  transport.expect("GET", "/catalog?limit=200", {{"products", {{{"id", 2}, {"name", "ب"}, {"price", 1},
                                                               {"stock_quantity", 1}}}}, {"has_more", false}});
  // The feed is asked from 0 because nothing was stored yet. Its answer carries 12, which is kept
  // as the text "12" for the next pass.
  transport.expect("GET", "/stock-feed?after=0&limit=500", emptyFeed(12));
  transport.expect("GET", "/online-orders", {{"orders", Json::array()}});
  // The messaging accountant last: one command applied, one refused.
  transport.expect("GET", "/status", {{"features", {{"wa_bot", true}}}});
  transport.expect("GET", "/commands",
                   {{"commands", Json::array({{{"id", "c1"}, {"kind", "supplier"}, {"payload", {{"name", "Atlas"}}}},
                                              {{"id", "c2"}, {"kind", "teleport"}}})}});
  transport.expect("POST", "/commands/ack", {{"ok", true}});
  transport.expect("POST", "/wa/catalog", {{"ok", true}});
  transport.expect("POST", "/summary", {{"ok", true}});
  const auto counts = client.syncOnce();
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->movements, 1);
  EXPECT_EQ(counts->products, 1);
  EXPECT_EQ(counts->remoteApplied, 1);
  EXPECT_EQ(counts->remoteFailed, 1);
  EXPECT_EQ(state("last_error"), std::nullopt);
  EXPECT_TRUE(state("last_sync_at"));
  EXPECT_EQ(state("feed_seq"), "12");
  // An empty script means that each expected request was really made, down to the summary.
  EXPECT_TRUE(transport.script.empty());
}

TEST_F(SyncOnceTest, AFailureIsStoredAndAnUnknownTokenUnpairs) {
  struct Case {
    int status;
    bool paired;
  };
  for (const auto& c : {Case{500, true}, Case{401, false}}) {
    // Written anew for each case, because the 401 case removes the token and the device id, and
    // the error of the previous case would otherwise remain.
    store::setSyncState(db(), {{"token", "tok"}, {"device_id", "7"}, {"last_sync_at", "before"}});
    transport.expect("GET", "/catalog?limit=200", emptyCatalog());
    // The catalogue has already been answered when the feed fails, yet last_sync_at must still
    // read "before": a partly finished pass does not count as a sync.
    transport.expectError("GET", "/stock-feed?after=0&limit=500", c.status, "رفض " + std::to_string(c.status));
    EXPECT_THROW(client.syncOnce(), SyncHttpError);
    EXPECT_EQ(state("last_error"), "رفض " + std::to_string(c.status));
    // A 500 keeps the pairing so that a later pass can try again; a 401 drops both the token and
    // the device id.
    EXPECT_EQ(state("token").has_value(), c.paired);
    EXPECT_EQ(state("device_id").has_value(), c.paired);
    EXPECT_EQ(state("last_sync_at"), "before");
  }
}

TEST_F(SyncOnceTest, AFailedOrderStopsThePassBeforeThePulls) {
  // Puts an order straight into the outbox, so the pass has something to send before it pulls.
  db().run("INSERT INTO outbox (id, kind, payload, created_at) VALUES ('o1', 'order', '{\"id\":\"o1\"}', 'x')");
  transport.expectWith("POST", "/orders", [](const RecordedCall&) -> Json { throw TransportError("offline"); });
  EXPECT_THROW(client.syncOnce(), TransportError);
  EXPECT_EQ(state("last_error"), "offline");
  // The single call is the failed POST of the order; neither the catalogue nor the feed was
  // requested after it.
  EXPECT_EQ(transport.calls.size(), 1u);
}

}  // namespace
}  // namespace qasirola::platform::testing
