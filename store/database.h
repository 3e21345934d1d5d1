#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/chunked_image.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qasirola::store {

// A value read from or bound to SQL: null, integer, real, text (or binary for blobs).
using Value = nlohmann::json;
// A result row: an object keyed by column name.
using Row = nlohmann::json;

// A column's whole number; 0 for NULL, as a sum over no rows reads.
inline std::int64_t integerOrZero(const Value& value) { return value.is_number() ? value.get<std::int64_t>() : 0; }
// A column's text; "" for NULL or any other type.
inline std::string textOrEmpty(const Value& value) { return value.is_string() ? value.get<std::string>() : std::string(); }
// Parameters: an array fills positional `?` placeholders; an object fills named ones (a key without
// a leading ':', '$' or '@' fills ':key'). A null value means "no parameters".
using Params = nlohmann::json;

// The serialised database (the bytes of an SQLite file) and the dirty counter it was taken at.
struct Snapshot {
  std::vector<std::uint8_t> image;
  std::uint64_t version = 0;
};

// The image of the database as it stood when frozen and the dirty counter it was taken at. It
// shares the database's memory and stays valid and unchanged while the database goes on, on any
// thread (see ChunkedImage).
struct FrozenSnapshot {
  FrozenImage image;
  std::uint64_t version = 0;
};

// The one in-memory SQLite database of the shop: statements, nested transactions by savepoints,
// the dirty counter that drives saving, and serialisation of the whole database.
class Database {
  class StatementUse;

 public:
  // A new in-memory database, from a serialised image when one is given, else empty; foreign keys
  // on and migrated to the latest schema.
  static std::unique_ptr<Database> create(std::span<const std::uint8_t> image = {});
  // Same, over an image already in memory (a decrypted vault), without copying it.
  static std::unique_ptr<Database> open(ChunkedImage image);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void run(std::string_view sql, const Params& params = nullptr);
  std::vector<Row> all(std::string_view sql, const Params& params = nullptr);
  std::optional<Row> get(std::string_view sql, const Params& params = nullptr);
  // The first column of the first row, or null when there is no row.
  Value value(std::string_view sql, const Params& params = nullptr);
  // Several statements without parameters (schema scripts).
  void exec(std::string_view script);

  // The columns of the current row of `each`, read by position, straight from SQLite: for reads of
  // many rows, where building a record per row would cost more than the query.
  class Columns {
   public:
    enum class Type { integer, real, text, blob, null };

    explicit Columns(sqlite3_stmt* stmt) : stmt_(stmt) {}
    bool isNull(int i) const;
    // NULL gives "" and 0.
    std::string text(int i) const;
    // The text without a copy, valid until the row moves on.
    std::string_view view(int i) const;
    std::int64_t integer(int i) const;
    // A column's type with its text (for text) or its number (for an integer), taken from SQLite
    // in one go: cheaper than asking type and value apart, for reads of many values.
    struct Read {
      Type type;
      std::string_view text;
      std::int64_t integer = 0;
    };
    Read read(int i) const;

   private:
    sqlite3_stmt* stmt_;
  };
  // Calls `fn` with each row's columns, in the order of the query.
  void each(std::string_view sql, const Params& params, const std::function<void(const Columns&)>& fn);
  // The rows of one query read one at a time, so that several queries can be read side by side
  // (each with its own SQL text). The statement is reset when the cursor goes.
  class Cursor {
   public:
    Cursor(Database& db, std::string_view sql, const Params& params = nullptr);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    // Moves to the next row; false when there is none.
    bool next();
    const Columns& columns() const { return columns_; }

   private:
    std::unique_ptr<StatementUse> use_;
    Columns columns_;
  };

  // Runs `fn` in a transaction (a savepoint when nested). An exception rolls back this level only
  // and propagates; the outermost commit marks the database dirty once.
  template <class Fn>
  auto tx(Fn&& fn) -> std::invoke_result_t<Fn&> {
    TxScope scope(*this);
    if constexpr (std::is_void_v<std::invoke_result_t<Fn&>>) {
      fn();
      scope.commit();
    } else {
      auto result = fn();
      scope.commit();
      return result;
    }
  }

  // Adds a listener called after every committed change; the returned function removes it.
  std::function<void()> onCommit(std::function<void()> listener);
  void markDirty();
  bool isDirty() const { return version_ != savedVersion_; }
  void markSaved(std::uint64_t version);
  std::uint64_t version() const { return version_; }
  std::uint64_t savedVersion() const { return savedVersion_; }
  int depth() const { return depth_; }

  // A copy of the whole image in one vector (small databases and tests).
  Snapshot snapshot();
  // The image as it stands, without copying it: cheap whatever the size of the shop.
  FrozenSnapshot freeze();
  // A second database over the image as it stands, for reading it on another thread while this one
  // goes on (the two share memory until either writes). One thread at a time may use it.
  std::unique_ptr<Database> readOnlyCopy();

  void migrate();
  void close();
  sqlite3* raw() const { return db_; }

 private:
  class TxScope {
   public:
    explicit TxScope(Database& db);
    ~TxScope();
    void commit();
    TxScope(const TxScope&) = delete;
    TxScope& operator=(const TxScope&) = delete;

   private:
    Database& db_;
    bool done_ = false;
  };

  Database() = default;
  static std::unique_ptr<Database> openWith(std::shared_ptr<ChunkedImage> image, bool readOnly);
  sqlite3_stmt* prepare(std::string_view sql);
  void bind(sqlite3_stmt* stmt, const Params& params);
  void execSimple(const char* sql);
  void beginTx();
  void commitTx();
  void rollbackTx() noexcept;
  void resetStatements() noexcept;

  sqlite3* db_ = nullptr;
  std::shared_ptr<ChunkedImage> image_;
  int depth_ = 0;
  std::uint64_t version_ = 0;
  std::uint64_t savedVersion_ = 0;
  struct Listeners {
    std::uint64_t nextId = 1;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> list;
  };
  // Shared so that a remover outliving the database does nothing instead of touching freed memory.
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// Thrown for an error reported by SQLite (constraint, syntax …); not a domain refusal.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace qasirola::store
