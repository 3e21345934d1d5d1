#include "accounts/account_exports.h"

#include <string>

#include "access/permissions.h"
#include "catalog/money.h"

namespace qasirola::accounts {
namespace {

std::string text(const store::Value& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

std::string amount(const store::Value& centimes) { return catalog::amountInputText(store::integerOrZero(centimes)); }

}  // namespace

std::vector<store::Row> exportCustomers(const store::DomainContext& ctx) {
  access::requirePermission(ctx, "customers");
  std::vector<store::Row> out;
  for (const auto& c : ctx.db.all("SELECT name, phone, balance, credit_limit, note, created_at FROM customers "
                                  "WHERE active = 1 ORDER BY lower(name), rowid")) {
    out.push_back({{"name", text(c["name"])},
                   {"phone", text(c["phone"])},
                   {"balance", amount(c["balance"])},
                   {"creditLimit", amount(c["credit_limit"])},
                   {"note", text(c["note"])},
                   {"createdAt", text(c["created_at"])}});
  }
  return out;
}

std::vector<store::Row> exportSuppliers(const store::DomainContext& ctx) {
  access::requirePermission(ctx, "suppliers");
  std::vector<store::Row> out;
  for (const auto& s : ctx.db.all("SELECT name, phone, balance, note, created_at FROM suppliers "
                                  "WHERE active = 1 ORDER BY lower(name), rowid")) {
    out.push_back({{"name", text(s["name"])},
                   {"phone", text(s["phone"])},
                   {"balance", amount(s["balance"])},
                   {"note", text(s["note"])},
                   {"createdAt", text(s["created_at"])}});
  }
  return out;
}

}  // namespace qasirola::accounts
