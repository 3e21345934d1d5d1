/*
 * Checks that a command called by name comes back as one JSON reply, ok with a result or an error
 * with a code, however its handler ends. The first two tests register small handlers on a bare
 * registry and wait on each call with get(). The executor is created first because the registry,
 * and the handlers that answer later, refer to it. The last test builds the whole application on a
 * temporary folder and compares the names it registers with a JSON list kept beside the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/shop_executor.h"
#include "store/pos_error.h"
#include "store/temp_folder.h"

namespace qasirola::app {
namespace {

TEST(CommandRegistry, AnswersEveryCallOnceWhateverTheHandlerDoes) {
  ShopExecutor executor;
  CommandRegistry registry(executor);
  // A handler added with addSync answers by returning or throwing; one added with add is handed a
  // Reply and settles it itself, at once or later.
  registry.addSync("echo", [](const Json& args) { return args; });
  registry.addSync("refuse", [](const Json&) -> Json { throw store::PosError("لا.", "stock"); });
  registry.addSync("crash", [](const Json&) -> Json { throw std::runtime_error("disk on fire"); });
  // The first resolve wins: the caller reads 1, and the second neither replaces it nor fails.
  registry.add("twice", [](const Json&, Reply reply) {
    reply.resolve(1);
    reply.resolve(2);
  });
  // The work returns 41, the follow-up receives it as n and resolves with 42. Both lambdas copy
  // the Reply, since the handler's own parameter is gone once it returns.
  registry.add("later", [&executor](const Json&, Reply reply) {
    executor.offload([] { return 41; }, [reply](int n) { reply.resolve(n + 1); },
                     [reply](std::exception_ptr e) { reply.reject(e); });
  });
  registry.add("laterFails", [&executor](const Json&, Reply reply) {
    // Here the work succeeds and the follow-up throws, which must still reach the last lambda;
    // otherwise nothing would carry the message to the caller.
    executor.offload([] { return 1; }, [](int) -> void { throw store::PosError("بعد.", "invalid"); },
                     [reply](std::exception_ptr e) { reply.reject(e); });
  });
  registry.add("dropped", [](const Json&, Reply) {});

  EXPECT_EQ(registry.call("echo", {{"a", 1}}).get(), (Json{{"ok", true}, {"result", {{"a", 1}}}}));
  // Null arguments reach the handler as an empty record, so echo gives back {}.
  EXPECT_EQ(registry.call("echo", nullptr).get()["result"], Json::object());
  EXPECT_EQ(registry.call("refuse").get()["error"],
            (Json{{"name", "PosError"}, {"code", "stock"}, {"message", "لا."}}));
  // Only a PosError shows its own code and text. Other exceptions get a fixed message, with the
  // original words kept in detail.
  EXPECT_EQ(registry.call("crash").get()["error"],
            (Json{{"name", "Error"}, {"code", "error"}, {"message", UNEXPECTED_ERROR}, {"detail", "disk on fire"}}));
  EXPECT_EQ(registry.call("twice").get()["result"], 1);
  EXPECT_EQ(registry.call("later").get()["result"], 42);
  EXPECT_EQ(registry.call("laterFails").get()["error"]["message"], "بعد.");
}

// What goes wrong outside any operation still reaches the user in Arabic, with a code to branch on.
TEST(CommandRegistry, TheProgramsOwnRefusalsCarryACodeAndAnArabicMessage) {
  ShopExecutor executor;
  CommandRegistry registry(executor);
  // This handler lets its Reply go unsettled; the call must still end, with command_abandoned,
  // instead of leaving get() waiting.
  registry.add("dropped", [](const Json&, Reply) {});
  registry.addSync("wantsText", [](const Json& args) { return Json(argText(args, "name")); });
  registry.addSync("wantsList", [](const Json& args) { return Json(recordList(args, "lines").size()); });
  struct Case {
    const char* cmd;
    Json args;
    const char* code;
    const char* message;
  };
  // The shape is checked at each level: arguments that are no record, a field of the wrong type,
  // and a list whose items are not records.
  const Case cases[] = {
      {"dropped", Json::object(), "command_abandoned", COMMAND_ABANDONED},
      {"nope", Json::object(), "unknown_command", UNKNOWN_COMMAND},
      {"wantsText", Json::array(), "invalid_args", REQUEST_MALFORMED},
      {"wantsText", {{"name", 5}}, "invalid_args", REQUEST_MALFORMED},
      {"wantsList", {{"lines", "x"}}, "invalid_args", REQUEST_MALFORMED},
      {"wantsList", {{"lines", {1, 2}}}, "invalid_args", REQUEST_MALFORMED},
  };
  for (const auto& c : cases) {
    const auto error = registry.call(c.cmd, c.args).get()["error"];
    EXPECT_EQ(error["code"], c.code) << c.cmd << " " << c.args.dump();
    EXPECT_EQ(error["message"], c.message) << c.cmd << " " << c.args.dump();
  }
  EXPECT_EQ(registry.call("wantsText", {{"name", 5}}).get()["error"]["detail"], "argument name must be text");
  EXPECT_EQ(registry.call("wantsList", {{"lines", Json::array()}}).get()["result"], 0);
}

// The names in `a` that `b` lacks; both sorted.
std::vector<std::string> missingFrom(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> out;
  // set_difference relies on both inputs being sorted: {a, c} against {a, b} gives {c}.
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// The screens type every call from a table checked against the same list, so a command the core
// answers and the screens cannot name (or the reverse) is caught on both sides.
TEST(CommandRegistry, RegistersExactlyTheSharedListOfCommands) {
  std::ifstream in(QASIROLA_VECTORS_DIR "/commands.json");
  ASSERT_TRUE(in) << "missing tests/vectors/commands.json";
  const auto listed = Json::parse(in).at("commands").get<std::vector<std::string>>();
  // Sorting matters twice below: missingFrom depends on it, and adjacent_find sees a duplicate
  // only when equal names are neighbours.
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "a name listed twice";

  qasirola::testing::TempFolder folder;
  Application app({.dataFolder = folder.path()});
  const auto registered = app.commands().names();
  EXPECT_EQ(missingFrom(registered, listed), std::vector<std::string>{}) << "registered but not listed";
  EXPECT_EQ(missingFrom(listed, registered), std::vector<std::string>{}) << "listed but not registered";
}

}  // namespace
}  // namespace qasirola::app
