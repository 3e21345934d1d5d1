/*
 * Asks for sales reports with roles and arguments that should be refused, then checks how accepted
 * periods turn into date ranges. No sales are made here, so the accepted reports are empty and the
 * assertions rest on codes, ranges and sizes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"

namespace qasirola::app::testing {
namespace {

class ReportCommandsTest : public AppTest {
 protected:
  void SetUp() override { open(); }

  Json refused(const std::string& cmd, const Json& args) {
    const auto reply = call(cmd, args);
    EXPECT_EQ(reply["ok"], false) << cmd << " " << args.dump() << " " << reply.dump();
    return reply["error"];
  }
};

TEST_F(ReportCommandsTest, ACashierGetsNeitherFiguresNorWordsAboutTheArguments) {
  signIn(CASHIER_PIN);
  // The arguments are wrong too, yet the reply speaks of the missing right alone.
  for (const auto* cmd : {"salesSummary", "topProducts", "salesByUser"}) {
    EXPECT_EQ(refused(cmd, {{"period", 5}, {"limit", "x"}})["code"], "forbidden") << cmd;
  }
  // The daily series is open to a cashier and covers 14 days when none are given.
  EXPECT_EQ(ok("dailySeries").size(), 14u);
}

TEST_F(ReportCommandsTest, PeriodsAndLimitsFromACallerAreChecked) {
  signIn(MANAGER_PIN);
  struct Case {
    const char* cmd;
    Json args;
    const char* code;
  };
  // Missing or wrongly typed values and numbers out of range give "invalid_args"; texts that make
  // no usable date, range or channel give "invalid". So 30 February is "invalid", and 367 days
  // "invalid_args".
  const std::vector<Case> cases = {
      {"salesSummary", Json::object(), "invalid_args"},
      {"salesSummary", {{"period", 3}}, "invalid_args"},
      {"salesSummary", {{"from", "2026-02-30"}, {"to", "2026-03-01"}}, "invalid"},
      {"salesSummary", {{"from", "2026-03-02"}, {"to", "2026-03-01"}}, "invalid"},
      {"salesSummary", {{"from", "2026-03-01T00:00:00Z"}, {"to", "soon"}}, "invalid"},
      {"salesByUser", {{"from", "2026-03-01"}}, "invalid_args"},
      {"topProducts", {{"period", "today"}, {"limit", 1.5}}, "invalid_args"},
      {"topProducts", {{"period", "today"}, {"limit", -1}}, "invalid_args"},
      {"topProducts", {{"period", "today"}, {"channel", "phone"}}, "invalid"},
      {"dailySeries", {{"days", 0}}, "invalid_args"},
      {"dailySeries", {{"days", 367}}, "invalid_args"},
      {"periodRange", {{"name", Json::array()}}, "invalid_args"},
  };
  for (const auto& c : cases) EXPECT_EQ(refused(c.cmd, c.args)["code"], c.code) << c.cmd << " " << c.args.dump();

  const auto byDates = ok("salesSummary", {{"from", "2026-03-01"}, {"to", "2026-03-01"}});
  // The last day counts in full: the same date twice becomes a range that ends at the following
  // midnight.
  EXPECT_EQ(byDates["from"], "2026-03-01T00:00:00.000Z");
  EXPECT_EQ(byDates["to"], "2026-03-02T00:00:00.000Z");
  EXPECT_EQ(byDates["salesCount"], 0);
  const auto week = ok("periodRange", {{"name", "week"}});
  // A named period in a report must start where periodRange says it does.
  EXPECT_EQ(ok("salesSummary", {{"period", "week"}})["from"], week["from"]);
  EXPECT_EQ(ok("topProducts", {{"period", "year"}, {"limit", 500}}).size(), 0u);
}

}  // namespace
}  // namespace qasirola::app::testing
