#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/bridge_request.h"
#include "host/child_process.h"
#include "host/data_folder_lock.h"
#include "host/devices/cups_test_queue.h"
#include "host/devices/pdf_text.h"
#include "store/temp_folder.h"

namespace qasirola::host::testing {
namespace {

using app::REQUEST_MALFORMED;
using app::REQUEST_TOO_LARGE;

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Json jsonAfter(const std::optional<std::string>& line, const std::string& prefix) {
  if (!line) return nullptr;
  return Json::parse(line->substr(prefix.size()), nullptr, false);
}

void screenshot(const std::string& display, const fs::path& file) {
  const auto shot = runToEnd("/usr/bin/import", {"-display", display, "-window", "root", file.string()}, {}, 30s);
  EXPECT_EQ(shot.exitCode, 0) << shot.err;
  EXPECT_GT(fs::exists(file) ? fs::file_size(file) : 0, 0u) << file;
}

// The real window under a virtual display: the page loads from the program's origin, a command
// is answered through the page's message handler, a blob download lands in the downloads folder,
// core events reach the page, and closing ends the program with 0 after the last save.
TEST(Window, OpensTheFrontEndAndAnswersThroughTheMessageHandler) {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/import"}) {
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed (xvfb, imagemagick)";
  }
  ChildProcess xvfb("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, {});
  const auto number = xvfb.lineStartingWith("", 30s);
  ASSERT_TRUE(number) << xvfb.standardError();
  const std::string display = ":" + *number;

  qasirola::testing::TempFolder scratch;
  const auto home = scratch.path() / "home";
  const auto runtime = scratch.path() / "run";
  fs::create_directories(home);
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  const bool uiBuilt = QASIROLA_UI_BUILT;
  EnvChanges env = {
      {"DISPLAY", display},
      {"WAYLAND_DISPLAY", std::nullopt},
      {"HOME", home.string()},
      {"XDG_DATA_HOME", (scratch.path() / "data").string()},
      {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
      {"XDG_CACHE_HOME", (scratch.path() / "cache").string()},
      {"XDG_STATE_HOME", (scratch.path() / "state").string()},
      {"XDG_RUNTIME_DIR", runtime.string()},
      {"GDK_BACKEND", "x11"},
      {"GTK_A11Y", "none"},
      {"NO_AT_BRIDGE", "1"},
      {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
      {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
      {"LIBGL_ALWAYS_SOFTWARE", "1"},
      {"QASIROLA_SMOKE", "1"},
      // In the sanitizer build, no leak check when the window's program ends: what the web view's
      // and the print system's libraries keep is not ours to free, and some of it lies in modules
      // they have already unloaded, which no suppression can name. Every other test checks the
      // core's own memory.
      {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"},
      // The first tab of the setup screen.
      {"QASIROLA_SMOKE_TEXT", uiBuilt ? "متجر جديد" : ""},
  };
  ChildProcess pos(QASIROLA_POS_EXE, {}, env);

  const auto loaded = jsonAfter(pos.lineStartingWith("smoke: ", 60s), "smoke: ");
  ASSERT_TRUE(loaded.is_object()) << pos.standardError();
  EXPECT_EQ(loaded["reply"]["ok"], true) << loaded.dump();
  EXPECT_EQ(loaded["reply"]["result"]["nativeShell"], true) << loaded.dump();
  EXPECT_TRUE(loaded["reply"]["result"]["phase"] == "boot" || loaded["reply"]["result"]["phase"] == "setup");
  EXPECT_EQ(loaded["inlineScriptBlocked"], true);
  if (uiBuilt) {
    EXPECT_EQ(loaded["shown"], true) << "the setup screen did not show";
  }

  const auto download = pos.lineStartingWith("smoke download: ", 30s);
  ASSERT_TRUE(download);
  const fs::path saved = download->substr(std::string("smoke download: ").size());
  EXPECT_EQ(saved, home / "Downloads" / "smoke-download.qlpos");
  EXPECT_EQ(readFile(saved), "smoke download");

  // The start-up screen fades out after its minimum time.
  std::this_thread::sleep_for(2s);
  screenshot(display, fs::path(QASIROLA_BINARY_DIR) / "window-smoke-setup.png");

  // The same limits as in browser mode hold for the window's own channel.
  pos.writeLine("limits");
  const auto limits = jsonAfter(pos.lineStartingWith("smoke limits: ", 60s), "smoke limits: ");
  ASSERT_TRUE(limits.is_object()) << pos.standardError();
  EXPECT_EQ(limits["tooDeep"], Json({{"ok", false}, {"code", "invalid_args"}, {"message", REQUEST_MALFORMED}}));
  EXPECT_EQ(limits["tooLarge"], Json({{"ok", false}, {"code", "too_large"}, {"message", REQUEST_TOO_LARGE}}));
  EXPECT_EQ(limits["after"]["ok"], true);

  // A second window on the same shop says it is open elsewhere, and opens nothing.
  {
    ChildProcess second(QASIROLA_POS_EXE, {}, env);
    const auto refused = second.lineStartingWith("smoke refused: ", 60s);
    ASSERT_TRUE(refused) << second.standardError();
    EXPECT_EQ(*refused, std::string("smoke refused: ") + SHOP_ALREADY_OPEN);
    std::this_thread::sleep_for(2s);
    screenshot(display, fs::path(QASIROLA_BINARY_DIR) / "window-smoke-already-open.png");
    EXPECT_EQ(second.stop(SIGTERM, 30s), 1) << second.standardError();
    EXPECT_NE(second.standardError().find("[qasirola-pos] data directory in use by another running copy: "),
              std::string::npos)
        << second.standardError();
  }

  pos.writeLine("setup");
  const auto setUp = jsonAfter(pos.lineStartingWith("smoke events: ", 60s), "smoke events: ");
  ASSERT_TRUE(setUp.is_object()) << pos.standardError();
  EXPECT_EQ(setUp["reply"], Json::parse(R"({"ok":true,"phase":"ready"})"));
  bool sawReady = false;
  for (const auto& event : setUp["events"]) sawReady |= event["type"] == "state" && event["phase"] == "ready";
  EXPECT_TRUE(sawReady) << setUp.dump();
  std::this_thread::sleep_for(1s);
  screenshot(display, fs::path(QASIROLA_BINARY_DIR) / "window-smoke-ready.png");

  // With a receipt printer chosen, a receipt goes to it without the print dialog, Arabic intact;
  // nothing else skips the dialog.
  CupsTestQueue queue;
  if (const auto why = queue.setUp(); !why.empty()) {
    std::cout << "silent printing not checked: " << why << std::endl;
  } else {
    pos.writeLine(std::string("silent ") + CupsTestQueue::NAME);
    const auto silent = jsonAfter(pos.lineStartingWith("smoke silent: ", 120s), "smoke silent: ");
    ASSERT_TRUE(silent.is_object()) << pos.standardError();
    EXPECT_EQ(silent["armed"], true) << silent.dump();
    EXPECT_EQ(silent["printed"], Json({{"ok", true}, {"result", true}})) << silent.dump();
    EXPECT_EQ(silent["again"], "not_armed");
    EXPECT_EQ(silent["invoice"], "invalid_args");
    EXPECT_EQ(silent["gone"], Json({{"armed", true}, {"error", "open:1801"}})) << silent.dump();
    const auto job = queue.captured(5);
    ASSERT_GE(job.size(), 5u);
    const std::string document(job.begin(), job.end());
    std::ofstream(fs::path(QASIROLA_BINARY_DIR) / "window-smoke-silent-receipt.pdf", std::ios::binary) << document;
    ASSERT_EQ(document.substr(0, 5), "%PDF-") << document.substr(0, 40);
    // The letters of "شكراً" are the document's text (plain or in their joined forms), not just shapes.
    EXPECT_TRUE(pdfMapsToUnicode(document, {"0634", "FEB5", "FEB6", "FEB7", "FEB8"})) << "sheen";
    EXPECT_TRUE(pdfMapsToUnicode(document, {"0643", "FED9", "FEDA", "FEDB", "FEDC"})) << "kaf";
    EXPECT_TRUE(pdfMapsToUnicode(document, {"0631", "FEAD", "FEAE"})) << "reh";
    EXPECT_FALSE(pdfMapsToUnicode(document, {"0635", "FEB9", "FEBA", "FEBB", "FEBC"})) << "sad is not on the receipt";
    screenshot(display, fs::path(QASIROLA_BINARY_DIR) / "window-smoke-after-silent-print.png");
  }

  EXPECT_EQ(pos.stop(SIGTERM, 30s), 0) << pos.standardError();
  const auto err = pos.standardError();
  EXPECT_NE(err.find("[qasirola-pos] data directory: " + (scratch.path() / "data" / "com.qasirola.pos").string()),
            std::string::npos)
      << err;
  // The shop made through the window was saved before the program ended.
  EXPECT_TRUE(fs::exists(scratch.path() / "data" / "com.qasirola.pos" / "files" / "main.qlpos"));
  EXPECT_FALSE(fs::exists(scratch.path() / "state" / "qasirola-pos-crash.log"));
  xvfb.stop(SIGTERM, 10s);
}

}  // namespace
}  // namespace qasirola::host::testing
