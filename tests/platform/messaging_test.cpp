/*
 * Checks the messaging calls in two ways: against a simulated platform reached at its base URL,
 * and against small fake transports that need no server. The simulated tests pair a shop first and
 * pass the resulting token to the calls, so platform refusals come back as HTTP statuses. The
 * fakes show the till's side alone: how odd replies are tidied, and which arguments are refused
 * before a request goes out.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/direct_shop.h"
#include "platform/messaging.h"
#include "platform/pairing.h"
#include "platform/sync_client.h"
#include "platform_sim.h"
#include "support/refusal.h"

namespace qasirola::platform {
namespace {

using qasirola::testing::DirectShop;
using qasirola::testing::refusal;

// A transport that must never be reached.
class NoTransport : public PlatformTransport {
 public:
  Json request(std::string_view, std::string_view path, const std::optional<Json>&, std::string_view) override {
    ADD_FAILURE() << "request sent to " << path;
    return Json::object();
  }
};

// Answers every request with one record.
class CannedTransport : public PlatformTransport {
 public:
  explicit CannedTransport(Json reply) : reply_(std::move(reply)) {}
  Json request(std::string_view, std::string_view, const std::optional<Json>&, std::string_view) override {
    return reply_;
  }

 private:
  Json reply_;
};

// Returns 0 when fn throws nothing, and leaves message untouched then. Exceptions of other types
// pass through and fail the calling test.
int httpStatusOf(const std::function<void()>& fn, std::string* message = nullptr) {
  try {
    fn();
  } catch (const SyncHttpError& e) {
    if (message) *message = e.what();
    return e.status();
  }
  return 0;
}

class MessagingSimTest : public ::testing::Test {
 protected:
  // The order matters: the simulator has to run before its address is used, and pairing has to
  // store the token in the shop before SyncClient can read it back.
  void SetUp() override {
    sim_.start();
    transport_ = platformTransport(sim_.baseUrl());
    pair(shop_, *transport_, sim_.baseUrl(), sim_.issuePairingCode(), "Caisse 1");
    token_ = SyncClient(shop_, *transport_).token();
  }

  sim::PlatformSim sim_;
  DirectShop shop_;
  std::unique_ptr<PlatformTransport> transport_;
  std::string token_;
};

TEST_F(MessagingSimTest, ConnectingByQrThenManagingTheAllowedNumbers) {
  Json overview = waOverview(*transport_, token_);
  EXPECT_EQ(overview["connection_status"], "disconnected");
  EXPECT_EQ(overview["contacts"], Json::array());
  EXPECT_EQ(overview["usage"]["msg_cap"], 200);

  const Json connect = waConnect(*transport_, token_);
  EXPECT_EQ(connect["ok"], true);
  ASSERT_TRUE(connect["qr"].is_string());
  EXPECT_EQ(connect["qr"].get<std::string>().rfind("iVBORw0KGgo", 0), 0u) << "a PNG in base64";
  // The simulator reports connecting on the first read and connected on the next, so another
  // waState call before these two would break the expectations.
  EXPECT_EQ(waState(*transport_, token_)["status"], "connecting");
  EXPECT_EQ(waState(*transport_, token_)["status"], "connected");
  EXPECT_TRUE(waOverview(*transport_, token_)["connected_phone"].is_string());

  waAddContact(*transport_, token_, " +212 6 11 22 33 44 ", "  سعيد ", "manager");
  std::string message;
  // Eight digits get past the till's own check, so this 422 and its text come from the platform;
  // five digits are refused locally in a later test.
  EXPECT_EQ(httpStatusOf([&] { waAddContact(*transport_, token_, "12345678", "", "owner"); }, &message), 422);
  EXPECT_EQ(message, "رقم غير صالح");
  overview = waOverview(*transport_, token_);
  ASSERT_EQ(overview["contacts"].size(), 1u);
  const Json contact = overview["contacts"][0];
  EXPECT_EQ(contact["phone"], "212611223344");
  EXPECT_EQ(contact["name"], "سعيد");
  EXPECT_EQ(contact["role"], "manager");

  waRemoveContact(*transport_, token_, contact["id"].get<std::string>());
  EXPECT_EQ(waOverview(*transport_, token_)["contacts"], Json::array());
  EXPECT_EQ(httpStatusOf([&] { waRemoveContact(*transport_, token_, contact["id"].get<std::string>()); }), 404);

  waDisconnect(*transport_, token_);
  EXPECT_EQ(waOverview(*transport_, token_)["connection_status"], "disconnected");
  EXPECT_EQ(httpStatusOf([&] { waOverview(*transport_, "not-a-token"); }), 401);
}

TEST(MessagingOverviewTest, ListsTheScreenWalksHoldOnlyRecords) {
  CannedTransport transport({{"contacts", {{{"id", 7}, {"phone", "2126"}}, "junk", {{"phone", "no id"}}}},
                             {"recent", {{{"kind", "expense"}, {"payload", "x"}}, 3}},
                             {"usage", "lots"}});
  const Json overview = waOverview(transport, "tok");
  // The numeric id 7 becomes the text "7", while the bare string and the record without an id are
  // dropped.
  EXPECT_EQ(overview["contacts"], (Json{{{"id", "7"}, {"phone", "2126"}}}));
  // A payload that is not an object becomes an empty one and its entry is kept; the bare 3 is
  // dropped.
  EXPECT_EQ(overview["recent"], (Json{{{"kind", "expense"}, {"payload", Json::object()}}}));
  EXPECT_FALSE(overview.contains("usage"));
  EXPECT_EQ(waOverview(*std::make_unique<CannedTransport>(Json::array()), "tok")["contacts"], Json::array());
}

TEST(MessagingArgumentsTest, OnlySafeValuesLeaveTheTill) {
  EXPECT_EQ(waPhone(" +212 600 112233 "), "212600112233");
  EXPECT_EQ(waPhone("0612345678"), "0612345678");
  // The list covers both length limits, with 5 and 17 digits, and also a second plus, inner
  // punctuation and Arabic-Indic digits, which are not converted.
  for (const char* bad : {"", "+", "12345", "0612-345678", "06123456789012345", "++212600112233", "٠٦١٢٣٤٥٦٧٨",
                          "0612345678/delete"}) {
    EXPECT_EQ(refusal([&] { waPhone(bad); }).what(), std::string("رقم غير صالح")) << bad;
  }
  EXPECT_EQ(waContactName("  سعيد  "), "سعيد");
  std::string sixtyOne;
  for (int i = 0; i < 61; ++i) sixtyOne += "س";
  EXPECT_EQ(refusal([&] { waContactName(sixtyOne); }).what(), std::string("الاسم طويل جداً."));
  EXPECT_THROW(waRole("admin"), std::invalid_argument);

  EXPECT_EQ(waContactId("c_12-Ab"), "c_12-Ab");
  NoTransport transport;
  // Put into a URL path, ids such as ../pair or c1?x=1 could change the route or the query; the
  // last one is merely too long at 65 characters. NoTransport fails the test if one gets as far as
  // a request.
  for (const std::string& bad : std::vector<std::string>{"", "../pair", "a/b", "c1?x=1", "c1#", "c%2F1", "c 1", std::string(65, 'a')}) {
    EXPECT_THROW(waRemoveContact(transport, "tok", bad), std::invalid_argument) << bad;
  }
  EXPECT_THROW(waAddContact(transport, "tok", "0612345678", "", "cashier"), std::invalid_argument);
  EXPECT_THROW(waAddContact(transport, "tok", "06123", "", "owner"), store::PosError);
}

}  // namespace
}  // namespace qasirola::platform
