#pragma once

#include <span>
#include <string_view>

namespace qasirola::store {

class Database;

struct Migration {
  int version;
  std::string_view script;
};

// The schema as an ordered list of migrations, oldest first.
std::span<const Migration> migrations();
inline constexpr int kLatestSchemaVersion = 5;

// Brings the database to the latest version, one transaction per migration.
void runMigrations(Database& db);

}  // namespace qasirola::store
