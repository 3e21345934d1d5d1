/*
 * Runs an SQLite database over a chunked in-memory image and turns its rows into JSON values and
 * back. Queries pass through StatementUse, which takes a statement from the cache, binds the
 * parameters and resets it afterwards. Changes made through run, exec or the outermost transaction
 * raise a version counter and call the commit listeners; comparing that counter with the last
 * saved version tells whether a save is due. freeze pairs the image with the counter, so a saver
 * can later report exactly which version it stored.
 */
#include "store/database.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <mutex>

#include "store/chunked_vfs.h"
#include "store/migrations.h"

namespace qasirola::store {
namespace {

// Reads the message from the connection when there is one, so it must come before another call on
// that connection replaces the message. Without a connection the general text for the code is
// used.
[[noreturn]] void fail(sqlite3* db, int rc) {
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw SqliteError(rc, message ? message : sqlite3_errstr(rc));
}

void initialiseSqlite() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_initialize(); });
}

Value readColumn(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT: {
      // The text is fetched before its byte count, because fetching may convert the value and
      // change its length. The explicit length keeps any zero bytes inside the text.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
      return Value::binary(std::vector<std::uint8_t>(data, data + size));
    }
    default:
      return nullptr;
  }
}

int bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
      return sqlite3_bind_null(stmt, index);
    case Value::value_t::boolean:
      return sqlite3_bind_int64(stmt, index, v.get<bool>() ? 1 : 0);
    case Value::value_t::number_integer:
      return sqlite3_bind_int64(stmt, index, v.get<std::int64_t>());
    case Value::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      // SQLite integers are signed 64-bit. A larger value, from 9223372036854775808 up, is bound
      // as a real and may lose its lowest digits.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return sqlite3_bind_double(stmt, index, static_cast<double>(u));
      }
      return sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(u));
    }
    case Value::value_t::number_float:
      return sqlite3_bind_double(stmt, index, v.get<double>());
    case Value::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's value need not live until
      // the statement is stepped.
      return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case Value::value_t::binary: {
      const auto& b = v.get_binary();
      return sqlite3_bind_blob64(stmt, index, b.data(), b.size(), SQLITE_TRANSIENT);
    }
    default:
      throw std::invalid_argument("a list or record cannot be bound to an SQL parameter");
  }
}

}  // namespace

// Borrows a cached statement for one use and leaves it reset with its bindings cleared, also when
// the use throws, so no statement is ever left mid-step.
class Database::StatementUse {
 public:
  StatementUse(Database& db, std::string_view sql, const Params& params) : db_(db), stmt_(db.prepare(sql)) {
    db.bind(stmt_, params);
  }
  ~StatementUse() {
    // The return code is ignored because reset only repeats the error of the last step, which step
    // has already thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  // True while a row is available.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_.db_, rc);
  }
  Row row() const {
    Row r = Row::object();
    const int n = sqlite3_column_count(stmt_);
    // Rows are keyed by name, so when two columns share one, the later value replaces the earlier;
    // give them different aliases in the SQL.
    for (int i = 0; i < n; ++i) r[sqlite3_column_name(stmt_, i)] = readColumn(stmt_, i);
    return r;
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  Database& db_;
  sqlite3_stmt* stmt_;
};

std::unique_ptr<Database> Database::create(std::span<const std::uint8_t> image) {
  initialiseSqlite();
  return openWith(std::make_shared<ChunkedImage>(ChunkedImage::fromBytes(image)), false);
}

std::unique_ptr<Database> Database::open(ChunkedImage image) {
  initialiseSqlite();
  return openWith(std::make_shared<ChunkedImage>(std::move(image)), false);
}

std::unique_ptr<Database> Database::openWith(std::shared_ptr<ChunkedImage> image, bool readOnly) {
  std::unique_ptr<Database> db(new Database());
  db->image_ = image;
  // Must be read here, since the pointer is moved away in the next call.
  const bool empty = image->size() == 0;
  // A read-only copy is handed from the shop thread to a worker, never used by two at once.
  const int rc = openChunkedDatabase(std::move(image), &db->db_, readOnly);
  // The handle is set even on failure: fail takes its message from it, then the destructor of `db`
  // closes it during unwinding.
  if (rc != SQLITE_OK) fail(db->db_, rc);
  // The journal lives beside the image in memory and there is no disk to sync. The one connection
  // holds the image for good, so its page cache stays valid from one transaction to the next.
  db->execSimple(
      "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; "
      "PRAGMA temp_store = MEMORY;");
  if (!empty) {
    // A damaged image is only noticed at the first read; say so here instead.
    db->execSimple("SELECT count(*) FROM sqlite_schema");
  }
  // A copy skips the migrations, which would write; its image comes from a database that went
  // through them when it was opened.
  if (readOnly) {
    db->execSimple("PRAGMA query_only = ON;");
    return db;
  }
  db->execSimple("PRAGMA foreign_keys = ON;");
  db->migrate();
  return db;
}

Database::~Database() { close(); }

// May be called more than once. Statements are finalized before the connection closes, so a Cursor
// must be gone by then: its destructor would otherwise reset a finalized statement.
void Database::close() {
  if (!db_) {
    image_.reset();
    return;
  }
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  image_.reset();
}

// The cache is keyed by the exact SQL text, so two uses of the same text at one time would share a
// single statement and disturb each other. Nested queries need different texts.
sqlite3_stmt* Database::prepare(std::string_view sql) {
  if (!db_) throw SqliteError(SQLITE_MISUSE, "the database is closed");
  std::string key(sql);
  if (auto it = statements_.find(key); it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, &tail);
  if (rc != SQLITE_OK) fail(db_, rc);
  // Blank text or a lone comment compiles without error but yields no statement.
  if (!stmt) throw SqliteError(SQLITE_MISUSE, "empty SQL statement");
  statements_.emplace(std::move(key), stmt);
  return stmt;
}

void Database::bind(sqlite3_stmt* stmt, const Params& params) {
  int rc = SQLITE_OK;
  if (params.is_array()) {
    // Positions count from 1. Placeholders beyond the end of the list stay NULL, since the
    // previous use cleared its bindings; a surplus value is an SQLite range error.
    int index = 1;
    for (const auto& v : params) {
      rc = bindValue(stmt, index++, v);
      if (rc != SQLITE_OK) break;
    }
  } else if (params.is_object()) {
    for (const auto& [key, v] : params.items()) {
      std::string name = key;
      // SQLite looks names up with their prefix: "id" becomes ":id", while "$id" and "@id" stay as
      // they are.
      if (name.empty() || (name[0] != ':' && name[0] != '$' && name[0] != '@')) name.insert(0, ":");
      const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
      if (index == 0) continue;  // a key the statement does not use
      rc = bindValue(stmt, index, v);
      if (rc != SQLITE_OK) break;
    }
  } else if (!params.is_null()) {
    throw std::invalid_argument("SQL parameters must be a list or a record");
  }
  if (rc != SQLITE_OK) {
    // The StatementUse constructor is still running here, so its destructor will not follow; the
    // values bound so far are cleared by hand.
    sqlite3_clear_bindings(stmt);
    fail(db_, rc);
  }
}

// The inner block resets the statement before the listeners run, so they can use the same SQL or
// freeze the image. Inside a transaction the marking is left to the outermost commit.
void Database::run(std::string_view sql, const Params& params) {
  {
    StatementUse use(*this, sql, params);
    while (use.step()) {
    }
  }
  if (depth_ == 0) markDirty();
}

// Like get, value, each and Cursor, this does not mark the database dirty; SQL that changes data
// belongs in run or exec.
std::vector<Row> Database::all(std::string_view sql, const Params& params) {
  StatementUse use(*this, sql, params);
  std::vector<Row> rows;
  while (use.step()) rows.push_back(use.row());
  return rows;
}

// The statement stays in use while `fn` runs, so `fn` must not run the same SQL text, and views it
// takes from the columns do not outlast the current row.
void Database::each(std::string_view sql, const Params& params, const std::function<void(const Columns&)>& fn) {
  StatementUse use(*this, sql, params);
  const Columns columns(use.get());
  while (use.step()) fn(columns);
}

Database::Cursor::Cursor(Database& db, std::string_view sql, const Params& params)
    : use_(std::make_unique<StatementUse>(db, sql, params)), columns_(use_->get()) {}

// Defined here because destroying the unique_ptr needs the complete StatementUse type.
Database::Cursor::~Cursor() = default;

bool Database::Cursor::next() { return use_->step(); }

bool Database::Columns::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

std::string Database::Columns::text(int i) const {
  const auto* data = sqlite3_column_text(stmt_, i);
  return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
              : std::string();
}

std::string_view Database::Columns::view(int i) const {
  const auto* data = sqlite3_column_text(stmt_, i);
  return data ? std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
              : std::string_view();
}

std::int64_t Database::Columns::integer(int i) const { return sqlite3_column_int64(stmt_, i); }

// Only the type is filled in for reals, blobs and NULL. The text is a view into the current row
// and must be copied to be kept.
Database::Columns::Read Database::Columns::read(int i) const {
  // The value object of the current row, read here on the thread that steps the statement.
  sqlite3_value* value = sqlite3_column_value(stmt_, i);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return {Type::integer, {}, sqlite3_value_int64(value)};
    case SQLITE_FLOAT: return {Type::real, {}, 0};
    case SQLITE_TEXT: {
      const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
      return {Type::text, std::string_view(data, static_cast<std::size_t>(sqlite3_value_bytes(value))), 0};
    }
    case SQLITE_BLOB: return {Type::blob, {}, 0};
    default: return {Type::null, {}, 0};
  }
}

std::optional<Row> Database::get(std::string_view sql, const Params& params) {
  StatementUse use(*this, sql, params);
  if (!use.step()) return std::nullopt;
  return use.row();
}

// Null can mean no row, no columns or a stored NULL; use get where the difference matters.
Value Database::value(std::string_view sql, const Params& params) {
  StatementUse use(*this, sql, params);
  if (!use.step() || sqlite3_column_count(use.get()) == 0) return nullptr;
  return readColumn(use.get(), 0);
}

void Database::exec(std::string_view script) {
  if (!db_) throw SqliteError(SQLITE_MISUSE, "the database is closed");
  // The copy supplies the terminating zero that sqlite3_exec needs and a string_view need not
  // have.
  const std::string text(script);
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(db_, rc);
  if (depth_ == 0) markDirty();
}

void Database::execSimple(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(db_, rc);
}

// At depth 0 this opens the real transaction, at depth 1 savepoint sp1, at depth 2 sp2. The depth
// rises only after the SQL succeeds: if it throws, the TxScope was never built and no rollback
// will lower the depth again.
void Database::beginTx() {
  if (depth_ == 0) {
    execSimple("BEGIN IMMEDIATE;");
  } else {
    execSimple(("SAVEPOINT sp" + std::to_string(depth_) + ";").c_str());
  }
  ++depth_;
}

void Database::commitTx() {
  // Lowered first so that the number matches the name given at the start: from depth 2 it becomes
  // 1 and sp1 is released.
  --depth_;
  if (depth_ == 0) {
    const int rc = sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      // The message is copied before the ROLLBACK below can overwrite it. A commit can fail on a
      // deferred constraint, for instance, and leave the transaction open.
      SqliteError error(rc, sqlite3_errmsg(db_));
      sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
      throw error;
    }
    markDirty();
  } else {
    execSimple(("RELEASE sp" + std::to_string(depth_) + ";").c_str());
  }
}

void Database::rollbackTx() noexcept {
  --depth_;
  if (depth_ == 0) {
    sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
  } else {
    const std::string name = "sp" + std::to_string(depth_);
    // ROLLBACK TO undoes the changes but keeps the savepoint on the stack; RELEASE then removes
    // it, so its name is free for the next nested level.
    sqlite3_exec(db_, ("ROLLBACK TO " + name + "; RELEASE " + name + ";").c_str(), nullptr, nullptr, nullptr);
  }
}

Database::TxScope::TxScope(Database& db) : db_(db) { db_.beginTx(); }

Database::TxScope::~TxScope() {
  if (!done_) db_.rollbackTx();
}

void Database::TxScope::commit() {
  // Set before committing, because commitTx lowers the depth even when it throws; a rollback from
  // the destructor would lower it a second time.
  done_ = true;
  db_.commitTx();
}

// Ids are not reused, so calling the returned function twice, or after the listener is gone,
// removes nothing else.
std::function<void()> Database::onCommit(std::function<void()> listener) {
  const auto id = listeners_->nextId++;
  listeners_->list.emplace_back(id, std::move(listener));
  std::weak_ptr<Listeners> weak = listeners_;
  return [weak, id] {
    if (auto listeners = weak.lock()) {
      std::erase_if(listeners->list, [id](const auto& entry) { return entry.first == id; });
    }
  };
}

// The counter rises before the listeners run, so they already see the new version. One removed
// during the round is still called in it, because the round works on a copy.
void Database::markDirty() {
  ++version_;
  // A listener may remove itself (or another) while being called.
  const auto current = listeners_->list;
  for (const auto& [id, listener] : current) listener();
}

void Database::markSaved(std::uint64_t version) {
  // Saves may finish out of order: after 7, a late 5 changes nothing. If the database has reached
  // 9 meanwhile, it stays dirty.
  if (version > savedVersion_) savedVersion_ = version;
}

// Also rewinds a query that a Cursor or each is still reading, whose next step would start again
// at the first row; finish such reads before freezing.
void Database::resetStatements() noexcept {
  for (auto& [sql, stmt] : statements_) sqlite3_reset(stmt);
}

Snapshot Database::snapshot() {
  const auto frozen = freeze();
  return Snapshot{frozen.image.toVector(), frozen.version};
}

FrozenSnapshot Database::freeze() {
  if (!db_) throw SqliteError(SQLITE_MISUSE, "the database is closed");
  // Every change is in the image once its transaction has ended; no statement may still be reading.
  resetStatements();
  return FrozenSnapshot{image_->freeze(), version_};
}

// The copy has its own connection, statement cache and counters, with its version starting from 0,
// so its version says nothing about this database's.
std::unique_ptr<Database> Database::readOnlyCopy() {
  return openWith(std::make_shared<ChunkedImage>(freeze().image), true);
}

void Database::migrate() { runMigrations(*this); }

}  // namespace qasirola::store
