/*
 * Reads the active customers and suppliers from the database and turns each record into a row of
 * named texts. Both exports take the same path: check the permission, query in name order, then
 * copy the columns under their output keys. Amounts go through one helper, so the two lists write
 * them alike.
 */
#include "accounts/account_exports.h"

#include <string>

#include "access/permissions.h"
#include "catalog/money.h"

namespace qasirola::accounts {
namespace {


std::string amount(const store::Value& centimes) { return catalog::amountInputText(store::integerOrZero(centimes)); }

}  // namespace

std::vector<store::Row> exportCustomers(const store::DomainContext& ctx) {
  // Comes before the query, so that a refusal leaves no customer data read.
  access::requirePermission(ctx, "customers");
  std::vector<store::Row> out;
  // rowid settles the order of equal names, so repeated exports list them the same way.
  for (const auto& c : ctx.db.all("SELECT name, phone, balance, credit_limit, note, created_at FROM customers "
                                  "WHERE active = 1 ORDER BY lower(name), rowid")) {
    out.push_back({{"name", store::textOrEmpty(c["name"])},
                   {"phone", store::textOrEmpty(c["phone"])},
                   {"balance", amount(c["balance"])},
                   {"creditLimit", amount(c["credit_limit"])},
                   {"note", store::textOrEmpty(c["note"])},
                   {"createdAt", store::textOrEmpty(c["created_at"])}});
  }
  return out;
}

std::vector<store::Row> exportSuppliers(const store::DomainContext& ctx) {
  access::requirePermission(ctx, "suppliers");
  std::vector<store::Row> out;
  for (const auto& s : ctx.db.all("SELECT name, phone, balance, note, created_at FROM suppliers "
                                  "WHERE active = 1 ORDER BY lower(name), rowid")) {
    out.push_back({{"name", store::textOrEmpty(s["name"])},
                   {"phone", store::textOrEmpty(s["phone"])},
                   {"balance", amount(s["balance"])},
                   {"note", store::textOrEmpty(s["note"])},
                   {"createdAt", store::textOrEmpty(s["created_at"])}});
  }
  return out;
}

}  // namespace qasirola::accounts
