/*
 * Opens, closes and lists cash sessions. A session counts as open while its closed_at is null, and
 * openSessionId is the lookup the rest builds on: openSession refuses when it finds an id,
 * closeSession needs one. Both check, write and journal inside one transaction. Closing freezes
 * the computed summary as JSON in the row's report column, which listSessions later parses back.
 */
#include "accounts/sessions.h"

#include <algorithm>

#include "access/permissions.h"
#include "accounts/values.h"
#include "catalog/amounts.h"
#include "catalog/text_limits.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/settings.h"

namespace qasirola::accounts {

namespace {

constexpr std::int64_t DEFAULT_SESSION_LIST = 60;
constexpr std::int64_t MAX_SESSION_LIST = 500;

constexpr const char* SESSION_WITH_OPENER = R"(
SELECT s.*, u.name AS user_name
FROM sessions s LEFT JOIN users u ON u.id = s.user_id
)";

}  // namespace

std::optional<std::string> openSessionId(store::Database& db) {
  const auto id =
      db.value("SELECT id FROM sessions WHERE closed_at IS NULL ORDER BY opened_at DESC, rowid DESC LIMIT 1");
  if (id.is_null()) return std::nullopt;
  return id.get<std::string>();
}

std::optional<store::Row> currentSession(const store::DomainContext& ctx) {
  const auto id = openSessionId(ctx.db);
  if (!id) return std::nullopt;
  return ctx.db.get(std::string(SESSION_WITH_OPENER) + "WHERE s.id = ?", store::Params::array({*id}));
}

store::Row openSession(const store::DomainContext& ctx, const nlohmann::json& openingCash) {
  access::requirePermission(ctx, "sell");
  const auto cash = catalog::requireWhole(openingCash, 0, catalog::MONEY_MAX, "مبلغ الافتتاح غير صالح.");

  return ctx.db.tx([&] {
    // Checked before nextCounter, so a refused opening takes no session number.
    if (openSessionId(ctx.db)) throw store::PosError("يوجد صندوق مفتوح بالفعل.");
    const auto number = store::nextCounter(ctx.db, "session");
    const auto id = store::newId();
    ctx.db.run("INSERT INTO sessions (id, number, user_id, opened_at, opening_cash) VALUES (?, ?, ?, ?, ?)",
               store::Params::array({id, number, ctx.actor.id, store::ctxNow(ctx), cash}));
    store::appendJournal(ctx, "session_open", id, {{"number", number}, {"openingCash", cash}});
    return *currentSession(ctx);
  });
}

SessionSummary closeSession(const store::DomainContext& ctx, const nlohmann::json& countedCash,
                            const std::optional<std::string>& note) {
  access::requirePermission(ctx, "sell");
  const auto counted = catalog::requireWhole(countedCash, 0, catalog::MONEY_MAX, "المبلغ المعدود غير صالح.");
  if (note) catalog::requireLength(*note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);

  return ctx.db.tx([&] {
    const auto open = currentSession(ctx);
    if (!open) throw store::PosError("لا يوجد صندوق مفتوح.");
    // Only the role cashier is held to his own session; another role with `sell` can close one
    // opened by someone else.
    if (ctx.actor.role == "cashier" && (*open)["user_id"] != ctx.actor.id) {
      throw store::PosError("يغلق الصندوق من فتحه أو المسؤول.");
    }

    // The summary is computed while the row is still open, so the three closing fields are filled
    // in here before toJson runs. The stored report and the journal entry then carry the same
    // record.
    auto report = sessionSummary(ctx, (*open)["id"].get<std::string>());
    report.closedAt = store::ctxNow(ctx);
    report.countedCash = counted;
    // Negative when cash is missing: 48000 counted against 50000 expected gives -2000, while a
    // surplus is positive.
    report.difference = counted - report.expectedCash;
    const auto record = toJson(report);

    ctx.db.run(R"(UPDATE sessions SET closed_at = ?, closed_by = ?, expected_cash = ?, counted_cash = ?,
                  difference = ?, note = ?, report = ? WHERE id = ?)",
               store::Params::array({*report.closedAt, ctx.actor.id, report.expectedCash, counted, *report.difference,
                                     textOrNull(note), record.dump(), report.sessionId}));
    store::appendJournal(ctx, "session_close", report.sessionId, record);
    return report;
  });
}

std::vector<store::Row> listSessions(const store::DomainContext& ctx, std::optional<std::int64_t> limit) {
  // A limit of 0 or below becomes 1 and 900 becomes 500; only an absent limit gives the default.
  const auto count = std::clamp<std::int64_t>(limit.value_or(DEFAULT_SESSION_LIST), 1, MAX_SESSION_LIST);
  auto rows = ctx.db.all(std::string(SESSION_WITH_OPENER) + "ORDER BY s.opened_at DESC, s.rowid DESC LIMIT ?",
                         store::Params::array({count}));
  for (auto& row : rows) {
    if (!row["report"].is_string()) continue;
    // With exceptions turned off, parse returns a discarded value for broken text. That row then
    // keeps its raw string, so one unreadable report does not fail the whole list.
    auto report = nlohmann::json::parse(row["report"].get<std::string>(), nullptr, false);
    if (!report.is_discarded()) row["report"] = std::move(report);
  }
  return rows;
}

}  // namespace qasirola::accounts
