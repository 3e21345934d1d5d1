#include <gtest/gtest.h>

#include <stdexcept>

#include "app/command_registry.h"
#include "app/shop_executor.h"
#include "store/pos_error.h"

namespace qasirola::app {
namespace {

TEST(CommandRegistry, AnswersEveryCallOnceWhateverTheHandlerDoes) {
  ShopExecutor executor;
  CommandRegistry registry(executor);
  registry.addSync("echo", [](const Json& args) { return args; });
  registry.addSync("refuse", [](const Json&) -> Json { throw store::PosError("لا.", "stock"); });
  registry.addSync("crash", [](const Json&) -> Json { throw std::runtime_error("disk on fire"); });
  registry.add("twice", [](const Json&, Reply reply) {
    reply.resolve(1);
    reply.resolve(2);
  });
  registry.add("later", [&executor](const Json&, Reply reply) {
    executor.offload([] { return 41; }, [reply](int n) { reply.resolve(n + 1); },
                     [reply](std::exception_ptr e) { reply.reject(e); });
  });
  registry.add("laterFails", [&executor](const Json&, Reply reply) {
    executor.offload([] { return 1; }, [](int) -> void { throw store::PosError("بعد.", "invalid"); },
                     [reply](std::exception_ptr e) { reply.reject(e); });
  });
  registry.add("dropped", [](const Json&, Reply) {});

  EXPECT_EQ(registry.call("echo", {{"a", 1}}).get(), (Json{{"ok", true}, {"result", {{"a", 1}}}}));
  EXPECT_EQ(registry.call("echo", nullptr).get()["result"], Json::object());
  EXPECT_EQ(registry.call("refuse").get()["error"],
            (Json{{"name", "PosError"}, {"code", "stock"}, {"message", "لا."}}));
  EXPECT_EQ(registry.call("crash").get()["error"], (Json{{"name", "Error"}, {"code", "error"}, {"message", "disk on fire"}}));
  EXPECT_EQ(registry.call("twice").get()["result"], 1);
  EXPECT_EQ(registry.call("later").get()["result"], 42);
  EXPECT_EQ(registry.call("laterFails").get()["error"]["message"], "بعد.");
  EXPECT_EQ(registry.call("dropped").get()["error"]["message"], "command_abandoned");
  EXPECT_EQ(registry.call("nope").get()["error"]["code"], "invalid_args");
  EXPECT_EQ(registry.call("echo", Json::array()).get()["error"]["code"], "invalid_args");
}

}  // namespace
}  // namespace qasirola::app
