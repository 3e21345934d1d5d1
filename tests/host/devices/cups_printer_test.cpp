/*
 * Sends printer commands through the command registry to a real CUPS queue and compares what
 * arrives at its far end with what was sent. One test covers jobs that must arrive unchanged, the
 * other requests that must be refused with a given error and print nothing. Each test gets its own
 * fixture, so the captured bytes start out empty every time.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/command_registry.h"
#include "app/shop_executor.h"
#include "host/child_process.h"
#include "host/devices/cups_test_queue.h"
#include "host/printer/cups_spooler.h"
#include "host/printer/escpos.h"
#include "host/printer/printer_commands.h"

namespace qasirola::host::testing {
namespace {

using app::Json;
using Bytes = std::vector<unsigned char>;

// The printer commands as the window offers them, on the machine's CUPS.
class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from here and keeps the test body from running, so a machine without usable
    // CUPS does not count as a failure.
    if (const auto why = queue.setUp(); !why.empty()) GTEST_SKIP() << why;
    printers.addTo(registry, [] {});
  }

  // Blocks until the command is answered, so calls never overlap.
  Json call(const std::string& cmd, const Json& args) { return registry.call(cmd, args).get(); }

  // Members are destroyed in reverse order: the registry goes before the executor it refers to,
  // and the queue goes last.
  CupsTestQueue queue;
  printer::PrinterCommands printers{printer::makeCupsSpooler()};
  app::ShopExecutor executor;
  app::CommandRegistry registry{executor};
};

TEST_F(CupsPrinterTest, DrawerPulsesAndTheTestPageReachThePrinterByteForByte) {
  const auto listed = call("list_printers", {});
  ASSERT_EQ(listed["ok"], true) << listed.dump();
  const auto names = listed["result"]["printers"].get<std::vector<std::string>>();
  EXPECT_NE(std::find(names.begin(), names.end(), CupsTestQueue::NAME), names.end());
  const auto systemDefault = systemDefaultPrinter();
  EXPECT_EQ(listed["result"]["default"], systemDefault.empty() ? Json(nullptr) : Json(systemDefault));

  // The capture file only grows, so this holds everything sent so far: 5 bytes after the first
  // pulse, 10 after the second, then 10 plus the page.
  Bytes expected;
  for (const bool pin5 : {false, true}) {
    const auto reply = call("open_cash_drawer", {{"printer", CupsTestQueue::NAME}, {"pin5", pin5}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_TRUE(reply["result"].is_null());
    // Only the third byte depends on the pin: 0x00 for pin 2, 0x01 for pin 5.
    const Bytes pulse = {0x1B, 0x70, static_cast<unsigned char>(pin5 ? 0x01 : 0x00), 0x19, 0xFA};
    expected.insert(expected.end(), pulse.begin(), pulse.end());
    // One job at a time, so each lands in the order sent.
    EXPECT_EQ(queue.captured(expected.size()), expected) << "pin " << (pin5 ? 5 : 2);
  }

  // Built once and kept, since it contains the current time and a second page could differ.
  const auto page = printer::printerTestPage(printer::frenchLocalDateTime(std::chrono::system_clock::now()));
  const auto printed = call("print_raw", {{"printer", CupsTestQueue::NAME}, {"data", Json(page)}, {"jobName", printer::TEST_JOB_NAME}});
  ASSERT_EQ(printed["ok"], true) << printed.dump();
  EXPECT_EQ(printed["result"], page.size());
  expected.insert(expected.end(), page.begin(), page.end());
  EXPECT_EQ(queue.captured(expected.size()), expected);
}

TEST_F(CupsPrinterTest, RefusalsAndAnUnknownPrinter) {
  struct Case {
    const char* cmd;
    Json args;
    const char* error;
  };
  // 1048577 is 1024 * 1024 + 1 bytes. A blank name is refused as no printer, while an unknown one
  // gets as far as the print system.
  const Case cases[] = {
      {"print_raw", {{"printer", CupsTestQueue::NAME}, {"data", Json::array()}}, "bad_size"},
      {"print_raw", {{"printer", CupsTestQueue::NAME}, {"data", Json(std::vector<int>(1048577, 0))}}, "bad_size"},
      {"print_raw", {{"printer", "   "}, {"data", Json({0x1B, 0x40})}}, "no_printer"},
      {"open_cash_drawer", {{"printer", " "}}, "no_printer"},
      {"open_cash_drawer", {{"printer", "NoSuchPrinterHere"}}, "open:1801"},
      {"print_raw", {{"printer", "NoSuchPrinterHere"}, {"data", Json({0x1B, 0x40})}}, "open:1801"},
      // The name goes to the print system as given: with a leading space it names no queue.
      {"open_cash_drawer", {{"printer", std::string(" ") + CupsTestQueue::NAME}}, "open:1801"},
  };
  for (const auto& c : cases) {
    const auto reply = call(c.cmd, c.args);
    ASSERT_EQ(reply["ok"], false) << c.cmd;
    // The oversized case would otherwise put megabytes of zeros into the message.
    EXPECT_EQ(reply["error"]["message"], c.error) << c.cmd << " " << c.args.dump().substr(0, 80);
  }
  // Nothing of it reached the printer.
  EXPECT_TRUE(queue.captured(0).empty());
}

}  // namespace
}  // namespace qasirola::host::testing
