// The messaging accountant's commands refuse what must never reach the platform before they look
// for a link, so these run without one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.h"

namespace qasirola::app::testing {
namespace {

// Opens the application unpaired and with nobody signed in; each test signs in with the role it
// needs.
class WhatsappCommandsTest : public AppTest {
 protected:
  void SetUp() override { open(); }
};

// Valid in every field. The refusal cases change one field at a time, so each refusal is due to
// that field.
const Json GOOD_CONTACT{{"phone", "0612345678"}, {"name", "سعيد"}, {"role", "manager"}};

TEST_F(WhatsappCommandsTest, OnlyTheRightToTheAccountantReachesIt) {
  signIn(CASHIER_PIN);
  for (const auto& [cmd, args] : std::vector<std::pair<std::string, Json>>{
           {"waOverview", {}},
           {"waConnect", {}},
           {"waState", {}},
           {"waDisconnect", {}},
           {"waAddContact", GOOD_CONTACT},
           {"waRemoveContact", {{"id", "c1"}}}}) {
    // The arguments are well formed, so the code can only come from the cashier's missing right.
    EXPECT_EQ(call(cmd, args)["error"]["code"], "forbidden") << cmd;
  }
  ok("lock");
  signIn(OWNER_PIN);
  EXPECT_EQ(ok("waOverview"), (Json{{"paired", false}}));
  // A valid contact passes the argument checks and gets a successful null answer, which shows that
  // the refusals in the next test are not caused by being unpaired.
  EXPECT_EQ(ok("waAddContact", GOOD_CONTACT), nullptr) << "nothing to reach while unpaired";
}

TEST_F(WhatsappCommandsTest, ArgumentsThatCouldHarmThePlatformCallAreRefused) {
  signIn(OWNER_PIN);
  const auto with = [](const char* key, Json value) {
    Json args = GOOD_CONTACT;
    // A discarded value marks a key to leave out altogether, which null could not do, being a
    // value that can itself be sent.
    if (value.is_discarded()) {
      args.erase(key);
    } else {
      args[key] = std::move(value);
    }
    return args;
  };
  // A null code or message means the row does not check it; ok must be false in all rows. Values
  // such as "../../pair" or "c1/delete?x=" would change the meaning of a request path they were
  // put into, so they are refused whole and not repaired.
  const struct {
    const char* cmd;
    Json args;
    const char* code;
    const char* message;
  } cases[] = {
      {"waAddContact", with("phone", Json::value_t::discarded), "invalid_args", nullptr},
      {"waAddContact", with("phone", 612345678), "invalid_args", nullptr},
      {"waAddContact", with("phone", "06 12"), nullptr, "رقم غير صالح"},
      {"waAddContact", with("phone", "0612345678/../pair"), nullptr, "رقم غير صالح"},
      {"waAddContact", with("phone", "0612345678901234"), nullptr, "رقم غير صالح"},
      {"waAddContact", with("name", std::string(61 * 2, 'x')), nullptr, "الاسم طويل جداً."},
      {"waAddContact", with("name", 7), "invalid_args", nullptr},
      {"waAddContact", with("role", "cashier"), "invalid_args", nullptr},
      {"waRemoveContact", Json::object(), "invalid_args", nullptr},
      {"waRemoveContact", {{"id", 12}}, "invalid_args", nullptr},
      {"waRemoveContact", {{"id", ""}}, "invalid_args", nullptr},
      {"waRemoveContact", {{"id", "../../pair"}}, "invalid_args", nullptr},
      {"waRemoveContact", {{"id", "c1/delete?x="}}, "invalid_args", nullptr},
      {"waRemoveContact", {{"id", std::string(65, 'c')}}, "invalid_args", nullptr},
  };
  for (const auto& c : cases) {
    const Json reply = call(c.cmd, c.args);
    EXPECT_EQ(reply["ok"], false) << c.cmd << " " << c.args.dump();
    if (c.code) {
      EXPECT_EQ(reply["error"]["code"], c.code) << c.args.dump();
    }
    if (c.message) {
      EXPECT_EQ(reply["error"]["message"], c.message) << c.args.dump();
    }
  }
}

}  // namespace
}  // namespace qasirola::app::testing
