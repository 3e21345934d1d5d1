/*
 * Checks two rules of the program's window without opening one: what happens to a link, and where
 * a download is saved. Each rule is a plain function, called with example inputs and compared with
 * the expected action or path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/downloads.h"
#include "host/link_policy.h"
#include "store/temp_folder.h"

namespace qasirola::host {
namespace {

TEST(LinkPolicy, OnlyTheProgramsOwnPagesStayInTheWindow) {
  struct Case {
    const char* uri;
    bool newWindow;
    LinkAction expected;
  };
  // The scheme is matched whatever its case. Asking for a new window turns the program's own page
  // from Stay to Refuse, while a web address opens outside either way.
  const Case cases[] = {
      {"app://pos/", false, LinkAction::Stay},
      {"APP://pos/index.html", false, LinkAction::Stay},
      {"about:blank", false, LinkAction::Stay},
      {"blob:app://pos/5f0c", false, LinkAction::Stay},
      {"https://shop.example/order/7", false, LinkAction::OpenOutside},
      {"http://127.0.0.1:8080/", false, LinkAction::OpenOutside},
      {"mailto:owner@example.ma", false, LinkAction::OpenOutside},
      {"tel:+212600000000", false, LinkAction::OpenOutside},
      {"https://shop.example/", true, LinkAction::OpenOutside},
      {"app://pos/", true, LinkAction::Refuse},
      {"file:///etc/passwd", false, LinkAction::Refuse},
      {"javascript:alert(1)", false, LinkAction::Refuse},
      {"data:text/html,<p>x</p>", false, LinkAction::Refuse},
      {"ftp://example.org/", false, LinkAction::Refuse},
      {"", false, LinkAction::Refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyLink(c.uri, c.newWindow), c.expected) << c.uri;
}

TEST(Downloads, KeepOnlyTheFileNameAndNeverReplaceAFile) {
  qasirola::testing::TempFolder folder;
  const auto& dir = folder.path();
  // The name is cut after the last slash or backslash and loses its leading dots; when nothing is
  // left, as with "..", it becomes "download".
  EXPECT_EQ(downloadDestination(dir, "qasirola-backup-2025-12-13.qlpos"), dir / "qasirola-backup-2025-12-13.qlpos");
  EXPECT_EQ(downloadDestination(dir, "../../etc/cron.d/evil"), dir / "evil");
  EXPECT_EQ(downloadDestination(dir, "..\\..\\evil.qlpos"), dir / "evil.qlpos");
  EXPECT_EQ(downloadDestination(dir, ".bashrc"), dir / "bashrc");
  EXPECT_EQ(downloadDestination(dir, ".."), dir / "download");
  EXPECT_EQ(downloadDestination(dir, ""), dir / "download");

  // Each temporary stream closes at the end of its statement, so both files exist when the name is
  // chosen. Numbering starts at 2, before the extension, and skips names already taken.
  std::ofstream(dir / "backup.qlpos") << "first";
  std::ofstream(dir / "backup (2).qlpos") << "second";
  EXPECT_EQ(downloadDestination(dir, "backup.qlpos"), dir / "backup (3).qlpos");
}

}  // namespace
}  // namespace qasirola::host
