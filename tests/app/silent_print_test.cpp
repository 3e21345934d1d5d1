/*
 * Tests the permission to print once without a dialog at three levels: the holder that is armed
 * and then taken, the function that turns device settings into a print job, and the application
 * command that joins the two. The holder accepts the current time as an argument, so its lifetime
 * is checked without sleeping. The command tests run a whole Application, arming through a command
 * and reading the result back with take().
 */
#include <gtest/gtest.h>

#include "app/silent_print.h"
#include "app_fixture.h"

namespace qasirola::app {
namespace {

using namespace std::chrono_literals;
using Clock = SilentPrintArming::Clock;

SilentPrintJob receiptJob(std::string printer = "TM-T20") { return {"receipt", std::move(printer), 80}; }

TEST(SilentPrintArming, OneArmingLetsExactlyOnePrintSkipTheDialogWhileFresh) {
  const auto t0 = Clock::time_point{} + 1h;
  SilentPrintArming arming;
  EXPECT_FALSE(arming.take(t0)) << "nothing armed";

  arming.arm(receiptJob(), t0);
  const auto taken = arming.take(t0 + 200ms);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->printer, "TM-T20");
  EXPECT_FALSE(arming.take(t0 + 300ms)) << "a second print after one arming shows the dialog";

  arming.arm(receiptJob(), t0);
  EXPECT_TRUE(arming.take(t0 + SilentPrintArming::LIFETIME)) << "still fresh at the end of its life";

  arming.arm(receiptJob(), t0);
  EXPECT_FALSE(arming.take(t0 + SilentPrintArming::LIFETIME + 1ms)) << "lapsed";
  // 1 ms after arming is well inside the lifetime, so this fails only because the late take() just
  // above already cleared the job.
  EXPECT_FALSE(arming.take(t0 + 1ms)) << "a lapsed arming is gone, not kept for later";

  arming.arm(receiptJob("Old"), t0);
  arming.arm(receiptJob("New"), t0 + 1s);
  EXPECT_EQ(arming.take(t0 + 2s)->printer, "New") << "arming again replaces";
  // Had the first arming been queued rather than replaced, "Old" would come out here.
  EXPECT_FALSE(arming.take(t0 + 2s));
}

TEST(SilentPrintArming, OnlyTheWindowWithAChosenPrinterAndTheSettingOnPrintsSilently) {
  DeviceSettings chosen;
  chosen.printer = "TM-T20";
  DeviceSettings none = chosen;
  // Blanks rather than an empty string: a name made only of spaces counts as no printer.
  none.printer = "  ";
  DeviceSettings off = chosen;
  off.silentReceipts = false;
  struct Case {
    const char* what;
    DeviceSettings device;
    bool native;
    const char* kind;
    const char* width;
    int expectedWidth;  // 0: no silent print
  };
  const Case cases[] = {
      {"receipt, wide roll", chosen, true, "receipt", "80", 80},
      {"Z report, narrow roll", chosen, true, "zReport", "58", 58},
      {"any other width is the narrow roll", chosen, true, "receipt", "100", 58},
      {"empty width", chosen, true, "receipt", "", 58},
      {"browser mode keeps the dialog", chosen, false, "receipt", "80", 0},
      {"no printer chosen", none, true, "receipt", "80", 0},
      {"silent receipts turned off", off, true, "receipt", "80", 0},
      {"invoices always show the dialog", chosen, true, "invoice", "80", 0},
  };
  for (const auto& c : cases) {
    const auto job = silentPrintJob(c.device, c.native, c.kind, c.width);
    // A missing job is mapped to 0, so one comparison checks both that a job exists and its width:
    // "100" gives 58, browser mode gives 0.
    EXPECT_EQ(job ? job->paperWidthMm : 0, c.expectedWidth) << c.what;
    if (job) {
      EXPECT_EQ(job->printer, "TM-T20") << c.what;
    }
  }
}

class ArmSilentPrintCommand : public testing::AppTest {
 protected:
  void reopen(bool nativeShell) {
    // The old Application must be gone before the next one opens the same data folder.
    app_.reset();
    app_ = std::make_unique<Application>(SessionOptions{.dataFolder = folder_.path(), .nativeShell = nativeShell});
    ASSERT_EQ(ok("startUp")["phase"], "locked");
    signIn(testing::CASHIER_PIN);
  }
};

TEST_F(ArmSilentPrintCommand, ArmsOnlyInTheWindowWithAPrinterAndRefusesOtherKinds) {
  open();
  EXPECT_EQ(call("armSilentPrint", {{"kind", "receipt"}})["ok"], false) << "nobody signed in";

  reopen(false);
  ok("updateDeviceSettings", {{"changes", {{"printer", "TM-T20"}}}});
  EXPECT_EQ(ok("armSilentPrint", {{"kind", "receipt"}}), false) << "browser mode";
  EXPECT_FALSE(app_->silentPrints().take());

  // The printer saved in browser mode is still in the data folder, so it is not set again here.
  reopen(true);
  EXPECT_EQ(ok("armSilentPrint", {{"kind", "zReport"}}), true);
  const auto job = app_->silentPrints().take();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->printer, "TM-T20");
  EXPECT_EQ(job->kind, "zReport");
  EXPECT_EQ(job->paperWidthMm, 58);

  // An unknown kind is an error, whereas a missing window or printer is a normal answer of false.
  for (const Json& kind : {Json("invoice"), Json(""), Json(3), Json(nullptr)}) {
    EXPECT_EQ(call("armSilentPrint", {{"kind", kind}})["error"]["code"], "invalid_args") << kind;
  }
  // The zReport job was taken above, so a job found here could only come from a refused call.
  EXPECT_FALSE(app_->silentPrints().take());

  ok("updateDeviceSettings", {{"changes", {{"silentReceipts", false}}}});
  EXPECT_EQ(ok("armSilentPrint", {{"kind", "receipt"}}), false);
  EXPECT_FALSE(app_->silentPrints().take());
}

}  // namespace
}  // namespace qasirola::app
