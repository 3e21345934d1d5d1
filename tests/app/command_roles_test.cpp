// Every bridge command called by nobody, a cashier, a manager and an owner, against the table of
// what each command needs (tests/vectors/command_roles.json): refused for permission exactly when
// the table says so, and a manager's or owner's approval standing in exactly where it may.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "access/permissions.h"
#include "app/app_fixture.h"
#include "app/session.h"
#include "store/temp_folder.h"

namespace qasirola::app::testing {
namespace {

Json loadTable() {
  std::ifstream in(QASIROLA_VECTORS_DIR "/command_roles.json");
  if (!in) throw std::runtime_error("missing tests/vectors/command_roles.json");
  return Json::parse(in);
}

bool listed(const Json& list, const std::string& value) {
  return std::find(list.begin(), list.end(), Json(value)) != list.end();
}

// The permissions a row accepts (any one will do); empty for "open" and "signed_in".
std::vector<std::string> rowPermissions(const Json& row) {
  const auto& needs = row["needs"];
  if (needs.is_array()) return needs.get<std::vector<std::string>>();
  const auto need = needs.get<std::string>();
  if (need == "open" || need == "signed_in") return {};
  return {need};
}

bool roleHolds(const Json& roles, const std::string& role, const std::vector<std::string>& perms) {
  return std::any_of(perms.begin(), perms.end(), [&](const std::string& p) { return listed(roles.at(role), p); });
}

std::string describe(const Json& row, const std::string& who) { return who + " calling " + row.dump(); }

std::string errorMessage(const Json& reply) { return reply["ok"] == true ? "" : reply["error"].value("message", ""); }

bool refusedForPermission(const Json& reply) { return reply["ok"] == false && reply["error"]["code"] == "forbidden"; }

bool refusedSignedOut(const Json& reply) {
  return reply["ok"] == false && (reply["error"]["message"] == SIGN_IN_FIRST || reply["error"]["code"] == "forbidden");
}

class CommandRolesTest : public AppTest {
 protected:
  // The row's arguments with its placeholders filled in.
  Json argsOf(const Json& row, const std::string& self) const {
    Json args = row.value("args", Json::object());
    const auto fill = [&](Json& value) {
      if (value == "{sale}") value = saleId_;
      if (value == "{owner}") value = ownerId_;
      if (value == "{self}") value = self;
    };
    for (auto& [key, value] : args.items()) fill(value);
    return args;
  }

  // A posted sale for the commands that name one; the owner's id.
  void prepareShop() {
    signIn(OWNER_PIN);
    ownerId_ = ok("appState")["actor"]["id"].get<std::string>();
    const auto product = ok("saveProduct", {{"name", "زيت"}, {"price", 1000}});
    ok("openSession", {{"openingCash", 0}});
    saleId_ = ok("postSale", {{"lines", {{{"productId", product}, {"qty", 1}}}},
                              {"payments", {{{"method", "cash"}, {"amount", 1000}}}}})["id"].get<std::string>();
    ok("lock");
  }

  // A cashier with a ticket from `approverPin` for this very call is not refused for permission.
  void expectTicketStandsIn(const Json& row, const std::string& approverPin) {
    const auto args = argsOf(row, cashierId_);
    const auto approved = ok("approve", {{"cmd", row["cmd"]}, {"args", args}, {"pin", approverPin}});
    ASSERT_EQ(approved["ok"], true) << describe(row, "approval") << approved.dump();
    Json withTicket = args;
    withTicket["approval"] = approved["ticket"];
    const auto reply = call(row["cmd"].get<std::string>(), withTicket);
    EXPECT_FALSE(refusedForPermission(reply)) << describe(row, "cashier with a ticket") << reply.dump();
    EXPECT_NE(errorMessage(reply), SIGN_IN_FIRST) << describe(row, "cashier with a ticket");
  }

  std::string saleId_;
  std::string ownerId_;
  std::string cashierId_;
};

TEST_F(CommandRolesTest, EveryCommandIsRefusedExactlyToThoseTheTableRefuses) {
  const auto table = loadTable();
  const auto& roles = table["roles"];
  const auto& rows = table["rows"];
  open();
  prepareShop();

  // `lock` signs out: every identity ends with it rather than meeting it among the others.
  for (const auto& row : rows) {
    if (row["cmd"] == "lock") continue;
    const auto reply = call(row["cmd"].get<std::string>(), argsOf(row, ""));
    const bool open = row["needs"] == "open";
    EXPECT_EQ(refusedSignedOut(reply), !open) << describe(row, "nobody") << reply.dump();
  }
  EXPECT_EQ(ok("lock")["phase"], "locked");

  std::set<std::string> managerRefusedFor;
  for (const std::string role : {"cashier", "manager", "owner"}) {
    signIn(role == "cashier" ? CASHIER_PIN : role == "manager" ? MANAGER_PIN : OWNER_PIN);
    const auto self = ok("appState")["actor"]["id"].get<std::string>();
    if (role == "cashier") cashierId_ = self;
    for (const auto& row : rows) {
      if (row["cmd"] == "lock") continue;
      const auto perms = rowPermissions(row);
      const bool refused = !perms.empty() && !roleHolds(roles, role, perms);
      const auto reply = call(row["cmd"].get<std::string>(), argsOf(row, self));
      EXPECT_EQ(refusedForPermission(reply), refused) << describe(row, role) << reply.dump();
      EXPECT_NE(errorMessage(reply), SIGN_IN_FIRST) << describe(row, role);
      if (role != "cashier" || perms.empty()) continue;

      // What an approval would be asked for: one of the row's permissions, or no ticket at all.
      const auto subject = call("approvalSubject", {{"cmd", row["cmd"]}, {"args", argsOf(row, self)}});
      const bool asksForRowPermission =
          subject["ok"] == true &&
          std::find(perms.begin(), perms.end(), subject["result"]["perm"].get<std::string>()) != perms.end();
      EXPECT_EQ(asksForRowPermission, row.value("approvable", false)) << describe(row, "approvalSubject") << subject.dump();
      if (!refused || !asksForRowPermission) continue;

      const auto perm = subject["result"]["perm"].get<std::string>();
      if (roleHolds(roles, "manager", {perm})) {
        expectTicketStandsIn(row, MANAGER_PIN);
      } else {
        // Only an owner approves what only owners hold.
        if (managerRefusedFor.insert(perm).second) {
          const auto byManager = ok("approve", {{"cmd", row["cmd"]}, {"args", argsOf(row, self)}, {"pin", MANAGER_PIN}});
          EXPECT_EQ(byManager["ok"], false) << describe(row, "manager approving") << byManager.dump();
        }
        expectTicketStandsIn(row, OWNER_PIN);
      }
    }
    EXPECT_EQ(ok("lock")["phase"], "locked");
  }
}

// A command added without a row, or a row left behind by a removed command, fails here; so does a
// role table that is not the program's.
TEST(CommandRoles, TheTableCoversExactlyTheRegisteredCommands) {
  const auto table = loadTable();
  std::set<std::string> inTable;
  for (const auto& row : table["rows"]) {
    inTable.insert(row["cmd"].get<std::string>());
    for (const auto& perm : rowPermissions(row)) {
      EXPECT_TRUE(listed(table["roles"]["owner"], perm)) << "unknown permission in " << row.dump();
    }
  }
  qasirola::testing::TempFolder folder;
  Application app({.dataFolder = folder.path()});
  const auto names = app.commands().names();
  const std::set<std::string> registered(names.begin(), names.end());
  for (const auto& name : registered) EXPECT_TRUE(inTable.count(name)) << name << " is registered without a row";
  for (const auto& name : inTable) EXPECT_TRUE(registered.count(name)) << name << " has a row but is not registered";

  for (const auto& role : {"owner", "manager", "cashier"}) {
    for (const auto& perm : table["roles"]["owner"]) {
      EXPECT_EQ(access::hasPermission(role, perm.get<std::string>()), listed(table["roles"][role], perm.get<std::string>()))
          << role << " " << perm;
    }
  }
}

}  // namespace
}  // namespace qasirola::app::testing
