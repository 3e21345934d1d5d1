/*
 * Drives the printer commands by name with JSON arguments, behind which a fake print system
 * records each job and answers from a script. A test sets the script, calls a command, then
 * compares the reply and the recorded jobs. The script, the job list and one mutex belong to the
 * test and are lent to the fake by reference, so they must outlive it. Most checks go straight to
 * a command registry; one goes through the whole application to prove the sign-in rule, and the
 * last compares page bytes and a date with no command at all.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "app/application.h"
#include "app/command_registry.h"
#include "app/session.h"
#include "app/shop_executor.h"
#include "host/printer/escpos.h"
#include "host/printer/printer_commands.h"
#include "store/temp_folder.h"

namespace qasirola::host::printer {
namespace {

using app::Json;
using Bytes = std::vector<std::uint8_t>;

struct Job {
  std::string printer;
  std::string jobName;
  Bytes data;
};

// Stands in for the print system: records each job and answers as told.
class FakeSpooler final : public RawSpooler {
 public:
  // printRaw looks at these in a fixed order: breaks wins over failWith, and accepts counts only
  // when neither is set. With nothing set, every byte given is reported as taken.
  struct Script {
    std::optional<std::string> failWith;  // a SpoolerError text
    std::optional<std::size_t> accepts;   // fewer bytes taken than given
    bool breaks = false;                  // an unexpected failure on the worker
    PrinterList printers;
  };

  // The fake is handed over inside a unique_ptr and is then out of the test's reach. Holding
  // references lets the test change the script and read the jobs afterwards.
  explicit FakeSpooler(Script& script, std::vector<Job>& jobs, std::mutex& mutex)
      : script_(script), jobs_(jobs), mutex_(mutex) {}

  PrinterList listPrinters() override {
    std::lock_guard lock(mutex_);
    if (script_.failWith) throw SpoolerError(*script_.failWith);
    return script_.printers;
  }

  std::size_t printRaw(const std::string& printer, const std::string& jobName, std::span<const std::uint8_t> data) override {
    std::lock_guard lock(mutex_);
    // Recorded before any scripted failure, so an empty job list proves that printRaw was never
    // reached, not merely that it failed. The bytes are copied because the span only views the
    // caller's buffer.
    jobs_.push_back({printer, jobName, Bytes(data.begin(), data.end())});
    if (script_.breaks) throw std::bad_alloc();
    if (script_.failWith) throw SpoolerError(*script_.failWith);
    // With accepts at 3 and ten bytes given this returns 3, which the command must report as
    // "write:short:3".
    return script_.accepts.value_or(data.size());
  }

 private:
  Script& script_;
  std::vector<Job>& jobs_;
  std::mutex& mutex_;
};

class PrinterCommandsTest : public ::testing::Test {
 protected:
  // Registration waits for the constructor's body, when registry and the executor it refers to,
  // both declared after printers, have been built.
  PrinterCommandsTest() { printers.addTo(registry, [] {}); }

  // get() waits for the reply, so a test may look at the jobs or change the script as soon as this
  // returns.
  Json call(const std::string& cmd, const Json& args) { return registry.call(cmd, args).get(); }
  // Expects a refusal and returns the text that tells it apart: the detail for a wrong argument,
  // the message for a printer error. Any other error code fails the test.
  std::string errorOf(const std::string& cmd, const Json& args) {
    const auto reply = call(cmd, args);
    EXPECT_EQ(reply["ok"], false) << cmd << " " << args.dump();
    // A wrong argument answers the one Arabic refusal, naming the argument for the developer.
    if (reply["error"]["code"] == "invalid_args") {
      EXPECT_EQ(reply["error"]["message"], app::REQUEST_MALFORMED);
      return reply["error"]["detail"].get<std::string>();
    }
    EXPECT_EQ(reply["error"]["code"], "printer");
    return reply["error"]["message"].get<std::string>();
  }
  // Hands out a copy made under the lock, so the caller can index it without holding the mutex.
  std::vector<Job> sentJobs() {
    std::lock_guard lock(mutex);
    return jobs;
  }

  // The order of these members matters. The fake inside printers refers to the first three, so
  // they are built before it and destroyed after it; registry and executor are destroyed before
  // printers, whose commands they run.
  FakeSpooler::Script script;
  std::vector<Job> jobs;
  std::mutex mutex;
  PrinterCommands printers{std::make_unique<FakeSpooler>(script, jobs, mutex)};
  app::ShopExecutor executor;
  app::CommandRegistry registry{executor};
};

Json byteList(std::size_t size, int value = 0x41) { return Json(std::vector<int>(size, value)); }

TEST_F(PrinterCommandsTest, PrintRawSendsTheBytesAndCountsThem) {
  const auto page = printerTestPage("13/12/2025 15:49:00");
  auto reply = call("print_raw", {{"printer", "  Caisse 1"}, {"data", Json(page)}, {"jobName", TEST_JOB_NAME}});
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_EQ(reply["result"], page.size());

  // A null jobName is accepted like a missing one, and the job takes the default name checked
  // below.
  reply = call("print_raw", {{"printer", "Caisse 1"}, {"data", byteList(3)}, {"jobName", nullptr}});
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  // The largest size allowed, filled with the highest byte value. One byte more is refused as
  // "bad_size" in the refusal cases.
  reply = call("print_raw", {{"printer", "Caisse 1"}, {"data", byteList(MAX_RAW_BYTES, 255)}});
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_EQ(reply["result"], MAX_RAW_BYTES);

  const auto sent = sentJobs();
  ASSERT_EQ(sent.size(), 3u);
  // The name reaches the print system untrimmed.
  EXPECT_EQ(sent[0].printer, "  Caisse 1");
  EXPECT_EQ(sent[0].jobName, "Qasirola POS - test");
  EXPECT_EQ(sent[0].data, page);
  EXPECT_EQ(sent[1].jobName, "Qasirola POS");
  EXPECT_EQ(sent[2].data.size(), MAX_RAW_BYTES);
}

TEST_F(PrinterCommandsTest, TestPageIsTheDatedPageUnderItsJobName) {
  const auto reply = call("print_test_page", {{"printer", "Caisse 1"}});
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  const auto sent = sentJobs();
  // Stops the test here if no job arrived, since the lines below index the first one.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].jobName, "Qasirola POS - test");
  EXPECT_EQ(reply["result"], sent[0].data.size());
  // Only the date differs from a page dated by hand; its text has the same length.
  EXPECT_EQ(sent[0].data.size(), printerTestPage("13/12/2025 15:49:00").size());
  // The first eight bytes come before any text or date, so they can be compared exactly although
  // the page carries the current time.
  const Bytes head(sent[0].data.begin(), sent[0].data.begin() + 8);
  EXPECT_EQ(head, (Bytes{0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01}));
}

TEST_F(PrinterCommandsTest, RefusalsComeBeforeThePrintSystemIsAsked) {
  // The error field holds whichever text errorOf returns: a short code such as "no_printer", or
  // the detail naming the command and the argument.
  struct Case {
    const char* cmd;
    Json args;
    const char* error;
  };
  const Case cases[] = {
      {"print_raw", {{"printer", "Caisse 1"}, {"data", Json::array()}}, "bad_size"},
      {"print_raw", {{"printer", "Caisse 1"}, {"data", byteList(MAX_RAW_BYTES + 1)}}, "bad_size"},
      // The size is checked before the printer name.
      {"print_raw", {{"printer", "   "}, {"data", Json::array()}}, "bad_size"},
      {"print_raw", {{"printer", " \t "}, {"data", byteList(5)}}, "no_printer"},
      {"print_raw", {{"printer", ""}, {"data", byteList(5)}}, "no_printer"},
      {"open_cash_drawer", {{"printer", "   "}}, "no_printer"},
      {"print_test_page", {{"printer", ""}}, "no_printer"},
      {"print_test_page", {}, "print_test_page: argument printer must be text"},
      {"print_raw", {{"printer", 7}, {"data", byteList(5)}}, "print_raw: argument printer must be text"},
      {"print_raw", {{"printer", "P"}, {"data", "AAAA"}}, "print_raw: argument data must be a list of byte values 0-255"},
      {"print_raw", {{"printer", "P"}, {"data", Json({1, 256})}}, "print_raw: argument data must be a list of byte values 0-255"},
      {"print_raw", {{"printer", "P"}, {"data", Json({1, -1})}}, "print_raw: argument data must be a list of byte values 0-255"},
      {"print_raw", {{"printer", "P"}, {"data", byteList(2)}, {"jobName", 3}}, "print_raw: argument jobName must be text"},
      {"open_cash_drawer", {}, "open_cash_drawer: argument printer must be text"},
      {"open_cash_drawer", {{"printer", "P"}, {"pin5", "yes"}}, "open_cash_drawer: argument pin5 must be true or false"},
  };
  // All the cases share one fixture, so the single check after the loop covers them together: one
  // job from any case would make the list non-empty.
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.cmd, c.args), c.error) << c.cmd << " " << c.args.dump();
  EXPECT_TRUE(sentJobs().empty());
}

TEST_F(PrinterCommandsTest, DrawerPulseForEachPin) {
  // A missing, null or false pin5 gives 0x00 as the third byte of the pulse, and true gives 0x01;
  // the other four bytes stay the same.
  for (const auto& [args, pin] : std::vector<std::pair<Json, std::uint8_t>>{
           {{{"printer", "Caisse 1"}}, 0x00},
           {{{"printer", "Caisse 1"}, {"pin5", nullptr}}, 0x00},
           {{{"printer", "Caisse 1"}, {"pin5", false}}, 0x00},
           {{{"printer", "Caisse 1"}, {"pin5", true}}, 0x01},
       }) {
    const auto reply = call("open_cash_drawer", args);
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_TRUE(reply["result"].is_null());
    // Jobs pile up over the rounds of this loop, so the one just sent is the last.
    const auto sent = sentJobs().back();
    EXPECT_EQ(sent.data, (Bytes{0x1B, 0x70, pin, 0x19, 0xFA})) << args.dump();
    EXPECT_EQ(sent.jobName, "Qasirola POS - drawer");
  }
}

TEST_F(PrinterCommandsTest, PrintSystemFailuresKeepTheirText) {
  // Three is less than both the ten bytes printed here and the five of the drawer pulse, so both
  // commands meet a short write.
  script.accepts = 3;
  EXPECT_EQ(errorOf("print_raw", {{"printer", "P"}, {"data", byteList(10)}}), "write:short:3");
  EXPECT_EQ(errorOf("open_cash_drawer", {{"printer", "P"}}), "write:short:3");
  script.accepts.reset();
  script.failWith = "open:1801";
  EXPECT_EQ(errorOf("open_cash_drawer", {{"printer", "Gone"}}), "open:1801");
  script.failWith = "enum:1280";
  EXPECT_EQ(errorOf("list_printers", {}), "enum:1280");
  script.failWith.reset();
  // The fake now throws bad_alloc, which is not a SpoolerError. It must still come back as a
  // printer error and not escape; only the prefix is compared.
  script.breaks = true;
  EXPECT_TRUE(errorOf("print_raw", {{"printer", "P"}, {"data", byteList(1)}}).starts_with("thread:"));
}

TEST_F(PrinterCommandsTest, ListPrintersGivesNamesAndTheDefaultOrNull) {
  script.printers = {{"Caisse 1", "Bureau"}, std::nullopt};
  // Comparing the whole object shows that a missing default is sent as an explicit null, not left
  // out.
  EXPECT_EQ(call("list_printers", {})["result"], Json::parse(R"({"printers":["Caisse 1","Bureau"],"default":null})"));
  script.printers.defaultPrinter = "Bureau";
  EXPECT_EQ(call("list_printers", {})["result"]["default"], "Bureau");
}

// In the window the commands act for the signed-in user like every other command: before a sign-in
// and after locking they are refused before the print system is asked.
TEST(PrinterCommandsInTheWindow, NeedASignedInUser) {
  qasirola::testing::TempFolder folder;
  FakeSpooler::Script script;
  std::vector<Job> jobs;
  std::mutex mutex;
  // Declared after what the fake refers to and before the application that uses it, so destruction
  // runs in the safe order.
  PrinterCommands printers(std::make_unique<FakeSpooler>(script, jobs, mutex));
  app::Application app({.dataFolder = folder.path(), .nativeShell = true});
  printers.addTo(app);

  const std::pair<const char*, Json> commands[] = {
      {"list_printers", Json::object()},
      {"print_raw", {{"printer", "Caisse 1"}, {"data", byteList(3)}}},
      {"open_cash_drawer", {{"printer", "Caisse 1"}}},
      {"print_test_page", {{"printer", "Caisse 1"}}},
  };
  // Runs all four commands in one state of the application and expects the same outcome from each;
  // a refusal must carry the sign-in message and not a printer error.
  const auto answers = [&](const char* when, bool signedIn) {
    for (const auto& [cmd, args] : commands) {
      const auto reply = app.call(cmd, args);
      EXPECT_EQ(reply["ok"], signedIn) << when << ": " << cmd << " " << reply.dump();
      if (!signedIn) {
        EXPECT_EQ(reply["error"]["message"], app::SIGN_IN_FIRST) << when << ": " << cmd;
      }
    }
  };
  answers("before start-up", false);
  ASSERT_EQ(app.call("startUp")["ok"], true);
  answers("nobody signed in", false);
  ASSERT_EQ(app.call("setupShop", {{"storeName", "S"}, {"ownerName", "Owner"}, {"ownerPin", "1234"},
                                   {"recoveryPassword", "recovery-1"}})["ok"],
            true);
  // No signIn call comes before this: setupShop must leave the new owner signed in.
  answers("the owner signed in", true);
  app.call("lock");
  answers("locked", false);
  // The signed-in round sends three jobs, as list_printers prints nothing. The three refused
  // rounds must have added none.
  EXPECT_EQ(jobs.size(), 3u);
  EXPECT_TRUE(app.shutdown() == nullptr);
}

TEST(EscPos, TestPageBytes) {
  // The expected page is spelled out here without the printer code's own helpers, so a change to
  // any byte they produce shows up as a difference.
  Bytes expected = {0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01};
  for (char c : std::string("Qasirola POS\n")) expected.push_back(static_cast<std::uint8_t>(c));
  expected.insert(expected.end(), {0x1B, 0x45, 0x00});
  for (char c : std::string("Test imprimante OK\n13/12/2025 15:49:00\n\n\n\n")) expected.push_back(static_cast<std::uint8_t>(c));
  expected.insert(expected.end(), {0x1D, 0x56, 0x42, 0x00});
  EXPECT_EQ(printerTestPage("13/12/2025 15:49:00"), expected);

  // 2025-12-13 14:49:05 UTC is 15:49:05 in Casablanca (the tests' zone).
  EXPECT_EQ(frenchLocalDateTime(std::chrono::system_clock::time_point(std::chrono::seconds(1765637345))),
            "13/12/2025 15:49:05");
}

}  // namespace
}  // namespace qasirola::host::printer
