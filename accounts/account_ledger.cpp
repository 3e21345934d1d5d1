/*
 * Reads and writes customer and supplier ledgers with the same functions, the LedgerTables
 * argument choosing the tables. A write inserts the row and then shifts the stored balance; a read
 * returns ledger rows only.
 */
#include "accounts/account_ledger.h"

#include "accounts/values.h"
#include "store/clock.h"

namespace qasirola::accounts {

// The table names come only from the constants in the header, never from a caller's text.

std::vector<store::Row> ledgerRows(const store::DomainContext& ctx, const LedgerTables& tables,
                                   std::string_view accountId) {
  // SQL cannot bind table or column names, so these are joined into the text while the account id
  // is bound.
  const auto sql = "SELECT id, kind, amount, method, ref_id, note, created_at FROM " + std::string(tables.ledger) +
                   " WHERE " + std::string(tables.accountColumn) + " = ? ORDER BY created_at DESC, rowid DESC LIMIT 500";
  return ctx.db.all(sql, store::Params::array({accountId}));
}

std::string writeLedgerRow(const store::DomainContext& ctx, const LedgerTables& tables, const LedgerEntry& entry) {
  const auto id = store::newId();
  ctx.db.run("INSERT INTO " + std::string(tables.ledger) + " (id, " + std::string(tables.accountColumn) +
                 ", kind, amount, method, ref_id, note, user_id, session_id, created_at)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             store::Params::array({id, entry.accountId, entry.kind, entry.amount, textOrNull(entry.method),
                                   textOrNull(entry.refId), textOrNull(entry.note), ctx.actor.id,
                                   textOrNull(entry.sessionId), store::ctxNow(ctx)}));
  // The sum is done in SQL on the current balance, so no older value is written back: -5000 takes
  // 12000 to 7000.
  ctx.db.run("UPDATE " + std::string(tables.accounts) + " SET balance = balance + ? WHERE id = ?",
             store::Params::array({entry.amount, entry.accountId}));
  return id;
}

bool isDirectPaymentMethod(std::string_view method) {
  return method == "cash" || method == "card" || method == "transfer";
}

}  // namespace qasirola::accounts
