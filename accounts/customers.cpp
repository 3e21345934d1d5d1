#include "accounts/customers.h"

#include <algorithm>

#include "access/permissions.h"
#include "accounts/list_order.h"
#include "accounts/phone.h"
#include "accounts/values.h"
#include "store/clock.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::accounts {

namespace {

constexpr int MAX_LISTED_CUSTOMERS = 500;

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
  return ctx.db.all(sql, {{"search", store::trimText(query.search)}, {"debtors", query.debtorsOnly}});
}

std::string saveCustomer(const store::DomainContext& ctx, const CustomerInput& input) {
  access::requirePermission(ctx, "customers");
  const std::string name(store::trimText(input.name));
  if (name.empty()) throw store::PosError("اسم الزبون مطلوب.");

  const std::string id = input.id && !input.id->empty() ? *input.id : store::newId();
  ctx.db.tx([&] {
    ctx.db.run(R"(
INSERT INTO customers (id, name, phone, balance, credit_limit, note, created_at, active)
VALUES (:id, :name, :phone, 0, :limit, :note, :now, 1)
ON CONFLICT(id) DO UPDATE SET
  name = excluded.name, phone = excluded.phone, credit_limit = excluded.credit_limit, note = excluded.note
)",
               {{"id", id},
                {"name", name},
                {"phone", textOrNull(normalizePhone(input.phone))},
                {"limit", std::max<std::int64_t>(input.creditLimit, 0)},
                {"note", textOrNull(input.note)},
                {"now", store::ctxNow(ctx)}});
  });
  return id;
}

std::optional<store::Row> getCustomer(const store::DomainContext& ctx, std::string_view id) {
  return ctx.db.get("SELECT * FROM customers WHERE id = ?", store::Params::array({id}));
}

}  // namespace qasirola::accounts
