#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store/database.h"

namespace qasirola::store {
namespace {

sqlite3_int64 sizeLimit(Database& db) {
  sqlite3_int64 limit = -1;  // a negative limit reads the current one
  EXPECT_EQ(sqlite3_file_control(db.raw(), "main", SQLITE_FCNTL_SIZE_LIMIT, &limit), SQLITE_OK);
  return limit;
}

// The in-memory image grows by asking for twice what it needs, capped at its size limit, and
// SQLite refuses single allocations from 0x7fffff00 bytes up. A limit above that made a database
// fail with "out of memory" once it grew past 1 GiB (a busy shop's first year); one near 2 GiB lets
// it use all the room there is.
TEST(ImageSize, TheLimitIsTheMostSqliteCanAllocateInOnePiece) {
  auto fresh = Database::create();
  auto reopened = Database::create(fresh->snapshot().image);
  for (Database* db : {fresh.get(), reopened.get()}) {
    const sqlite3_int64 limit = sizeLimit(*db);
    EXPECT_LT(limit, 0x7fffff00);
    EXPECT_GT(limit, sqlite3_int64{2'000'000'000});
  }
}

}  // namespace
}  // namespace qasirola::store
