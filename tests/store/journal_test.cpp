#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/journal.h"
#include "store/sale_digests.h"
#include "store/text.h"

namespace qasirola::store {
namespace {

using nlohmann::json;

struct LineSpec {
  // Ids are chosen by each test because digest records list lines by id; giving them out of order
  // shows that the sorting happens.
  std::string id;
  std::int64_t qty;
  std::int64_t unitPrice;
};

struct PaymentSpec {
  std::string method;
  std::int64_t amount;
};

// A database with a fixed clock and an acting owner; sales are written with plain SQL the way
// posting writes them.
struct Shop {
  Shop() = default;
  // The clock callback in ctx captures this, so a copied Shop would go on advancing the tick of
  // the object it was copied from.
  Shop(const Shop&) = delete;
  Shop& operator=(const Shop&) = delete;

  // Must stay above ctx: members are initialised in declaration order, and the initialiser of ctx
  // dereferences this pointer.
  std::unique_ptr<Database> db = Database::create();
  int tick = 0;
  DomainContext ctx{*db, Actor{"u-owner", "المالك", "owner"}, std::nullopt, [this] { return clock(); }};

  // Turns the tick into minutes and seconds, then advances it, so no two readings are alike: tick
  // 0 gives 09:00:00 and tick 75 gives 09:01:15. Minutes are not carried into the hour; 4500
  // readings end at 09:74:59, which still serves as distinct, ordered text.
  std::string clock() {
    char buf[48];
    std::snprintf(buf, sizeof buf, "2026-01-31T09:%02d:%02d.000Z", tick / 60, tick % 60);
    ++tick;
    return buf;
  }

  void insertSale(const std::string& id, std::int64_t number, const std::vector<LineSpec>& lines,
                  const std::vector<PaymentSpec>& payments) {
    std::int64_t total = 0;
    // For s-2 this is 1 * 999 + 3 * 250 = 1749, which its payments of 1000 and 749 match. Nothing
    // here checks that match; the caller has to pass payments that fit.
    for (const auto& line : lines) total += line.qty * line.unitPrice;
    // Reading the clock here costs a tick, so a posted sale uses two: one for created_at and one
    // for its journal entry. The paid column takes the full total whatever the payment methods
    // are, even for a sale on credit.
    db->run(
        "INSERT INTO sales (id, number, created_at, user_id, subtotal, total, cost_total, paid) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        json::array({id, number, clock(), ctx.actor.id, total, total, total / 2, total}));
    for (const auto& line : lines) {
      db->run(
          "INSERT INTO sale_lines (id, sale_id, product_id, name, qty, unit_price, unit_cost, total) "
          "VALUES (?, ?, 'p-1', 'قميص', ?, ?, ?, ?)",
          json::array({line.id, id, line.qty, line.unitPrice, line.unitPrice / 2, line.qty * line.unitPrice}));
    }
    int n = 0;
    for (const auto& payment : payments) {
      // Payment ids are numbered from zero within the sale, such as s-2-pay-0 and s-2-pay-1, so
      // they stay unique across sales.
      db->run("INSERT INTO sale_payments (id, sale_id, method, amount) VALUES (?, ?, ?, ?)",
              json::array({id + "-pay-" + std::to_string(n++), id, payment.method, payment.amount}));
    }
  }

  void postSale(const std::string& id, std::int64_t number, const std::vector<LineSpec>& lines,
                const std::vector<PaymentSpec>& payments) {
    // One transaction covers the rows and the entry, so neither can be kept without the other. The
    // record is read after the insert and dereferenced unchecked, because for an unknown sale it
    // would be empty.
    db->tx([&] {
      insertSale(id, number, lines, payments);
      appendJournal(ctx, "sale", id, *saleDigestRecord(*db, id));
    });
  }

  std::int64_t seqOf(std::string_view type, std::string_view refId) {
    return db->value("SELECT seq FROM journal WHERE type = ? AND ref_id = ?", json::array({type, refId}))
        .get<std::int64_t>();
  }

  // Eight entries of mixed kinds; the second sale is "s-2".
  void writeMixedJournal() {
    // In a new journal the entries take seq 1 to 8 in this order: session_open, s-1, s-2,
    // cash_move, settings, user_pin, s-3, approval. The altered-entry cases name several of these
    // numbers directly, so adding or moving an entry here means adjusting them.
    appendJournal(ctx, "session_open", "sess-1", {{"number", 1}, {"openingCash", 20000}});
    postSale("s-1", 1, {{"l-1", 2, 1500}}, {{"cash", 3000}});
    postSale("s-2", 2, {{"l-2b", 1, 999}, {"l-2a", 3, 250}}, {{"card", 1000}, {"cash", 749}});
    appendJournal(ctx, "cash_move", "cm-1", {{"kind", "out"}, {"amount", 5000}, {"reason", "نقل"}});
    appendJournal(ctx, "settings", std::nullopt, {{"keys", {"store_name"}}});
    appendJournal(ctx, "user_pin", "u-2", json::object());
    postSale("s-3", 3, {{"l-3", 1, 100}}, {{"credit", 100}});
    appendJournal(ctx, "approval", std::nullopt,
                  {{"permission", "discount"}, {"reason", nullptr}, {"approver", "u-owner"}, {"actor", "u-2"}});
  }
};

// GoogleTest builds a new fixture object for each test, so every test begins with an empty journal
// and the clock at 09:00:00.
class JournalTest : public testing::Test, protected Shop {};

TEST_F(JournalTest, EntriesChainFromGenesisAndHashTheirFieldsBetweenBars) {
  const json payload = {{"keys", {"store_name", "receipt_footer"}}};
  appendJournal(ctx, "settings", std::nullopt, payload);
  appendJournal(ctx, "cash_move", "cm-1", {{"amount", 500}});

  const auto rows = db->all("SELECT * FROM journal ORDER BY seq");
  ASSERT_EQ(rows.size(), 2u);
  const auto& first = rows[0];
  EXPECT_EQ(first["prev_hash"], std::string(GENESIS_HASH));
  EXPECT_EQ(first["at"], "2026-01-31T09:00:00.000Z");
  EXPECT_TRUE(first["ref_id"].is_null());
  EXPECT_EQ(first["user_id"], "u-owner");
  // The digest covers the payload's compact JSON text, without spaces, so a change in how JSON is
  // written would change every digest.
  EXPECT_EQ(first["digest"], sha256Hex(R"({"keys":["store_name","receipt_footer"]})"));
  // No reference: the empty text stands between the bars.
  EXPECT_EQ(first["hash"], sha256Hex(std::string(GENESIS_HASH) + "|2026-01-31T09:00:00.000Z|settings||u-owner|" +
                                     first["digest"].get<std::string>()));

  const auto& second = rows[1];
  // Each entry stores the hash of the one before it. As that hash goes into its own hash too, a
  // change to an early row cannot be hidden without rewriting all the rows after it.
  EXPECT_EQ(second["prev_hash"], first["hash"]);
  EXPECT_EQ(second["ref_id"], "cm-1");
  EXPECT_EQ(second["hash"], sha256Hex(first["hash"].get<std::string>() + "|2026-01-31T09:00:01.000Z|cash_move|cm-1|u-owner|" +
                                      sha256Hex(R"({"amount":500})")));
}

TEST_F(JournalTest, AnEmptyJournalVerifiesWithNoEntries) {
  const auto result = verifyJournal(*db);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.entries, 0);
  EXPECT_FALSE(result.brokenAt);
}

TEST_F(JournalTest, AMixedJournalVerifiesAndARefundDoesNotBreakIt) {
  writeMixedJournal();
  auto result = verifyJournal(*db);
  EXPECT_TRUE(result.ok) << result.reason << " at " << result.brokenAt.value_or(-1);
  EXPECT_EQ(result.entries, 8);

  // What a refund changes is left out of the sale's digest.
  db->run("UPDATE sales SET refunded_total = 250, status = 'partially_refunded' WHERE id = 's-2'");
  // The refund columns are absent from the sale's digest record, so the digest taken at posting
  // time still matches.
  db->run("UPDATE sale_lines SET returned_qty = 1 WHERE id = 'l-2a'");
  result = verifyJournal(*db);
  EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.entries, 8);
}

TEST_F(JournalTest, ReportsTheFirstTamperedEntryAndWhy) {
  struct Case {
    const char* name;
    const char* sql;
    const char* reason;
    // seq of the expected break, from the untouched journal
    std::function<std::int64_t(Shop&)> brokenAt;
    std::int64_t entriesAfter;
  };
  const auto saleSeq = [](Shop& t) { return t.seqOf("sale", "s-2"); };
  const Case cases[] = {
      {"sale total edited", "UPDATE sales SET total = total - 100 WHERE id = 's-2'", "sale_modified", saleSeq, 8},
      {"sale line price edited", "UPDATE sale_lines SET unit_price = 1 WHERE id = 'l-2b'", "sale_modified", saleSeq, 8},
      {"sale line name edited", "UPDATE sale_lines SET name = 'قميصان' WHERE id = 'l-2a'", "sale_modified", saleSeq, 8},
      {"sale line added", "INSERT INTO sale_lines (id, sale_id, product_id, name, qty, unit_price, unit_cost, total) "
       "VALUES ('l-2c', 's-2', 'p-1', 'قميص', 1, 1, 1, 1)", "sale_modified", saleSeq, 8},
      {"sale line moved to a later sale", "UPDATE sale_lines SET sale_id = 's-3' WHERE id = 'l-2a'", "sale_modified",
       saleSeq, 8},
      {"later sale's line edited", "UPDATE sale_lines SET qty = 2 WHERE id = 'l-3'", "sale_modified",
       [](Shop& t) { return t.seqOf("sale", "s-3"); }, 8},
      {"payment moved to credit", "UPDATE sale_payments SET method = 'credit' WHERE sale_id = 's-2' AND method = 'card'",
       "sale_modified", saleSeq, 8},
      {"counter sale relabelled online", "UPDATE sales SET channel = 'online' WHERE id = 's-2'", "sale_modified", saleSeq, 8},
      {"sale deleted", "DELETE FROM sales WHERE id = 's-2'", "sale_modified", saleSeq, 8},
      {"middle row deleted", "DELETE FROM journal WHERE seq = 4", "chain", [](Shop&) { return 5; }, 7},
      {"row type edited", "UPDATE journal SET type = 'expense' WHERE seq = 4", "hash", [](Shop&) { return 4; }, 8},
      {"row digest edited", "UPDATE journal SET digest = prev_hash WHERE seq = 5", "hash", [](Shop&) { return 5; }, 8},
      {"last row re-signed", "UPDATE journal SET hash = prev_hash WHERE seq = 8", "hash", [](Shop&) { return 8; }, 8},
      {"first row's link edited", "UPDATE journal SET prev_hash = hash WHERE seq = 1", "chain", [](Shop&) { return 1; }, 8},
      // Rows outside the run of seq values are read in their place like any other.
      {"forged row below the first", "INSERT INTO journal SELECT -3, at, type, ref_id, user_id, digest, 'forged', hash "
       "FROM journal WHERE seq = 2", "chain", [](Shop&) { return -3; }, 9},
      {"first row copied to a negative seq", "INSERT INTO journal SELECT -1, at, type, ref_id, user_id, digest, "
       "prev_hash, hash FROM journal WHERE seq = 1", "chain", [](Shop&) { return 1; }, 9},
      {"row replayed after the last", "INSERT INTO journal SELECT 100, at, type, ref_id, user_id, digest, prev_hash, "
       "hash FROM journal WHERE seq = 4", "chain", [](Shop&) { return 100; }, 9},
      // A value of the wrong type is a mismatch like any other.
      {"link stored as a blob", "UPDATE journal SET prev_hash = CAST(prev_hash AS BLOB) WHERE seq = 2", "chain",
       [](Shop&) { return 2; }, 8},
      {"hash stored as a blob", "UPDATE journal SET hash = CAST(hash AS BLOB) WHERE seq = 8", "hash",
       [](Shop&) { return 8; }, 8},
      {"sale reference stored as a blob", "UPDATE journal SET ref_id = CAST(ref_id AS BLOB) WHERE ref_id = 's-2'",
       "hash", saleSeq, 8},
      {"time stored as a number", "UPDATE journal SET at = 20260131 WHERE seq = 6", "hash", [](Shop&) { return 6; }, 8},
      {"sale line's name stored as a blob", "UPDATE sale_lines SET name = CAST(name AS BLOB) WHERE sale_id = 's-2'",
       "sale_modified", saleSeq, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shop t;
    t.writeMixedJournal();
    const std::int64_t expectedSeq = c.brokenAt(t);
    t.db->run("PRAGMA foreign_keys = OFF");  // lets a sale vanish as a tamperer would make it
    t.db->run(c.sql);
    const auto result = verifyJournal(*t.db);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.brokenAt, expectedSeq);
    EXPECT_EQ(result.entries, c.entriesAfter);
    // The sales read in slices on several threads give the same first break.
    for (const int threads : {2, 3}) {
      const auto sideBySide = verifyJournalSideBySide(*t.db, threads);
      EXPECT_EQ(sideBySide.reason, result.reason) << threads;
      EXPECT_EQ(sideBySide.brokenAt, result.brokenAt) << threads;
      EXPECT_EQ(sideBySide.entries, result.entries) << threads;
    }
  }
}

TEST_F(JournalTest, SaleDigestRecordHoldsTheFixedFieldsInAStableOrder) {
  // Lines and payments are given in the reverse of the order expected back. The sums are 1 * 700 +
  // 2 * 100 = 900 for the total and half of that, 450, for the cost.
  insertSale("s-9", 9, {{"l-b", 1, 700}, {"l-a", 2, 100}}, {{"cash", 500}, {"card", 400}});
  const auto record = saleDigestRecord(*db, "s-9");
  ASSERT_TRUE(record);
  const json expected = {
      {"sale",
       {{"id", "s-9"}, {"number", 9}, {"created_at", "2026-01-31T09:00:00.000Z"}, {"user_id", "u-owner"},
        {"customer_id", nullptr}, {"subtotal", 900}, {"discount", 0}, {"tax", 0}, {"total", 900},
        {"cost_total", 450}, {"paid", 900}, {"change_due", 0}, {"credit", 0}}},
      {"lines",
       {{{"id", "l-a"}, {"product_id", "p-1"}, {"color_id", nullptr}, {"size_id", nullptr}, {"name", "قميص"},
         {"qty", 2}, {"unit_price", 100}, {"unit_cost", 50}, {"line_discount", 0}, {"cart_discount", 0},
         {"tax", 0}, {"total", 200}},
        {{"id", "l-b"}, {"product_id", "p-1"}, {"color_id", nullptr}, {"size_id", nullptr}, {"name", "قميص"},
         {"qty", 1}, {"unit_price", 700}, {"unit_cost", 350}, {"line_discount", 0}, {"cart_discount", 0},
         {"tax", 0}, {"total", 700}}}},
      {"payments", {{{"method", "card"}, {"amount", 400}}, {{"method", "cash"}, {"amount", 500}}}},
  };
  // Comparing JSON values ignores the order of object keys but not that of array elements, so this
  // pins the order of lines and payments.
  EXPECT_EQ(*record, expected);

  db->run("UPDATE sales SET channel = 'online', delivery_fee = 2500 WHERE id = 's-9'");
  const auto online = saleDigestRecord(*db, "s-9");
  ASSERT_TRUE(online);
  // The online part appears only once the channel is no longer the shop's. Shop sales keep a
  // record of three parts, so adding the channel columns left their digests as they were.
  EXPECT_EQ((*online)["online"], (json{{"channel", "online"}, {"delivery_fee", 2500}}));
  EXPECT_EQ(online->size(), 4u);

  EXPECT_FALSE(saleDigestRecord(*db, "no-such-sale"));
}

// Verification reads every sale in one ordered pass; each sale's text must be the very text of its
// digest record, whatever the sale holds.
TEST_F(JournalTest, TheOrderedPassWritesEverySaleAsItsDigestRecord) {
  db->run("PRAGMA foreign_keys = OFF");  // customers and orphan lines without their rows
  insertSale("s-b", 2, {{"l-b2", 1, 700}, {"l-b1", 2, 100}, {"l-b3", 1, 0}}, {{"cash", 500}, {"card", 400}});
  insertSale("s-a", 1, {{"l-a1", 1, 100}}, {{"cash", 50}, {"cash", 50}});
  insertSale("s-empty", 3, {}, {});
  insertSale("s-online", 4, {{"l-o1", 3, 1250}}, {{"cod", 3750}});
  db->run("UPDATE sales SET channel = 'website', delivery_fee = 2500, customer_id = 'c-1' WHERE id = 's-online'");
  insertSale("s-texts", 5, {{"l-t1", 1, -5}, {"l-t2", 1, 9223372036854775807}}, {{"transfer", -5}});
  db->run("UPDATE sale_lines SET name = ?, color_id = 'col-\"1\"', size_id = ? WHERE id = 'l-t1'",
          json::array({"قميص \"أطلس\"\\ \n\t\x01 \u2028 😀 \xEF\xBF\xBF", "XL"}));
  db->run("UPDATE sale_lines SET name = CAST(X'41C3FF42EDA080' AS TEXT) WHERE id = 'l-t2'");  // not valid UTF-8
  db->run("UPDATE sales SET customer_id = '', created_at = 'الثلاثاء' WHERE id = 's-texts'");
  // Values of another kind than their column's: written by saleDigestRecord itself.
  insertSale("s-real", 6, {{"l-r1", 1, 100}}, {{"cash", 100}});
  db->run("UPDATE sales SET discount = 12.5 WHERE id = 's-real'");
  insertSale("s-odd-line", 7, {{"l-x1", 1, 100}, {"l-x2", 1, 100}}, {{"card", 200}});
  db->run("UPDATE sale_lines SET qty = 'deux' WHERE id = 'l-x2'");
  db->run("UPDATE sale_payments SET amount = 1e300 WHERE sale_id = 's-odd-line'");
  // Lines and payments of no sale belong to no record.
  db->run("INSERT INTO sale_lines (id, sale_id, product_id, name, qty, unit_price, total) "
          "VALUES ('l-ghost', 's-ghost', 'p-1', 'x', 1, 1, 1)");
  db->run("INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('p-ghost', 's-ghost', 'cash', 1)");
  // Rows written away from their sale: a line and a payment long after, a sale's line before it.
  db->run("INSERT INTO sale_lines (id, sale_id, product_id, name, qty, unit_price, total) "
          "VALUES ('l-b0', 's-b', 'p-1', 'late', 1, 5, 5)");
  db->run("INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('p-a-late', 's-a', 'card', 7)");
  db->run("INSERT INTO sale_lines (id, sale_id, product_id, name, qty, unit_price, total) "
          "VALUES ('l-early', 's-last', 'p-1', 'early', 1, 9, 9)");
  insertSale("s-last", 8, {{"l-last", 1, 9}}, {{"cash", 18}});

  // The last text given for a sale is its text.
  std::map<std::string, std::string> texts;
  eachSaleDigestText(*db, [&](const SaleDigestText& sale) {
    EXPECT_EQ(db->value("SELECT rowid FROM sales WHERE id = ?", json::array({sale.saleId})), sale.saleRow) << sale.saleId;
    texts[std::string(sale.saleId)] = sale.text;
  });
  const auto ids = db->all("SELECT id FROM sales");
  EXPECT_EQ(texts.size(), ids.size());
  for (const auto& row : ids) {
    const std::string id = row["id"];
    EXPECT_EQ(texts[id], canonicalJson(*saleDigestRecord(*db, id))) << id;
  }
  EXPECT_NE(texts["s-online"].find("\"online\":{\"channel\":\"website\",\"delivery_fee\":2500}"), std::string::npos);

  std::vector<SliceDigests> whole;
  whole.push_back(sliceDigests(*db, SaleSlice{}));
  const auto digests = mergeSliceDigests(std::move(whole));
  ASSERT_EQ(digests.size(), ids.size());
  for (const auto& digest : digests) {
    const std::string id = db->value("SELECT id FROM sales WHERE rowid = ?", json::array({digest.saleRow}));
    EXPECT_EQ(digest.saleId, id);
    EXPECT_EQ(toHex(digest.digest), sha256Hex(canonicalJson(*saleDigestRecord(*db, id)))) << id;
  }

  // Cut in slices, rows out of place may stand in another slice than their sale's: merged, the
  // digests are the same.
  for (const int count : {2, 3, 5, 12}) {
    std::vector<SliceDigests> slices;
    for (const auto& slice : sliceSales(*db, count)) slices.push_back(sliceDigests(*db, slice));
    const auto merged = mergeSliceDigests(std::move(slices));
    ASSERT_EQ(merged.size(), digests.size()) << count;
    for (std::size_t i = 0; i < merged.size(); ++i) {
      EXPECT_EQ(merged[i].saleRow, digests[i].saleRow) << count;
      EXPECT_EQ(merged[i].digest, digests[i].digest) << count << " " << digests[i].saleId;
    }
  }
}

TEST_F(JournalTest, AnEntryRollsBackWithTheCallersTransaction) {
  appendJournal(ctx, "session_open", "sess-1", {{"number", 1}});
  EXPECT_THROW(db->tx([&] {
    insertSale("s-1", 1, {{"l-1", 1, 100}}, {{"cash", 100}});
    appendJournal(ctx, "sale", "s-1", *saleDigestRecord(*db, "s-1"));
    throw std::runtime_error("posting failed after the entry");
  }),
               std::runtime_error);
  // Only the session_open entry is left; the sale's entry went away together with its rows.
  EXPECT_EQ(db->value("SELECT count(*) FROM journal"), 1);
  // The same ids can be used again because nothing of the first attempt remained, and the new
  // entry links to the session_open entry.
  postSale("s-1", 1, {{"l-1", 1, 100}}, {{"cash", 100}});
  EXPECT_TRUE(verifyJournal(*db).ok);
}

TEST_F(JournalTest, VerifiesAJournalLongerThanOneReadingPage) {
  db->tx([&] {
    // In an empty journal the entry for i gets seq i + 1, so the row altered below is cm-4320.
    for (int i = 0; i < 4500; ++i) appendJournal(ctx, "cash_move", "cm-" + std::to_string(i), {{"amount", i}});
  });
  db->run("UPDATE journal SET type = 'expense' WHERE seq = 4321");
  const auto result = verifyJournal(*db);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.brokenAt, 4321);
  EXPECT_EQ(result.reason, "hash");
  // The count reaches 4500 although the break is at 4321, so reading has to go on past the first
  // broken row.
  EXPECT_EQ(result.entries, 4500);
}

}  // namespace
}  // namespace qasirola::store
