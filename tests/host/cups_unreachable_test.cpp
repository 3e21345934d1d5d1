#include <gtest/gtest.h>

#include <cstdlib>

#include "app/command_registry.h"
#include "app/shop_executor.h"
#include "host/printer/cups_spooler.h"
#include "host/printer/printer_commands.h"

namespace qasirola::host::printer {
namespace {

// With no scheduler to talk to, the commands say so, instead of calling the printer missing.
TEST(CupsSpooler, AnUnreachableSchedulerIsNotAMissingPrinter) {
  const char* saved = std::getenv("CUPS_SERVER");
  const std::string keep = saved ? saved : "";
  // Read by each printing worker when it first talks to CUPS.
  setenv("CUPS_SERVER", "/nonexistent/qasirola-cups.sock", 1);
  {
    PrinterCommands printers(makeCupsSpooler());
    app::ShopExecutor executor;
    app::CommandRegistry registry(executor);
    printers.addTo(registry, [] {});

    const auto listed = registry.call("list_printers", {}).get();
    ASSERT_EQ(listed["ok"], false) << listed.dump();
    EXPECT_TRUE(listed["error"]["message"].get<std::string>().starts_with("enum:")) << listed.dump();

    const auto drawer = registry.call("open_cash_drawer", {{"printer", "Caisse 1"}}).get();
    ASSERT_EQ(drawer["ok"], false) << drawer.dump();
    const auto text = drawer["error"]["message"].get<std::string>();
    EXPECT_TRUE(text.starts_with("open:")) << text;
    EXPECT_NE(text, "open:1801");
  }
  saved ? setenv("CUPS_SERVER", keep.c_str(), 1) : unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace qasirola::host::printer
