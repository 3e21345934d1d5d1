// qasirola-audit FILE.qlpos [--anchor SEQ:HASH]
//
// Opens a vault container with the shop's recovery password and reports what is inside and
// whether its journal is intact. It never writes anything: the container is opened with a
// throwaway device key and the database only lives in memory.
//
// With --anchor (the line printed at the bottom of a Z report) it also checks that the file holds
// that journal entry with that hash, and says when entries are missing after it: a hash chain by
// itself cannot show that its newest entries were deleted.
//
// Exit status: 0 journal intact (and the anchor holds), 1 journal broken or the anchor does not
// hold, 2 the file could not be read or opened, or the arguments are wrong.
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
#include <string_view>
#include <vector>

#include "store/chunked_vfs.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/journal_anchor.h"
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
// memory. Shares the image's memory; nothing is written.
std::optional<long long> schemaVersionOf(const store::ChunkedImage& image) {
  sqlite3* db = nullptr;
  std::optional<long long> version;
  if (store::openChunkedDatabase(std::make_shared<store::ChunkedImage>(image.freeze()), &db) == SQLITE_OK) {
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

constexpr const char* kUsage = "usage: qasirola-audit FILE.qlpos [--anchor SEQ:HASH]\n";

// Prints what the anchor check found; true when the anchor holds.
bool reportAnchor(store::Database& db, const store::JournalAnchor& anchor) {
  const store::AnchorCheck check = store::checkAnchor(db, anchor);
  const std::string seq = std::to_string(anchor.seq);
  switch (check.outcome) {
    case store::AnchorOutcome::Holds:
      std::cout << "anchor: ok: entry " << seq << " matches, " << check.entriesAfter << " entries after it\n";
      return true;
    case store::AnchorOutcome::HashDiffers:
      std::cout << "anchor: hash differs at entry " << seq << ": the file has "
                << check.hashAtSeq.substr(0, anchor.hash.size()) << ", the anchor says " << anchor.hash << '\n';
      return false;
    case store::AnchorOutcome::EntryMissing:
      std::cout << "anchor: entry " << seq << " is missing from the file (its newest entry is " << check.newestSeq
                << ")\n";
      return false;
    case store::AnchorOutcome::EntriesDeleted:
      std::cout << "anchor: entries deleted: the newest entry in the file is " << check.newestSeq << ", the anchor is "
                << seq << " (" << anchor.seq - check.newestSeq << " or more entries missing)\n";
      return false;
    case store::AnchorOutcome::TailDeleted:
      std::cout << "anchor: entry " << seq << " matches, but entries were deleted after it: numbers up to "
                << check.lastIssuedSeq << " were given out, the newest entry left is " << check.newestSeq << " ("
                << check.lastIssuedSeq - check.newestSeq << " missing)\n";
      return false;
  }
  return false;
}

int audit(const char* path, const std::optional<store::JournalAnchor>& anchor) {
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
  std::unique_ptr<store::Database> db;
  try {
    db = store::Database::open(std::move(opened.image));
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
  } else {
    std::cout << "journal: broken: " << journal.reason << " at entry " << journal.brokenAt.value_or(0) << '\n';
  }
  const bool anchorHolds = !anchor || reportAnchor(*db, *anchor);
  return journal.ok && anchorHolds ? kIntact : kBroken;
}

}  // namespace

int main(int argc, char** argv) {
  const char* file = nullptr;
  std::optional<store::JournalAnchor> anchor;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--anchor" && i + 1 < argc && !anchor) {
      anchor = store::parseAnchor(argv[++i]);
      if (!anchor) {
        std::cerr << "invalid anchor '" << argv[i] << "': expected SEQ:HASH, a journal number, a colon and 16 to 64 "
                  << "hex digits (as printed on the Z report)\n";
        return kCannotOpen;
      }
    } else if (!file && !arg.starts_with("-")) {
      file = argv[i];
    } else {
      std::cerr << kUsage;
      return kCannotOpen;
    }
  }
  if (!file) {
    std::cerr << kUsage;
    return kCannotOpen;
  }
  try {
    return audit(file, anchor);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return kCannotOpen;
  }
}
