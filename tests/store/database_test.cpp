/*
 * Pins down what the rest of the store relies on in Database: nested transactions, the version
 * counter that decides whether there is something to save, commit listeners, parameter binding,
 * error recovery and snapshots. Most tests compare version() with a value read beforehand, because
 * creating a database already commits its migrations.
 */
#include <gtest/gtest.h>

#include "store/database.h"
#include "store/migrations.h"

namespace qasirola::store {
namespace {

std::unique_ptr<Database> freshDb() {
  auto db = Database::create();
  db->run("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
  return db;
}

// The inner transaction is undone by itself when its exception leaves it. The outer one goes on
// because the body catches that exception before it reaches the outer tx.
TEST(DatabaseTx, InnerFailureCaughtByOuterKeepsOuterWritesAndCommitsOnce) {
  auto db = freshDb();
  const auto before = db->version();
  int notified = 0;
  db->onCommit([&] { ++notified; });
  db->tx([&] {
    db->run("INSERT INTO t (v) VALUES ('outer')");
    try {
      db->tx([&] {
        db->run("INSERT INTO t (v) VALUES ('inner')");
        throw std::runtime_error("inner fails");
      });
    } catch (const std::runtime_error&) {
    }
    db->run("INSERT INTO t (v) VALUES ('after')");
  });
  // Three inserts and two levels of tx still count as a single commit, made when the outermost
  // level ends.
  EXPECT_EQ(db->version(), before + 1);
  EXPECT_EQ(notified, 1);
  const auto rows = db->all("SELECT v FROM t ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["v"], "outer");
  EXPECT_EQ(rows[1]["v"], "after");
  EXPECT_EQ(db->depth(), 0);
}

TEST(DatabaseTx, FailureOfOutermostRollsBackEverythingAndRethrowsTheSameError) {
  auto db = freshDb();
  const auto before = db->version();
  // Marker has no base class, so the expectation holds only if tx passes the exception on as it
  // is, not wrapped in another type.
  struct Marker {};
  EXPECT_THROW(db->tx([&] {
    db->run("INSERT INTO t (v) VALUES ('x')");
    db->tx([&] { db->run("INSERT INTO t (v) VALUES ('y')"); });
    throw Marker{};
  }),
               Marker);
  // The inner tx had already finished without error, yet its row goes too: inner work becomes
  // permanent only with the outermost commit.
  EXPECT_EQ(db->value("SELECT count(*) FROM t"), 0);
  EXPECT_EQ(db->version(), before);
  EXPECT_EQ(db->depth(), 0);
}

TEST(DatabaseTx, ReturnsTheBodysResult) {
  auto db = freshDb();
  const int n = db->tx([&] {
    db->run("INSERT INTO t (v) VALUES ('a')");
    return 42;
  });
  EXPECT_EQ(n, 42);
}

TEST(DatabaseDirty, RunOutsideTxRaisesVersionOnceAndNotifiesEachListenerInOrder) {
  auto db = freshDb();
  // A new database starts out dirty from its migrations, so the current version is marked as saved
  // to get a clean starting point.
  db->markSaved(db->version());
  EXPECT_FALSE(db->isDirty());
  std::vector<int> calls;
  db->onCommit([&] { calls.push_back(1); });
  auto removeSecond = db->onCommit([&] { calls.push_back(2); });
  const auto before = db->version();
  db->run("INSERT INTO t (v) VALUES ('a')");
  EXPECT_EQ(db->version(), before + 1);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_TRUE(db->isDirty());

  // Only the second listener is taken off, so the next commit adds a single 1 to the recorded
  // calls.
  removeSecond();
  db->run("INSERT INTO t (v) VALUES ('b')");
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));

  db->markSaved(db->version());
  db->markSaved(0);  // an older save never lowers the mark
  EXPECT_FALSE(db->isDirty());
}

TEST(DatabaseDirty, ReadsDoNotMarkDirtyAndAFreshDatabaseIsDirtyButAnUpToDateImageIsNot) {
  auto db = Database::create();
  EXPECT_TRUE(db->isDirty());  // the migrations committed
  const auto v = db->version();
  db->all("SELECT * FROM settings");
  db->get("SELECT 1");
  db->value("SELECT 1");
  EXPECT_EQ(db->version(), v);

  // The image already has the current schema, so opening it commits no migration and the counter
  // stays at 0.
  auto reopened = Database::create(db->snapshot().image);
  EXPECT_EQ(reopened->version(), 0u);
  EXPECT_FALSE(reopened->isDirty());
}

TEST(DatabaseParams, NamedKeysGetAColonUnlessTheyCarryAPrefixAndValuesAreConverted) {
  auto db = Database::create();
  // The bare key id is bound to :id, while the other three keys keep their own prefix. A parameter
  // without a value reads as null, and booleans come back as 1 and 0.
  const auto row = db->get("SELECT :id AS a, :x AS b, $y AS c, @z AS d, :missing AS e",
                           {{"id", "a"}, {":x", 1}, {"$y", true}, {"@z", false}});
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["a"], "a");
  EXPECT_EQ((*row)["b"], 1);
  EXPECT_EQ((*row)["c"], 1);
  EXPECT_EQ((*row)["d"], 0);
  EXPECT_TRUE((*row)["e"].is_null());
}

TEST(DatabaseParams, PositionalValuesAndColumnTypesComeBackAsTheyWereStored) {
  auto db = Database::create();
  const auto row = db->get("SELECT ? AS i, ? AS r, ? AS t, ? AS n, ? AS b",
                           Value::array({std::int64_t{9007199254740993}, 1.5, "نص", nullptr, true}));
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["i"].get<std::int64_t>(), 9007199254740993);
  EXPECT_DOUBLE_EQ((*row)["r"].get<double>(), 1.5);
  EXPECT_EQ((*row)["t"], "نص");
  EXPECT_TRUE((*row)["n"].is_null());
  EXPECT_EQ((*row)["b"], 1);
  // With no row, get gives an empty result and value gives null, so callers of value cannot tell a
  // missing row from a stored null.
  EXPECT_FALSE(db->get("SELECT 1 WHERE 0"));
  EXPECT_TRUE(db->value("SELECT 1 WHERE 0").is_null());
}

TEST(DatabaseErrors, SqliteErrorsPropagateAndLeaveTheCachedStatementUsable) {
  auto db = freshDb();
  db->run("CREATE UNIQUE INDEX t_v ON t(v)");
  const char* insert = "INSERT INTO t (v) VALUES (?)";
  db->run(insert, Value::array({"a"}));
  EXPECT_THROW(db->run(insert, Value::array({"a"})), SqliteError);
  // This is the same SQL text that just failed, so it fails again if the cached statement was not
  // reset. The count of 2 is the rows a and b.
  db->run(insert, Value::array({"b"}));
  EXPECT_EQ(db->value("SELECT count(*) FROM t"), 2);
  EXPECT_THROW(db->run("SELEC nonsense"), SqliteError);
}

TEST(DatabaseSnapshot, RoundTripsEveryRowAndTheSchema) {
  auto db = freshDb();
  db->tx([&] {
    for (int i = 0; i < 500; ++i) db->run("INSERT INTO t (v) VALUES (?)", Value::array({"row " + std::to_string(i)}));
  });
  const auto snap = db->snapshot();
  EXPECT_EQ(snap.version, db->version());
  auto copy = Database::create(snap.image);
  EXPECT_EQ(copy->all("SELECT * FROM t ORDER BY id"), db->all("SELECT * FROM t ORDER BY id"));
  EXPECT_EQ(copy->all("SELECT type, name, sql FROM sqlite_schema ORDER BY name"),
            db->all("SELECT type, name, sql FROM sqlite_schema ORDER BY name"));
  // Loading and writing out again must not change a byte, so opening an image leaves no trace in
  // it.
  EXPECT_EQ(copy->snapshot().image, snap.image);
}

TEST(DatabaseSnapshot, ADamagedImageIsRefused) {
  std::vector<std::uint8_t> garbage(4096, 0x5A);
  EXPECT_THROW(Database::create(garbage), SqliteError);
}

TEST(DatabaseListeners, ARemoverOutlivingTheDatabaseDoesNothing) {
  std::function<void()> remove;
  {
    auto db = Database::create();
    // The remover is kept outside the block that owns the database, so the call below runs after
    // the listener list is gone.
    remove = db->onCommit([] {});
  }
  remove();
}

}  // namespace
}  // namespace qasirola::store
