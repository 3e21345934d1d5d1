// The second backup place through the bridge: chosen by the owner, fed by the start-up's daily
// backup and by every export, and a place that went missing never fails the export itself.
#include <fstream>
#include <iterator>

#include "app_fixture.h"
#include "store/clock.h"
#include "store/crypto.h"

namespace qasirola::app::testing {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that copies compare byte for byte; a file that cannot be opened gives an
// empty text.
std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SecondBackupTest : public AppTest {
 protected:
  // Copies are made in the background, so a test calls this before it looks at the folder or at
  // the last copy's status.
  void waitForCopies() { app_->session().backupMirror().waitIdle(); }
  // Stands in for the removable drive.
  qasirola::testing::TempFolder stick_;
};

TEST_F(SecondBackupTest, DailyBackupAndExportsReachTheChosenFolder) {
  open();
  signIn(MANAGER_PIN);
  EXPECT_EQ(call("secondBackupPlace")["error"]["code"], "forbidden");
  EXPECT_EQ(call("setSecondBackupPlace", {{"folder", stick_.path().string()}})["error"]["code"], "forbidden");
  ok("lock");
  signIn(OWNER_PIN);

  // An empty folder means that no second place is chosen.
  EXPECT_EQ(ok("secondBackupPlace")["folder"], "");
  // A relative path is refused with a message for the owner, a number as malformed arguments.
  EXPECT_EQ(call("setSecondBackupPlace", {{"folder", "usb"}})["error"]["message"],
            "اكتب المسار الكامل للمجلد، من جذر القرص.");
  EXPECT_EQ(call("setSecondBackupPlace", {{"folder", 7}})["error"]["code"], "invalid_args");

  // Choosing the folder is enough to have the daily backup copied; no export has run yet.
  ok("setSecondBackupPlace", {{"folder", stick_.path().string()}});
  waitForCopies();
  const std::string daily = "backup-" + store::localDate() + ".qlpos";
  auto status = ok("secondBackupPlace");
  EXPECT_EQ(status["folder"], stick_.path().string());
  EXPECT_EQ(status["lastCopyName"], daily);
  EXPECT_TRUE(status["lastCopyAt"].is_string());
  EXPECT_EQ(status["copying"], false);
  EXPECT_EQ(status["warnings"], Json::array());
  // The copy must equal the daily file in the shop's own "files" folder.
  EXPECT_EQ(contentOf(stick_.path() / daily), contentOf(folder_.path() / "files" / daily));

  const auto backup = ok("exportBackup");
  waitForCopies();
  // The export travels as base64, so it is decoded before the comparison with the raw file.
  const auto bytes = store::crypto::base64Decode(backup["data"].get<std::string>());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(contentOf(stick_.path() / backup["name"].get<std::string>()), std::string(bytes->begin(), bytes->end()));

  // The stick is pulled out: the export still answers, the tab warns.
  fs::rename(stick_.path(), stick_.path().string() + "-away");
  EXPECT_TRUE(ok("exportBackup")["data"].is_string());
  waitForCopies();
  status = ok("secondBackupPlace");
  // Stops the test on an empty list, since the next line reads its first entry.
  ASSERT_FALSE(status["warnings"].empty());
  EXPECT_EQ(status["warnings"][0]["code"], "missing");
  EXPECT_EQ(status["lastCopyName"], backup["name"]) << "the last copy that reached it";

  // Puts the folder back under its old name, so that the repeated copy can reach it.
  fs::rename(stick_.path().string() + "-away", stick_.path());
  ok("copyToSecondBackupPlace");
  waitForCopies();
  EXPECT_EQ(ok("secondBackupPlace")["warnings"], Json::array()) << "today's daily copy written again";

  // An empty text turns the second place off again, and no warning stays behind.
  EXPECT_EQ(ok("setSecondBackupPlace", {{"folder", ""}})["folder"], "");
  EXPECT_EQ(ok("secondBackupPlace")["warnings"], Json::array());
}

}  // namespace
}  // namespace qasirola::app::testing
