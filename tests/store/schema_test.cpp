/*
 * Checks that the migrations lead to one fixed schema from every starting point and keep the rows
 * already there. Expected tables and indexes are spelled out as data and compared with what
 * SQLite's own catalogue reports. Older databases are built on a bare SQLite connection by running
 * the scripts up to a chosen version, then serialised and handed to Database::create, which
 * applies the rest. The remaining tests cover the sums kept beside the sales, failing and repeated
 * migrations, images with a higher version, and constraints. A new migration means updating the
 * expected schema and the version lists together.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/journal.h"
#include "store/migrations.h"

namespace qasirola::store {
namespace {

using nlohmann::json;

// The final schema: every table with its columns in order, every named index with its columns.
const std::map<std::string, std::vector<std::string>> kTables = {
    {"settings", {"key", "value"}},
    {"users", {"id", "name", "role", "pin_hash", "pin_salt", "active", "created_at"}},
    {"categories", {"id", "name", "color", "sort", "remote_id", "active"}},
    {"products",
     {"id", "remote_id", "origin", "name", "sku", "barcode", "category_id", "price", "cost", "tax_rate", "track_stock",
      "unit", "image", "favorite", "low_stock", "active", "sellable", "created_at", "updated_at"}},
    {"variants", {"id", "product_id", "kind", "remote_id", "name", "price_delta", "barcode", "track_stock", "active"}},
    {"stock_items",
     {"item_key", "product_id", "variant_id", "qty", "remote_qty", "remote_reserved", "remote_seq", "updated_at"}},
    {"stock_movements",
     {"id", "item_key", "product_id", "variant_id", "delta", "kind", "ref_type", "ref_id", "unit_cost", "note",
      "user_id", "created_at", "sync_state", "synced_at"}},
    {"customers", {"id", "name", "phone", "balance", "credit_limit", "note", "created_at", "active"}},
    {"customer_ledger",
     {"id", "customer_id", "kind", "amount", "method", "ref_id", "note", "user_id", "session_id", "created_at"}},
    {"suppliers", {"id", "name", "phone", "balance", "note", "created_at", "active"}},
    {"supplier_ledger",
     {"id", "supplier_id", "kind", "amount", "method", "ref_id", "note", "user_id", "session_id", "created_at"}},
    {"sessions",
     {"id", "number", "user_id", "opened_at", "opening_cash", "closed_at", "closed_by", "expected_cash", "counted_cash",
      "difference", "note", "report"}},
    {"cash_moves",
     {"id", "session_id", "kind", "amount", "reason", "user_id", "created_at", "category", "source", "reversal_of"}},
    {"sales",
     {"id", "number", "created_at", "user_id", "session_id", "customer_id", "customer_name", "customer_phone",
      "subtotal", "discount", "tax", "total", "cost_total", "paid", "change_due", "credit", "refunded_total", "status",
      "note", "push_platform", "remote_order_id", "channel", "delivery_fee"}},
    {"sale_lines",
     {"id", "sale_id", "product_id", "color_id", "size_id", "name", "qty", "unit_price", "unit_cost", "line_discount",
      "cart_discount", "tax_rate", "tax", "total", "returned_qty"}},
    {"sale_payments", {"id", "sale_id", "method", "amount"}},
    {"returns",
     {"id", "number", "sale_id", "created_at", "user_id", "session_id", "total", "cost_total", "refund_method",
      "reason", "restock"}},
    {"return_lines", {"id", "return_id", "sale_line_id", "qty", "amount"}},
    {"purchases", {"id", "number", "supplier_id", "created_at", "user_id", "total", "paid", "reference", "note"}},
    {"purchase_lines", {"id", "purchase_id", "product_id", "variant_id", "qty", "unit_cost", "total"}},
    {"expenses",
     {"id", "created_at", "category", "amount", "method", "note", "user_id", "session_id", "source", "reversal_of"}},
    {"journal", {"seq", "at", "type", "ref_id", "user_id", "digest", "prev_hash", "hash"}},
    {"counters", {"name", "value"}},
    {"outbox",
     {"id", "kind", "payload", "created_at", "attempts", "last_error", "state", "result", "user_id"}},
    {"sync_state", {"key", "value"}},
    {"stock_conflicts",
     {"id", "item_key", "product_id", "detected_at", "local_qty", "platform_available", "note", "resolved_at"}},
    {"attachments",
     {"id", "ref_type", "ref_id", "mime", "data", "width", "height", "bytes", "note", "source", "user_id",
      "created_at"}},
    {"documents",
     {"id", "type", "year", "number", "ref", "status", "customer_id", "customer_name", "customer_phone",
      "customer_address", "customer_ice", "issue_date", "due_date", "subtotal", "discount", "tax", "total", "paid",
      "prices_include_tax", "notes", "terms", "template", "source_doc_id", "sale_id", "source", "user_id",
      "created_at", "updated_at"}},
    {"document_lines",
     {"id", "document_id", "position", "product_id", "name", "description", "unit", "qty_milli", "unit_price",
      "discount_bp", "tax_rate", "tax", "total"}},
    {"remote_refs", {"command_id", "ref_type", "ref_id", "created_at"}},
    {"online_orders",
     {"id", "remote_order_id", "cycle", "sale_id", "return_id", "delivered_at", "customer_name", "customer_phone",
      "city", "address", "payment", "total", "delivery_fee", "balance", "status", "platform_status", "imported_at",
      "reversed_at", "settled_at"}},
    {"online_settlements",
     {"id", "online_order_id", "batch_id", "amount", "method", "session_id", "user_id", "note", "created_at"}},
    {"schema_version", {"version"}},
    {"sales_daily",
     {"day", "channel", "sales_count", "subtotal", "discount", "total", "tax", "cost_total", "delivery_fee"}},
    {"payments_daily", {"day", "method", "amount"}},
    {"product_sales_monthly", {"month", "channel", "product_id", "qty", "revenue", "cost", "lines"}},
    {"session_sale_cash", {"session_id", "sale_id", "amount", "payments"}},
};

// Values have the form indexesOf builds: the table, then its columns in index order, with commas
// and no spaces. Only these are compared, so whether an index is unique or partial does not show
// here.
const std::map<std::string, std::string> kIndexes = {
    {"products_barcode", "products(barcode)"},
    {"products_sku", "products(sku)"},
    {"products_category", "products(category_id)"},
    {"variants_product", "variants(product_id)"},
    {"variants_barcode", "variants(barcode)"},
    {"stock_movements_item", "stock_movements(item_key,created_at)"},
    {"stock_movements_sync", "stock_movements(sync_state)"},
    {"stock_movements_ref", "stock_movements(ref_type,ref_id)"},
    {"customers_phone", "customers(phone)"},
    {"customer_ledger_customer", "customer_ledger(customer_id,created_at)"},
    {"cash_moves_session", "cash_moves(session_id,created_at)"},
    {"sales_created", "sales(created_at)"},
    {"sales_session", "sales(session_id)"},
    {"sales_customer", "sales(customer_id)"},
    {"sales_channel", "sales(channel,created_at)"},
    {"sale_lines_sale", "sale_lines(sale_id)"},
    {"sale_lines_product", "sale_lines(product_id)"},
    {"sale_payments_sale", "sale_payments(sale_id)"},
    {"expenses_created", "expenses(created_at)"},
    {"expenses_session", "expenses(session_id,created_at)"},
    {"outbox_state", "outbox(state,created_at)"},
    {"outbox_kind", "outbox(kind,created_at)"},
    {"attachments_ref", "attachments(ref_type,ref_id)"},
    {"documents_type_date", "documents(type,issue_date)"},
    {"document_lines_doc", "document_lines(document_id,position)"},
    {"online_orders_delivered", "online_orders(delivered_at)"},
    {"online_orders_balance", "online_orders(balance)"},
    {"online_settlements_order", "online_settlements(online_order_id)"},
    {"online_settlements_session", "online_settlements(session_id,created_at)"},
    {"returns_created", "returns(created_at)"},
    {"return_lines_line", "return_lines(sale_line_id)"},
    {"customer_ledger_session", "customer_ledger(session_id)"},
    {"returns_session", "returns(session_id)"},
};

// Reads the schema back from the database itself in the shape of kTables, so the two maps can be
// compared whole and a missing or surplus table shows up as well.
std::map<std::string, std::vector<std::string>> tablesOf(Database& db) {
  std::map<std::string, std::vector<std::string>> tables;
  // The name filter leaves out SQLite's internal tables, which would otherwise appear as surplus
  // entries.
  for (const auto& t : db.all("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
    const std::string name = t["name"];
    auto& columns = tables[name];
    // Sorting by cid gives the columns in their table order, which is part of the comparison.
    // ALTER TABLE ADD COLUMN puts a new column last, so the expected lists must have it last too.
    for (const auto& c : db.all("SELECT name FROM pragma_table_info(?) ORDER BY cid", json::array({name}))) {
      columns.push_back(c["name"]);
    }
  }
  return tables;
}

std::map<std::string, std::string> indexesOf(Database& db) {
  std::map<std::string, std::string> indexes;
  // Indexes that SQLite makes by itself for primary keys and unique constraints are left out,
  // since their names are not chosen by the schema.
  for (const auto& i : db.all(
           "SELECT name, tbl_name FROM sqlite_schema WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex_%'")) {
    const std::string name = i["name"];
    std::string columns;
    // The order of columns decides which queries an index can serve, so they are read by seqno:
    // sales_channel becomes "sales(channel,created_at)", and the reverse order would be a
    // mismatch.
    for (const auto& c : db.all("SELECT name FROM pragma_index_info(?) ORDER BY seqno", json::array({name}))) {
      columns += (columns.empty() ? "" : ",") + c["name"].get<std::string>();
    }
    indexes[name] = i["tbl_name"].get<std::string>() + "(" + columns + ")";
  }
  return indexes;
}

std::vector<std::int64_t> versionsOf(Database& db) {
  std::vector<std::int64_t> versions;
  // Rows come in the order they were inserted, not sorted by version, so a migration recorded
  // twice or out of turn is visible in the result.
  for (const auto& row : db.all("SELECT version FROM schema_version ORDER BY rowid")) versions.push_back(row["version"]);
  return versions;
}

// A database as an earlier release left it: only the migrations up to `version`, with their
// schema_version rows, then `fill` run on it; returned as a serialised image.
std::vector<std::uint8_t> imageAtVersion(int version, const std::string& fill) {
  // A bare connection is needed because Database::create would carry out all the migrations,
  // leaving no way to stop at an older version.
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  // Gives an empty string on success and the error text otherwise, so that comparing with ""
  // prints SQLite's message when a script fails.
  auto exec = [&](const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error);
    // Copied before the next line frees the buffer. The pointer stays null when there was no
    // error, and sqlite3_free accepts null.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    // A failure without a message still has to differ from the empty string that stands for
    // success, hence the fixed word.
    return rc == SQLITE_OK ? std::string() : message.empty() ? "error" : message;
  };
  // The scripts do not record themselves, so the version table is made here first and filled one
  // row per script below.
  EXPECT_EQ(exec("PRAGMA foreign_keys = ON; CREATE TABLE schema_version (version INTEGER NOT NULL);"), "");
  for (const auto& m : migrations()) {
    // Stopping at the first higher version relies on migrations() being in ascending order.
    if (m.version > version) break;
    EXPECT_EQ(exec(std::string(m.script)), "") << "migration " << m.version;
    // These rows tell the later opening where to resume. Without them it would begin again at
    // version 1 and run into tables that exist.
    EXPECT_EQ(exec("INSERT INTO schema_version (version) VALUES (" + std::to_string(m.version) + ")"), "");
  }
  // This runs against the old schema, so it may use only tables and columns that exist at the
  // chosen version.
  EXPECT_EQ(exec(fill), "");
  sqlite3_int64 size = 0;
  // With flags of 0 SQLite returns a separate copy of the database, which belongs to the caller:
  // it is copied into the vector and then released with sqlite3_free.
  unsigned char* bytes = sqlite3_serialize(raw, "main", &size, 0);
  std::vector<std::uint8_t> image(bytes, bytes + size);
  sqlite3_free(bytes);
  sqlite3_close(raw);
  return image;
}

// The payments of s2 add up to its total: 1500 + 1000 + 0 = 2500. The zero transfer is there to
// show that copying the table drops no row, not even one without an amount.
constexpr const char* kVersion3Sales = R"SQL(
INSERT INTO sales (id, number, created_at, user_id, subtotal, total) VALUES
  ('s1', 1, '2025-03-01T10:00:00.000Z', 'u1', 1000, 1000),
  ('s2', 2, '2025-03-01T11:00:00.000Z', 'u1', 2500, 2500);
INSERT INTO sale_payments (id, sale_id, method, amount) VALUES
  ('p1', 's1', 'cash', 1000),
  ('p2', 's2', 'card', 1500),
  ('p3', 's2', 'credit', 1000),
  ('p4', 's2', 'transfer', 0);
)SQL";

// The three comparisons are exact, so anything added by a migration but not listed above fails
// here first.
TEST(Schema, AFreshDatabaseHasEveryTableColumnAndIndexAndEveryVersionEachInItsOwnTransaction) {
  auto db = Database::create();
  EXPECT_EQ(tablesOf(*db), kTables);
  EXPECT_EQ(indexesOf(*db), kIndexes);
  EXPECT_EQ(versionsOf(*db), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(db->version(), 6u);  // one commit per migration
  // Foreign keys are a setting of the connection and not of the file, so this shows that they are
  // on once opening and migrating have finished.
  EXPECT_EQ(db->value("PRAGMA foreign_keys"), 1);
}

TEST(Schema, AVersion3ImageMigratesKeepingEveryPaymentAndSalesBecomeShopSales) {
  const auto image = imageAtVersion(3, kVersion3Sales);
  auto db = Database::create(image);
  EXPECT_EQ(versionsOf(*db), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(tablesOf(*db), kTables);
  EXPECT_EQ(indexesOf(*db), kIndexes);
  // Ids, methods and amounts must come through unchanged, including the credit part and the zero
  // transfer.
  EXPECT_EQ(db->all("SELECT id, sale_id, method, amount FROM sale_payments ORDER BY id"),
            (std::vector<json>{
                {{"id", "p1"}, {"sale_id", "s1"}, {"method", "cash"}, {"amount", 1000}},
                {{"id", "p2"}, {"sale_id", "s2"}, {"method", "card"}, {"amount", 1500}},
                {{"id", "p3"}, {"sale_id", "s2"}, {"method", "credit"}, {"amount", 1000}},
                {{"id", "p4"}, {"sale_id", "s2"}, {"method", "transfer"}, {"amount", 0}},
            }));
  EXPECT_EQ(db->all("SELECT id, channel, delivery_fee FROM sales ORDER BY id"),
            (std::vector<json>{{{"id", "s1"}, {"channel", "shop"}, {"delivery_fee", 0}},
                               {{"id", "s2"}, {"channel", "shop"}, {"delivery_fee", 0}}}));
  // The rebuilt table still belongs to its sale.
  EXPECT_THROW(db->run("INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('p9', 'nope', 'cash', 1)"),
               SqliteError);
  // Deleting s2 takes its payments p2, p3 and p4 along, which leaves only p1. The cascade
  // therefore has to survive the rebuilding of the table.
  db->run("DELETE FROM sales WHERE id = 's2'");
  EXPECT_EQ(db->value("SELECT count(*) FROM sale_payments"), 1);
}

// Rows in every table a later migration changes, written with the columns of version 1 only, and
// a journal entry for the sale made the way that release made it.
std::string rowsOfAnOldShop() {
  // Written out by hand instead of being read through saleDigestRecord, so that a change to
  // today's record format shows up as a broken old journal. Its values must equal the rows
  // inserted below, where the columns left out, such as discount and cost_total, take their
  // defaults.
  const json sale = {{"id", "s1"},     {"number", 1},    {"created_at", "2025-03-01T10:00:00.000Z"},
                     {"user_id", "u1"}, {"customer_id", nullptr}, {"subtotal", 1500},
                     {"discount", 0},   {"tax", 0},       {"total", 1500},
                     {"cost_total", 0}, {"paid", 1500},   {"change_due", 0},
                     {"credit", 0}};
  // Card stands before cash although the rows below are inserted the other way round, because that
  // is the order the digest record uses. There is no online part, as with any shop sale.
  const json record = {{"sale", sale},
                       {"lines", json::array({{{"id", "l1"}, {"product_id", "p1"}, {"color_id", nullptr},
                                               {"size_id", nullptr}, {"name", "قميص"}, {"qty", 1},
                                               {"unit_price", 1500}, {"unit_cost", 0}, {"line_discount", 0},
                                               {"cart_discount", 0}, {"tax", 0}, {"total", 1500}}})},
                       {"payments", json::array({{{"method", "card"}, {"amount", 500}},
                                                 {{"method", "cash"}, {"amount", 1000}}})}};
  // The same text goes into the hash and into the journal row; if the two differed, verification
  // would fail on the hash.
  const std::string at = "2025-03-01T10:00:00.000Z";
  const std::string digest = sha256Hex(canonicalJson(record));
  // As the first entry, it links to the genesis hash. The fields follow in the order time, type,
  // reference, user and digest, with bars between them.
  const std::string hash = sha256Hex(std::string(GENESIS_HASH) + "|" + at + "|sale|s1|u1|" + digest);
  // The SQL is one raw string, broken only at the end to put in the computed time, digest and
  // hashes.
  return R"SQL(
INSERT INTO sessions (id, number, user_id, opened_at) VALUES ('sess1', 1, 'u1', '2025-03-01T08:00:00.000Z');
INSERT INTO cash_moves (id, session_id, kind, amount, reason, created_at)
  VALUES ('cm1', 'sess1', 'out', 2000, 'نقل', '2025-03-01T09:00:00.000Z');
INSERT INTO expenses (id, created_at, category, amount, session_id) VALUES ('e1', '2025-03-01T09:30:00.000Z', 'كهرباء', 300, 'sess1');
INSERT INTO outbox (id, kind, payload, created_at) VALUES ('o1', 'delivery_order', '{}', '2025-03-01T09:45:00.000Z');
INSERT INTO sales (id, number, created_at, user_id, session_id, subtotal, total, paid)
  VALUES ('s1', 1, '2025-03-01T10:00:00.000Z', 'u1', 'sess1', 1500, 1500, 1500);
INSERT INTO sale_lines (id, sale_id, product_id, name, qty, unit_price, total) VALUES ('l1', 's1', 'p1', 'قميص', 1, 1500, 1500);
INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('p1', 's1', 'cash', 1000), ('p2', 's1', 'card', 500);
INSERT INTO journal (at, type, ref_id, user_id, digest, prev_hash, hash) VALUES
  (')SQL" + at + "', 'sale', 's1', 'u1', '" + digest + "', '" + std::string(GENESIS_HASH) + "', '" + hash + "');\n";
}

TEST(Schema, EveryOlderVersionUpgradesKeepingItsRowsAndItsJournal) {
  // Starts from every version below the latest, so a new migration automatically adds a run that
  // stops just before it.
  for (int version = 1; version < kLatestSchemaVersion; ++version) {
    SCOPED_TRACE("from version " + std::to_string(version));
    // One set of rows serves all the runs because it names only columns that version 1 already
    // has.
    auto db = Database::create(imageAtVersion(version, rowsOfAnOldShop()));
    EXPECT_EQ(versionsOf(*db), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(tablesOf(*db), kTables);
    EXPECT_EQ(indexesOf(*db), kIndexes);
    // The running sums of the reports start from the sales already there.
    EXPECT_EQ(db->all("SELECT day, channel, sales_count, total FROM sales_daily"),
              (std::vector<json>{{{"day", "2025-03-01"}, {"channel", "shop"}, {"sales_count", 1}, {"total", 1500}}}));
    // The sale's 1500 is split by method, 500 by card and 1000 in cash, and must not be booked
    // whole under either one.
    EXPECT_EQ(db->all("SELECT method, amount FROM payments_daily ORDER BY method"),
              (std::vector<json>{{{"method", "card"}, {"amount", 500}}, {{"method", "cash"}, {"amount", 1000}}}));
    // Only the cash part counts towards the session: 1000 of the 1500, from a single payment.
    EXPECT_EQ(db->all("SELECT session_id, sale_id, amount, payments FROM session_sale_cash"),
              (std::vector<json>{{{"session_id", "sess1"}, {"sale_id", "s1"}, {"amount", 1000}, {"payments", 1}}}));
    // The month is the first seven characters of the sale's timestamp, and the sale's one line
    // counts as one.
    EXPECT_EQ(db->all("SELECT month, product_id, qty, revenue, lines FROM product_sales_monthly"),
              (std::vector<json>{{{"month", "2025-03"}, {"product_id", "p1"}, {"qty", 1}, {"revenue", 1500}, {"lines", 1}}}));
    // Columns added later read as "not set" or their default.
    EXPECT_EQ(db->all("SELECT id, state, result, user_id FROM outbox"),
              (std::vector<json>{{{"id", "o1"}, {"state", "pending"}, {"result", nullptr}, {"user_id", nullptr}}}));
    // A cash move from before the upgrade gets "counter" as its source, while its category and
    // reversal stay null.
    EXPECT_EQ(db->all("SELECT id, amount, category, source, reversal_of FROM cash_moves"),
              (std::vector<json>{{{"id", "cm1"}, {"amount", 2000}, {"category", nullptr}, {"source", "counter"},
                                  {"reversal_of", nullptr}}}));
    EXPECT_EQ(db->all("SELECT id, amount, source, reversal_of FROM expenses"),
              (std::vector<json>{{{"id", "e1"}, {"amount", 300}, {"source", "counter"}, {"reversal_of", nullptr}}}));
    EXPECT_EQ(db->all("SELECT id, channel, delivery_fee FROM sales"),
              (std::vector<json>{{{"id", "s1"}, {"channel", "shop"}, {"delivery_fee", 0}}}));
    // The payments table is rebuilt on the way from the older versions, so its rows are checked
    // one by one and not merely counted.
    EXPECT_EQ(db->all("SELECT id, method, amount FROM sale_payments ORDER BY id"),
              (std::vector<json>{{{"id", "p1"}, {"method", "cash"}, {"amount", 1000}},
                                 {{"id", "p2"}, {"method", "card"}, {"amount", 500}}}));
    // A sale journalled before the upgrade still verifies after it.
    const auto check = verifyJournal(*db);
    // Holds because the added sale columns stay out of a shop sale's record; putting one into it
    // for shop sales would break every journal written earlier.
    EXPECT_TRUE(check.ok) << check.reason << " at " << check.brokenAt.value_or(-1);
    EXPECT_EQ(check.entries, 1);
  }
}

// The cash part of each sale kept by session must always equal what the payments say.
TEST(Schema, TheCashOfEachSaleBySessionFollowsItsPaymentsAndItsSession) {
  auto db = Database::create();
  // Works the answer out afresh from the payments on each call. Grouping yields no row for a sale
  // without cash, so the kept table must drop such a sale and not hold it at zero.
  const auto plain = [&] {
    return db->all(R"(SELECT s.session_id, p.sale_id, sum(p.amount) AS amount, count(*) AS payments
                      FROM sale_payments p JOIN sales s ON s.id = p.sale_id
                      WHERE p.method = 'cash' AND s.session_id IS NOT NULL
                      GROUP BY p.sale_id ORDER BY p.sale_id)");
  };
  // Rows are compared as JSON objects by column name, so the aliases in the query above have to
  // match the names in this table.
  const auto kept = [&] { return db->all("SELECT * FROM session_sale_cash ORDER BY sale_id"); };
  // At the start a has 300 + 200 = 500 in two cash parts and b has 700 in one. The 100 of c is
  // left out because that sale has no session.
  db->exec(R"(
INSERT INTO sessions (id, number, user_id, opened_at) VALUES ('one', 1, 'u', 't'), ('two', 2, 'u', 't');
INSERT INTO sales (id, number, created_at, user_id, session_id, subtotal, total) VALUES
  ('a', 1, 't', 'u', 'one', 10, 10), ('b', 2, 't', 'u', 'one', 10, 10), ('c', 3, 't', 'u', NULL, 10, 10);
INSERT INTO sale_payments (id, sale_id, method, amount) VALUES
  ('p1', 'a', 'cash', 300), ('p2', 'a', 'cash', 200), ('p3', 'a', 'card', 500),
  ('p4', 'b', 'cash', 700), ('p5', 'c', 'cash', 100);
)");
  // Each step builds on the state left by the one before, so their order matters. Sale a goes from
  // 500 to 300, then 800, then 500 once p1 leaves it, and loses its row when p3 is deleted. Sale b
  // goes from 700 to 650, then 950 with p1 added, moves to the other session and is deleted. Sale
  // c enters with 100 when it gets a session, and setting that same session again must not count
  // it twice.
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"posted: two cash parts add up, a card part and a sale without a session are left out", ""},
      {"a cash part becomes card", "UPDATE sale_payments SET method = 'card' WHERE id = 'p2'"},
      {"a card part becomes cash", "UPDATE sale_payments SET method = 'cash' WHERE id = 'p3'"},
      {"an amount changes", "UPDATE sale_payments SET amount = 650 WHERE id = 'p4'"},
      {"a payment moves to another sale", "UPDATE sale_payments SET sale_id = 'b' WHERE id = 'p1'"},
      {"the last cash part of a sale goes", "DELETE FROM sale_payments WHERE id = 'p3'"},
      {"a sale moves to another session", "UPDATE sales SET session_id = 'two' WHERE id = 'b'"},
      {"a sale gets a session", "UPDATE sales SET session_id = 'two' WHERE id = 'c'"},
      {"a sale keeps its session", "UPDATE sales SET session_id = 'two' WHERE id = 'c'"},
      {"a sale goes with its payments", "DELETE FROM sales WHERE id = 'b'"},
  };
  for (const auto& [what, sql] : steps) {
    SCOPED_TRACE(what);
    // The first step has no SQL: it checks the rows as they were loaded.
    if (!sql.empty()) db->run(sql);
    EXPECT_EQ(kept(), plain());
  }
  // States the final content outright, since the comparison in the loop would also pass if both
  // sides were empty.
  EXPECT_EQ(kept(), (std::vector<json>{{{"session_id", "two"}, {"sale_id", "c"}, {"amount", 100}, {"payments", 1}}}));
}

TEST(Schema, AFailingMigrationFailsTheOpeningWithTheSqliteError) {
  // A table of that name already exists, so version 4 cannot create it.
  const auto image = imageAtVersion(3, "CREATE TABLE online_orders (id TEXT);");
  // The error has to come out of create itself, so the caller gets no database that stopped
  // partway through its upgrade.
  EXPECT_THROW(Database::create(image), SqliteError);
}

TEST(Schema, RunningTheMigrationsAgainChangesNothing) {
  auto db = Database::create();
  // Includes the SQL text of every schema object, so a table dropped and made again in another
  // form would be noticed.
  const auto schema = db->all("SELECT type, name, sql FROM sqlite_schema ORDER BY name");
  const auto version = db->version();
  // Both ways in are tried, through the database object and through the free function, and each
  // must find nothing left to do.
  db->migrate();
  runMigrations(*db);
  EXPECT_EQ(db->all("SELECT type, name, sql FROM sqlite_schema ORDER BY name"), schema);
  EXPECT_EQ(versionsOf(*db), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
  // An unchanged commit counter shows that the repeated runs did not even commit an empty change.
  EXPECT_EQ(db->version(), version);
}

TEST(Schema, AnImageFromANewerReleaseOpensAsItIs) {
  auto newer = Database::create();
  // This number has to be higher than the latest migration, so it must go up when a migration 7 is
  // added.
  newer->run("INSERT INTO schema_version (version) VALUES (7)");
  newer->run("CREATE TABLE from_the_future (x)");
  auto db = Database::create(newer->snapshot().image);
  EXPECT_EQ(versionsOf(*db), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7}));
  // Opening must write nothing to such an image: no migration run, no version row, and so nothing
  // waiting to be saved.
  EXPECT_FALSE(db->isDirty());
}

TEST(Schema, CashOnDeliveryIsAPaymentMethodFromVersion4Only) {
  const std::string sale =
      "INSERT INTO sales (id, number, created_at, user_id, subtotal, total) VALUES ('s1', 1, 'now', 'u1', 10, 10);";
  const std::string cod = "INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('p1', 's1', 'cod', 10);";

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  // The scripts run without a schema_version table here, because this database is never handed to
  // Database::create.
  for (const auto& m : migrations()) {
    // Stops before version 4, the one that admits the cod method.
    if (m.version > 3) break;
    ASSERT_EQ(sqlite3_exec(raw, std::string(m.script).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ASSERT_EQ(sqlite3_exec(raw, sale.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // The sale exists and the ids are new, so the only thing left to refuse is the method itself.
  EXPECT_EQ(sqlite3_exec(raw, cod.c_str(), nullptr, nullptr, nullptr), SQLITE_CONSTRAINT);
  sqlite3_close(raw);

  auto db = Database::create();
  db->exec(sale);
  db->exec(cod);
  EXPECT_EQ(db->value("SELECT method FROM sale_payments WHERE id = 'p1'"), "cod");
  // Method names must match exactly: an unknown word, another letter case and an empty text are
  // all refused.
  for (const char* method : {"cheque", "COD", ""}) {
    EXPECT_THROW(db->run("INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('p2', 's1', ?, 10)",
                         json::array({method})),
                 SqliteError)
        << method;
  }
}

TEST(Schema, ConstraintsRefuseDuplicateOnlineOrderCyclesAndUnknownRoles) {
  auto db = Database::create();
  db->exec(
      "INSERT INTO sales (id, number, created_at, user_id, subtotal, total) VALUES ('s1', 1, 'now', 'u1', 10, 10);"
      "INSERT INTO online_orders (id, remote_order_id, cycle, sale_id, delivered_at, total, imported_at) "
      "VALUES ('o1', 77, 1, 's1', 'now', 10, 'now');");
  // The remote order number is fixed at 77 and only the id and the cycle vary, so a refusal can be
  // traced to the one or the other.
  const char* order =
      "INSERT INTO online_orders (id, remote_order_id, cycle, sale_id, delivered_at, total, imported_at) "
      "VALUES (?, 77, ?, 's1', 'now', 10, 'now')";
  // The id o2 is new, so it is the pair of order 77 and cycle 1 that clashes with the existing
  // row.
  EXPECT_THROW(db->run(order, json::array({"o2", 1})), SqliteError);
  // The same id goes through with cycle 2, which also shows that the refused insert left nothing
  // behind.
  db->run(order, json::array({"o2", 2}));
  EXPECT_EQ(db->value("SELECT count(*) FROM online_orders WHERE remote_order_id = 77"), 2);

  const char* user =
      "INSERT INTO users (id, name, role, pin_hash, pin_salt, created_at) VALUES (?, 'x', ?, 'h', 's', 'now')";
  EXPECT_THROW(db->run(user, json::array({"u1", "admin"})), SqliteError);
  // Each role gets an id of its own, such as u-owner, so that a clash of ids cannot be mistaken
  // for a refused role.
  for (const char* role : {"owner", "manager", "cashier"}) db->run(user, json::array({std::string("u-") + role, role}));
}

}  // namespace
}  // namespace qasirola::store
