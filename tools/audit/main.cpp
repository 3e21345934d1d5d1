// qasirola-audit FILE.qlpos
//
// Opens a vault container with the shop's recovery password and reports what is inside and
// whether its journal is intact. It never writes anything: the container is opened with a
// throwaway device key and the database only lives in memory.
//
// Exit status: 0 journal intact, 1 journal broken, 2 the file could not be read or opened.
#include <sqlite3.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/journal.h"
#include "store/settings.h"
#include "store/vault.h"
#include "tools/audit/password_prompt.h"

namespace {

using namespace qasirola;

constexpr int kIntact = 0;
constexpr int kBroken = 1;
constexpr int kCannotOpen = 2;

std::optional<std::vector<std::uint8_t>> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The schema version the file was written with, read before opening the database migrates it in
// memory. Uses the image in place, read-only.
std::optional<long long> schemaVersionOf(const store::SqliteImage& image) {
  sqlite3* db = nullptr;
  std::optional<long long> version;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_deserialize(db, "main", const_cast<std::uint8_t*>(image.data()), static_cast<sqlite3_int64>(image.size()),
                          static_cast<sqlite3_int64>(image.size()), SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT MAX(version) FROM schema_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) {
      version = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return version;
}

std::string textField(const store::VaultHeader& header, const char* name) {
  const auto it = header.find(name);
  return it != header.end() && it->is_string() ? it->get<std::string>() : "-";
}

long long count(store::Database& db, const char* table) {
  return db.value(std::string("SELECT count(*) FROM ") + table).get<long long>();
}

int audit(const char* path) {
  const auto bytes = readFile(path);
  if (!bytes) {
    std::cerr << "cannot read " << path << ": " << std::strerror(errno) << '\n';
    return kCannotOpen;
  }

  // A file that is no vault at all is refused before anyone types a password.
  try {
    store::readVaultContainer(*bytes);
  } catch (const store::VaultError& e) {
    std::cerr << e.what() << '\n';
    return kCannotOpen;
  }

  store::OpenedVault opened;
  {
    std::string password = tools::readRecoveryPassword();
    try {
      opened = store::Vault::openWithPassword(*bytes, password, store::DeviceKey::generate());
    } catch (const store::VaultError& e) {
      OPENSSL_cleanse(password.data(), password.size());
      std::cerr << e.what() << '\n';
      return kCannotOpen;
    }
    OPENSSL_cleanse(password.data(), password.size());
  }

  const store::VaultHeader header = opened.vault->header();
  const auto fileSchemaVersion = schemaVersionOf(opened.image);
  const store::SqliteBuffer buffer = opened.image.release();
  std::unique_ptr<store::Database> db;
  try {
    db = store::Database::adopt(buffer.data, buffer.size, buffer.capacity);
  } catch (const std::exception& e) {
    std::cerr << "the database inside the file cannot be opened: " << e.what() << '\n';
    return kCannotOpen;
  }

  const store::JournalVerification journal = store::verifyJournal(*db);
  std::cout << "shop: " << store::getSetting(*db, "store_name") << '\n'
            << "createdAt: " << textField(header, "createdAt") << '\n'
            << "savedAt: " << textField(header, "savedAt") << '\n'
            << "schema version: " << (fileSchemaVersion ? std::to_string(*fileSchemaVersion) : "-") << '\n'
            << "sales: " << count(*db, "sales") << '\n'
            << "returns: " << count(*db, "returns") << '\n'
            << "journal entries: " << journal.entries << '\n';
  if (journal.ok) {
    std::cout << "journal: ok\n";
    return kIntact;
  }
  std::cout << "journal: broken: " << journal.reason << " at entry " << journal.brokenAt.value_or(0) << '\n';
  return kBroken;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qasirola-audit FILE.qlpos\n";
    return kCannotOpen;
  }
  try {
    return audit(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return kCannotOpen;
  }
}
