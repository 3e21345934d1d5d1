/*
 * Runs a PlatformSim in process and talks to it only over HTTP, as a till with a bearer token and
 * as a test through the admin calls under /__sim. Commands are queued by the admin side, offered
 * to the till, and leave the queue once acknowledged. The till then posts a catalogue, a document
 * and a summary. The steps share one simulator and build on each other, so the final check of
 * /__sim/remote depends on every earlier post.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform_sim.h"

namespace {

using nlohmann::json;
using qasirola::sim::PlatformSim;

const std::string kRoot = "/api/pos-sync/v1";

// The messaging accountant as the till and a test see it over HTTP.
TEST(SimRemoteCommands, CommandsWaitUntilAcknowledgedAndWhatTheTillPostsIsKept) {
  PlatformSim sim;
  sim.start();
  httplib::Client http("127.0.0.1", sim.port());
  http.set_read_timeout(5, 0);
  const auto paired = http.Post(kRoot + "/pair", json{{"code", sim.issuePairingCode()}}.dump(), "application/json");
  // Stops the test here if the request itself failed, because the next line dereferences the
  // result to read the token.
  ASSERT_TRUE(paired);
  const httplib::Headers auth{{"Authorization", "Bearer " + json::parse(paired->body)["token"].get<std::string>()}};
  const auto get = [&](const std::string& path) { return json::parse(http.Get(kRoot + path, auth)->body); };
  const auto post = [&](const std::string& path, const json& body) {
    return http.Post(kRoot + path, auth, body.dump(), "application/json")->status;
  };
  const auto admin = [&](const std::string& path, const json& body) {
    return http.Post("/__sim" + path, body.dump(), "application/json")->status;
  };
  const auto shown = [&] { return json::parse(http.Get("/__sim/remote")->body); };

  EXPECT_EQ(get("/status")["features"]["wa_bot"], false);
  EXPECT_EQ(admin("/wa-bot", {{"on", true}}), 200);
  EXPECT_EQ(get("/status")["features"]["wa_bot"], true);

  // One record, or a list of them; a record without a text id is refused and nothing is queued.
  EXPECT_EQ(admin("/commands", {{"id", "c1"}, {"kind", "cash_in"}, {"payload", {{"amount", 100}}}}), 200);
  EXPECT_EQ(admin("/commands", json::array({{{"id", "c2"}, {"kind", "supplier"}}, {{"id", "c3"}, {"kind", "x"}}})), 200);
  // The list is taken whole or not at all: c4 is valid, but the second record has no id, so the
  // size check below still finds only c1, c2 and c3.
  EXPECT_EQ(admin("/commands", json::array({{{"id", "c4"}}, {{"kind", "x"}}})), 400);
  auto offered = get("/commands");
  ASSERT_EQ(offered["commands"].size(), 3u);
  EXPECT_EQ(offered["commands"][0]["payload"]["amount"], 100);
  EXPECT_TRUE(offered["catalog_hash"].is_null());

  EXPECT_EQ(post("/commands/ack", {{"results", {{{"id", "c1"}, {"status", 1}}}}}), 422);
  EXPECT_EQ(post("/commands/ack", {{"results", {{{"id", "c1"}, {"status", "applied"}},
                                                {{"id", "c2"}, {"status", "failed"}, {"message", "لا"}}}}}),
            200);
  // A repeated acknowledgement is accepted although c1 has already left the queue; it raises acks
  // to 2 and its message is the one kept.
  EXPECT_EQ(post("/commands/ack", {{"results", {{{"id", "c1"}, {"status", "applied"}, {"message", "سبق تطبيقه"}}}}}), 200);
  offered = get("/commands");
  ASSERT_EQ(offered["commands"].size(), 1u);
  EXPECT_EQ(offered["commands"][0]["id"], "c3");

  const std::string hash(40, 'a');
  EXPECT_EQ(post("/wa/catalog", {{"hash", "short"}, {"products", json::array()}}), 422);
  EXPECT_EQ(post("/wa/catalog", {{"hash", hash}, {"products", json::array({{{"id", "p"}}})}}), 200);
  EXPECT_EQ(get("/commands")["catalog_hash"], hash);
  // The document is accepted although no command c9 was ever queued.
  EXPECT_EQ(post("/wa/documents", {{"command_id", "c9"}, {"ref", "FAC-2026-0001"}, {"type", "invoice"}, {"html", "<p>"}}), 200);
  EXPECT_EQ(post("/summary", {{"session_open", false}, {"cash_expected", 0}, {"today", {{"sales_total", 0}}}}), 200);

  const auto state = shown();
  EXPECT_EQ(state["queued"].size(), 1u);
  EXPECT_EQ(state["results"]["c1"]["acks"], 2);
  EXPECT_EQ(state["results"]["c1"]["message"], "سبق تطبيقه");
  EXPECT_EQ(state["results"]["c2"]["status"], "failed");
  // Only the number of products is shown, and posts is 1 because the refused "short" hash is not
  // counted.
  EXPECT_EQ(state["catalog"], (json{{"hash", hash}, {"products", 1}, {"posts", 1}}));
  EXPECT_EQ(state["documents"][0]["ref"], "FAC-2026-0001");
  EXPECT_EQ(state["summaries"].size(), 1u);
  sim.stop();
}

}  // namespace
