#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <future>
#include <string>
#include <vector>

#include "host/bridge_call.h"
#include "host/pos_process.h"
#include "store/temp_folder.h"

namespace qasirola::host::testing {
namespace {

using Json = nlohmann::json;

TEST(PinRace, SignInsSentTogetherAfterFourWrongPinsCannotGetPastTheLock) {
  qasirola::testing::TempFolder folder;
  PosProcess pos(folder.path());
  bridgeOk(pos, "startUp");
  bridgeOk(pos, "setupShop", {{"storeName", "Race"}, {"ownerName", "Owner"}, {"ownerPin", "1234"}, {"recoveryPassword", "recovery-1"}});
  bridgeOk(pos, "lock");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bridgeOk(pos, "signIn", {{"pin", "9999"}})["ok"], false);

  // Twelve PINs at once, the owner's last. Compared one at a time, they can only end one of two
  // ways: a wrong PIN first locks PIN entry and every other PIN waits, or (should the owner's come
  // first) it signs in, then four wrong PINs only count and the fifth locks again. Compared side by
  // side, the owner's PIN signs in although the lock has started.
  std::vector<std::future<Json>> replies;
  for (int i = 0; i < 12; ++i) {
    const std::string pin = i == 11 ? "1234" : "99" + std::to_string(10 + i);
    replies.push_back(std::async(std::launch::async, [&pos, pin] { return bridgeReply(pos, "signIn", {{"pin", pin}}); }));
  }
  int signedIn = 0;
  int wrong = 0;
  int waiting = 0;
  for (auto& reply : replies) {
    const auto answer = reply.get();
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    if (answer["result"]["ok"] == true) {
      ++signedIn;
    } else if (answer["result"]["waitMs"].get<long long>() > 0) {
      ++waiting;
    } else {
      ++wrong;
    }
  }
  const bool lockedFirst = signedIn == 0 && wrong == 0 && waiting == 12;
  const bool ownerFirst = signedIn == 1 && wrong == 4 && waiting == 7;
  EXPECT_TRUE(lockedFirst || ownerFirst) << signedIn << " signed in, " << wrong << " wrong, " << waiting << " waiting";
  EXPECT_EQ(bridgeOk(pos, "appState")["phase"], lockedFirst ? "locked" : "ready");
  EXPECT_EQ(pos.terminate(), 0);
}

}  // namespace
}  // namespace qasirola::host::testing
