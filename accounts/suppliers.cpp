/*
 * Searches the active suppliers and saves their details. listSuppliers leaves filtering, ordering
 * and limiting to one SQL query, and saveSupplier creates or edits through a single upsert keyed
 * by id. Search text and names are both trimmed first, so outer spaces count in neither.
 */
#include "accounts/suppliers.h"

#include "access/permissions.h"
#include "accounts/list_order.h"
#include "accounts/phone.h"
#include "accounts/values.h"
#include "catalog/text_limits.h"
#include "store/clock.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::accounts {

std::vector<store::Row> listSuppliers(const store::DomainContext& ctx, const SupplierQuery& query) {
  // instr over lower() matches the text as typed, with no LIKE wildcards, and folds Latin case only.
  const std::string sql = R"(
SELECT id, name, phone, balance, note, created_at FROM suppliers
WHERE active = 1
  AND (:search = '' OR instr(lower(name), lower(:search)) > 0 OR instr(lower(COALESCE(phone, '')), lower(:search)) > 0)
ORDER BY )" + std::string(partyListOrder(query.sort)) +
                          " LIMIT 500";
  // A search of only spaces trims to empty and lists the active suppliers unfiltered, up to the
  // limit.
  return ctx.db.all(sql, {{"search", store::trimText(query.search)}});
}

std::string saveSupplier(const store::DomainContext& ctx, const SupplierInput& input) {
  access::requirePermission(ctx, "suppliers");
  const std::string name(store::trimText(input.name));
  if (name.empty()) throw store::PosError("اسم المورد مطلوب.");
  catalog::requireLength(name, catalog::NAME_MAX_CHARS, catalog::NAME_TOO_LONG);
  catalog::requireLength(input.phone, catalog::CODE_MAX_CHARS, catalog::CODE_TOO_LONG);
  if (input.note) catalog::requireLength(*input.note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);

  // An id given by the caller is not looked up first: if no row has it, a new supplier is created
  // under that id.
  const std::string id = input.id && !input.id->empty() ? *input.id : store::newId();
  ctx.db.tx([&] {
    // The zero balance, :now and active = 1 apply to a new row only. The conflict branch leaves
    // them out, so editing a supplier keeps his debt and does not reactivate him.
    ctx.db.run(R"(
INSERT INTO suppliers (id, name, phone, balance, note, created_at, active)
VALUES (:id, :name, :phone, 0, :note, :now, 1)
ON CONFLICT(id) DO UPDATE SET name = excluded.name, phone = excluded.phone, note = excluded.note
)",
               {{"id", id},
                {"name", name},
                {"phone", textOrNull(normalizePhone(input.phone))},
                {"note", textOrNull(input.note)},
                {"now", store::ctxNow(ctx)}});
  });
  return id;
}

}  // namespace qasirola::accounts
