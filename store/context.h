#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qasirola::store {

class Database;

struct Actor {
  std::string id;
  std::string name;
  std::string role;  // "owner", "manager" or "cashier"
};

// What every domain operation receives: the database, who acts, who approved (by PIN) and an
// optional clock override.
struct DomainContext {
  Database& db;
  Actor actor;
  std::optional<Actor> approver;
  std::function<std::string()> now;
};

}  // namespace qasirola::store
