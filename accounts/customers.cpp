/*
 * Keeps the customer list: searching it, creating or editing an entry, and reading one back. Names
 * are trimmed and phones normalised before they are stored, and the list is ordered by a text from
 * partyListOrder. Editing never touches the balance, which starts at 0 and is changed by ledger
 * operations such as recordCustomerPayment.
 */
#include "accounts/customers.h"

#include <algorithm>

#include "access/permissions.h"
#include "accounts/list_order.h"
#include "accounts/phone.h"
#include "accounts/values.h"
#include "catalog/amounts.h"
#include "catalog/text_limits.h"
#include "catalog/decimal.h"
#include "store/clock.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::accounts {

namespace {

constexpr int MAX_LISTED_CUSTOMERS = 500;
constexpr std::size_t MAX_WALK_IN_NAME = 60;

}  // namespace

std::vector<store::Row> listCustomers(const store::DomainContext& ctx, const CustomerQuery& query) {
  // instr over lower() matches the text as typed, with no LIKE wildcards, and folds Latin case only.
  const std::string sql = R"(
SELECT * FROM customers
WHERE active = 1
  AND (:search = '' OR instr(lower(name), lower(:search)) > 0 OR instr(lower(COALESCE(phone, '')), lower(:search)) > 0)
  AND (:debtors = 0 OR balance > 0)
ORDER BY )" + std::string(partyListOrder(query.sort)) +
                          " LIMIT " + std::to_string(MAX_LISTED_CUSTOMERS);
  // Search text and flag are bound as parameters; only the fixed order text and the limit are
  // joined into the SQL. A search of blanks trims to empty and so filters nothing.
  return ctx.db.all(sql, {{"search", store::trimText(query.search)}, {"debtors", query.debtorsOnly}});
}

std::string saveCustomer(const store::DomainContext& ctx, const CustomerInput& input) {
  access::requirePermission(ctx, "customers");
  const std::string name(store::trimText(input.name));
  if (name.empty()) throw store::PosError("اسم الزبون مطلوب.");
  catalog::requireLength(name, catalog::NAME_MAX_CHARS, catalog::NAME_TOO_LONG);
  // Measured on the phone as typed, before normalizePhone drops its separators.
  catalog::requireLength(input.phone, catalog::CODE_MAX_CHARS, catalog::CODE_TOO_LONG);
  if (input.note) catalog::requireLength(*input.note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);
  // A negative limit means none; beyond the money range it is a mistake, not a wish.
  const auto limit = std::max<std::int64_t>(
      catalog::requireWhole(input.creditLimit, INT64_MIN + 1, catalog::MONEY_MAX, "سقف الكريدي غير صالح."), 0);

  // An empty id counts as absent and gets a new one. A given id that matches no row creates a
  // customer with that id.
  const std::string id = input.id && !input.id->empty() ? *input.id : store::newId();
  ctx.db.tx([&] {
    // One statement serves both cases. On a conflict only the four listed columns change, so
    // balance, created_at and active keep their stored values, and an inactive customer stays
    // inactive after an edit. The 0, the time and the 1 apply to new rows only.
    ctx.db.run(R"(
INSERT INTO customers (id, name, phone, balance, credit_limit, note, created_at, active)
VALUES (:id, :name, :phone, 0, :limit, :note, :now, 1)
ON CONFLICT(id) DO UPDATE SET
  name = excluded.name, phone = excluded.phone, credit_limit = excluded.credit_limit, note = excluded.note
)",
               {{"id", id},
                {"name", name},
                {"phone", textOrNull(normalizePhone(input.phone))},
                {"limit", limit},
                {"note", textOrNull(input.note)},
                {"now", store::ctxNow(ctx)}});
  });
  return id;
}

std::string walkInName(std::string_view name) {
  // Trimming comes first, so leading blanks do not use up the 60 characters.
  return std::string(catalog::cutText(store::trimText(name), MAX_WALK_IN_NAME));
}

std::optional<store::Row> getCustomer(const store::DomainContext& ctx, std::string_view id) {
  // Has no filter on active, so it also finds customers that listCustomers leaves out.
  return ctx.db.get("SELECT * FROM customers WHERE id = ?", store::Params::array({id}));
}

}  // namespace qasirola::accounts
