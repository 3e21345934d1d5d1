// Runs the built qasirola-audit against containers made here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cctype>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/journal.h"
#include "store/settings.h"
#include "store/vault.h"

namespace qasirola::store {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Each test builds a shop database, seals its snapshot into a vault container in a temporary
// folder, runs the audit binary on it through a shell and checks the exit code and the printed
// text. The password travels on standard input, and what the program prints comes back through a
// file in the same folder. Three exit codes are expected: 0 when the journal and a given anchor
// hold, 1 when the file opens but one of them disagrees, and 2 when the arguments, the password or
// the file cannot be used.
constexpr const char* kPassword = "audit-password-1";

struct RunResult {
  // Stays -1 when the command did not end by a normal exit; a real exit status lies between 0 and
  // 255, so the two cannot be confused.
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

class AuditToolTest : public testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running, but TearDown still runs, possibly
  // with dir_ unset.
  void SetUp() override {
    ASSERT_TRUE(fs::exists(binary_)) << binary_ << " is missing: build the qasirola-audit target";
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qasirola-audit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // dir_ is empty when SetUp stopped before making the folder; there is nothing to remove then.
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  fs::path write(const std::string& name, const std::string& content) {
    const fs::path path = dir_ / name;
    // The temporary stream is flushed and closed at the end of this statement, so a program
    // started afterwards finds the whole content. Binary mode keeps bytes such as CR LF as given.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  fs::path write(const std::string& name, const Bytes& bytes) { return write(name, std::string(bytes.begin(), bytes.end())); }

  // The arguments go into the shell command unquoted, so a caller must quote whatever contains
  // spaces. Both stdin.txt and output.txt are overwritten by the next run in the same test.
  RunResult run(const std::string& arguments, const std::string& stdinText) {
    const fs::path input = write("stdin.txt", stdinText);
    const fs::path output = dir_ / "output.txt";
    // The order of the redirections matters: 2>&1 must follow the output file, or standard error
    // would go to the test's own output.
    const std::string command =
        binary_.string() + " " + arguments + " < '" + input.string() + "' > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    RunResult result;
    // std::system returns a wait status, not the exit code, and WEXITSTATUS has a meaning only
    // when WIFEXITED holds.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(output);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
  }

  const fs::path binary_ = fs::path(QASIROLA_BINARY_DIR) / "tools" / "qasirola-audit";
  fs::path dir_;
};

// A small shop: a session opening, a sale with its journal entry, a return, and one more entry.
std::unique_ptr<Database> smallShop() {
  auto db = Database::create();
  setSettings(*db, {{"store_name", "متجر الأمانة"}});
  DomainContext ctx{*db, Actor{"u-1", "المالك", "owner"}, std::nullopt, nullptr};
  // This is journal entry 1; the sale becomes entry 2 and the settings change entry 3. The tests
  // below name these numbers, so adding or reordering entries here changes their expected texts.
  appendJournal(ctx, "session_open", "sess-1", json{{"number", 1}, {"openingCash", 20000}});
  db->tx([&] {
    db->run(
        "INSERT INTO sales (id, number, created_at, user_id, subtotal, total, paid) "
        "VALUES ('s-1', 1, '2026-01-31T09:00:00.000Z', 'u-1', 5000, 5000, 5000)");
    db->run(
        "INSERT INTO sale_lines (id, sale_id, product_id, name, qty, unit_price, total) "
        "VALUES ('l-1', 's-1', 'p-1', 'قميص', 1, 5000, 5000)");
    db->run("INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('pay-1', 's-1', 'cash', 5000)");
    // The record is looked up in the database by the sale's id, so this entry comes after the
    // inserts of the sale, its line and its payment. The result is dereferenced without a check,
    // which needs the sale to exist.
    appendJournal(ctx, "sale", "s-1", *saleDigestRecord(*db, "s-1"));
  });
  // The return gets no journal entry of its own, so the report is expected to show one return and
  // still three entries.
  db->run(
      "INSERT INTO returns (id, number, sale_id, created_at, user_id, total, refund_method) "
      "VALUES ('r-1', 1, 's-1', '2026-01-31T10:00:00.000Z', 'u-1', 5000, 'cash')");
  appendJournal(ctx, "settings", std::nullopt, json{{"keys", {"store_name"}}});
  return db;
}

TEST_F(AuditToolTest, ReportsAnIntactShopAndChangesNothing) {
  const DeviceKey device = DeviceKey::generate();
  auto vault = Vault::create(device, kPassword);
  auto shop = smallShop();
  // Read from the database instead of written as a number, so a later schema version does not
  // break the expected report.
  const auto schemaVersion = shop->value("SELECT MAX(version) FROM schema_version").dump();
  const Bytes container = vault->seal(shop->snapshot().image);
  const fs::path file = write("shop.qlpos", container);

  const RunResult result = run("'" + file.string() + "'", std::string(kPassword) + "\n");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  for (const std::string& expected : std::vector<std::string>{
           "shop: متجر الأمانة\n", "createdAt: " + vault->createdAt() + "\n",
        "savedAt: " + readVaultContainer(container).header["savedAt"].get<std::string>() + "\n", "sales: 1\n",
        "schema version: " + schemaVersion + "\n", "returns: 1\n", "journal entries: 3\n", "journal: ok\n"}) {
    EXPECT_NE(result.output.find(expected), std::string::npos) << expected << "\n" << result.output;
  }

  std::ifstream in(file, std::ios::binary);
  // The file must equal the container byte for byte after the run: the tool reads the shop without
  // saving it back.
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), container);
  // One container plus the two files made by run() give three; a leftover temporary or database
  // side file would make it four.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3) << "shop, stdin, output";
}

TEST_F(AuditToolTest, ReportsASaleChangedInsideTheContainer) {
  const DeviceKey device = DeviceKey::generate();
  const Bytes original = Vault::create(device, kPassword)->seal(smallShop()->snapshot().image);

  // Someone with the password decrypts a copy, raises the sale's total and seals it again.
  auto opened = Vault::openWithDevice(original, device);
  auto db = Database::open(std::move(opened.image));
  // Only the row changes: journal entry 2 was made while the total was 5000, and the row now says
  // 9000. The container itself is properly sealed, so just the comparison with the journal can
  // reveal the change, hence exit code 1.
  db->run("UPDATE sales SET total = 9000 WHERE id = 's-1'");
  // Sealing with the vault that opened the copy keeps the shop's password valid, which the run
  // below depends on.
  const fs::path file = write("tampered.qlpos", opened.vault->seal(db->snapshot().image));

  // CRLF line endings from a Windows-made input file are accepted too.
  const RunResult result = run(file.string(), std::string(kPassword) + "\r\n");
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find("journal: broken: sale_modified at entry 2\n"), std::string::npos) << result.output;
}

TEST_F(AuditToolTest, FileThatCannotBeOpenedExitsWithTwo) {
  const DeviceKey device = DeviceKey::generate();
  const fs::path file = write("shop.qlpos", Vault::create(device, kPassword)->seal(smallShop()->snapshot().image));

  const RunResult wrongPassword = run(file.string(), "not-the-password\n");
  EXPECT_EQ(wrongPassword.exitCode, 2);
  EXPECT_NE(wrongPassword.output.find(vault_messages::WRONG_PASSWORD), std::string::npos) << wrongPassword.output;
  // With a wrong password nothing about the journal may be printed, not even a failed check.
  EXPECT_EQ(wrongPassword.output.find("journal"), std::string::npos);

  const RunResult notAVault = run(write("notes.txt", std::string("hello")).string(), std::string(kPassword) + "\n");
  EXPECT_EQ(notAVault.exitCode, 2);
  EXPECT_NE(notAVault.output.find(vault_messages::UNKNOWN_FORMAT), std::string::npos) << notAVault.output;

  // The last three runs cover a path that does not exist, no argument at all, and one argument too
  // many.
  EXPECT_EQ(run((dir_ / "missing.qlpos").string(), "x\n").exitCode, 2);
  EXPECT_EQ(run("", "").exitCode, 2);
  EXPECT_EQ(run(file.string() + " extra", "").exitCode, 2);
}

// The Z report carries "SEQ:HASH16" of the journal's newest entry at closing; a backup is checked
// against it. A chain whose newest entries were cut off still verifies, the anchor does not.
TEST_F(AuditToolTest, ChecksTheAnchorPrintedOnPaper) {
  const DeviceKey device = DeviceKey::generate();
  auto vault = Vault::create(device, kPassword);
  auto shop = smallShop();
  DomainContext ctx{*shop, Actor{"u-1", "المالك", "owner"}, std::nullopt, nullptr};
  appendJournal(ctx, "cash_move", "m-1", json{{"amount", 1000}});
  appendJournal(ctx, "cash_move", "m-2", json{{"amount", 2000}});
  // Builds the printed form from the stored row: for seq 3, "3:" and the first 16 characters of
  // its hash. The anchor for entry 5 has to be taken before the DELETE below, since its row is
  // gone afterwards.
  const auto anchorOf = [&](int seq) {
    return std::to_string(seq) + ":" +
           shop->value("SELECT hash FROM journal WHERE seq = ?", Params::array({seq})).get<std::string>().substr(0, 16);
  };
  const std::string third = anchorOf(3);
  const std::string fifth = anchorOf(5);
  const fs::path whole = write("whole.qlpos", vault->seal(shop->snapshot().image));
  // Someone removes the last two entries (the paper of entry 5 is already printed).
  shop->run("DELETE FROM journal WHERE seq > 3");
  const fs::path cut = write("cut.qlpos", vault->seal(shop->snapshot().image));
  const std::string password = std::string(kPassword) + "\n";

  struct Case {
    fs::path file;
    std::string anchor;
    int exitCode;
    std::string says;
  };
  // Right number, wrong hash: this must be told apart from a missing entry.
  const std::string wrongHash = "3:" + std::string(16, '0');
  // Missing entries are counted in two ways. With anchor 5 and newest entry 3, at least 5 - 3 = 2
  // are gone, hence "2 or more". With anchor 3 the entry itself matches, and the loss shows
  // because 5 numbers were given out while the newest left is 3.
  const Case cases[] = {
      {whole, fifth, 0, "anchor: ok: entry 5 matches, 0 entries after it\n"},
      {whole, third, 0, "anchor: ok: entry 3 matches, 2 entries after it\n"},
      {whole, wrongHash, 1, "anchor: hash differs at entry 3: the file has " + third.substr(2) + ", the anchor says " +
                                std::string(16, '0') + "\n"},
      {cut, fifth, 1, "anchor: entries deleted: the newest entry in the file is 3, the anchor is 5 (2 or more entries missing)\n"},
      {cut, third, 1, "anchor: entry 3 matches, but entries were deleted after it: numbers up to 5 were given out, "
                      "the newest entry left is 3 (2 missing)\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = run(c.file.string() + " --anchor " + c.anchor, password);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.anchor << "\n" << result.output;
    // The text is searched for within the output, as the report prints other lines around it.
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("journal: ok\n"), std::string::npos) << "the chain alone sees nothing\n" << result.output;
  }

  // The whole hash, in capitals, before the file name.
  const std::string fullHash = shop->value("SELECT hash FROM journal WHERE seq = 3").get<std::string>();
  std::string upper = fullHash;
  // toupper is undefined for negative char values, hence the cast to unsigned char first.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(run("--anchor 3:" + upper + " " + whole.string(), password).exitCode, 0);
}

TEST_F(AuditToolTest, RefusesAMalformedAnchorBeforeAskingForThePassword) {
  const DeviceKey device = DeviceKey::generate();
  const fs::path file = write("shop.qlpos", Vault::create(device, kPassword)->seal(smallShop()->snapshot().image));
  const std::string hex16 = "0123456789abcdef";
  // The list covers a missing part, a number that is zero, signed or not numeric, a hash of 15 or
  // 65 characters, 16 characters ending in a non-hex "g", a number too large for 64 bits, a third
  // part and a leading space.
  for (const std::string& anchor : std::vector<std::string>{
           "3", "3:", ":" + hex16, "x:" + hex16, "0:" + hex16, "-3:" + hex16, "+3:" + hex16,
        "3:0123456789abcde", "3:0123456789abcdeg", "3:" + std::string(65, 'a'), "99999999999999999999:" + hex16,
        "3:" + hex16 + ":1", " 3:" + hex16}) {
    // The quotes keep the leading space of the last anchor from being dropped by the shell.
    const RunResult result = run(file.string() + " --anchor '" + anchor + "'", std::string(kPassword) + "\n");
    EXPECT_EQ(result.exitCode, 2) << anchor;
    EXPECT_NE(result.output.find("invalid anchor"), std::string::npos) << anchor << "\n" << result.output;
    // The password given is the right one, so a missing "shop:" line shows that the anchor stopped
    // the run before any report.
    EXPECT_EQ(result.output.find("shop:"), std::string::npos) << anchor;
  }
  // An option without its value, then an anchor without a file, are both errors of usage.
  EXPECT_EQ(run(file.string() + " --anchor", "").exitCode, 2);
  EXPECT_EQ(run("--anchor 3:" + hex16, "").exitCode, 2);
}

}  // namespace
}  // namespace qasirola::store
