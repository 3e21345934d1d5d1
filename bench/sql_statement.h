/*
 * Wraps one SQLite statement so it is compiled once and can be executed many times: the
 * constructor prepares it, chained bind calls fill its parameters, and run or a first-value reader
 * steps it. Bindings survive a reset, so a later execution reuses whatever was not bound again.
 */
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qasirola::bench {

// One prepared statement on the raw connection, for the bare-SQL twins of the operations.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& text(int i, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary string may be
    // passed.
    sqlite3_bind_text(stmt_, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& integer(int i, std::int64_t value) {
    sqlite3_bind_int64(stmt_, i, value);
    return *this;
  }
  Statement& null(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  // Runs once; the first column of the row when there is one.
  void run() { step(); }
  std::string firstText() {
    std::string value;
    // Copied before the reset below, which invalidates SQLite's pointer; without a row the result
    // is an empty string.
    if (step() == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, 0));
    sqlite3_reset(stmt_);
    return value;
  }
  std::int64_t firstInteger() {
    std::int64_t value = 0;
    if (step() == SQLITE_ROW) value = sqlite3_column_int64(stmt_, 0);
    sqlite3_reset(stmt_);
    return value;
  }

 private:
  int step() {
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    if (rc == SQLITE_DONE) sqlite3_reset(stmt_);
    return rc;
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace qasirola::bench
