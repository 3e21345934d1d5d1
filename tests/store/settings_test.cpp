/*
 * Pins down what callers get back from stored settings, named counters, generated ids and the
 * clock functions. Tests that need storage create their own database, so counters start at 1 and
 * defaults are untouched in each. Settings go in through setSettings and come back either through
 * the getters, which fill in defaults, or by plain SQL, which does not. The local-date cases
 * depend on the time zone the test program sets before it runs them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>

#include "store/clock.h"
#include "store/context.h"
#include "store/database.h"
#include "store/settings.h"

namespace qasirola::store {
namespace {

using nlohmann::json;

TEST(Settings, GetSettingFallsBackToTheDefaultButKeepsAStoredEmptyText) {
  auto db = Database::create();
  EXPECT_EQ(getSetting(*db, "store_name"), "متجري");
  EXPECT_EQ(getSetting(*db, "doc_terms"), "Paiement à réception de la facture.");
  EXPECT_EQ(getSetting(*db, "held_carts"), "");  // no default

  setSettings(*db, {{"store_name", ""}});
  EXPECT_EQ(getSetting(*db, "store_name"), "");

  // An empty text is a stored value, but a NULL value counts as none, so the default comes back.
  db->run("UPDATE settings SET value = NULL WHERE key = 'store_name'");
  EXPECT_EQ(getSetting(*db, "store_name"), "متجري");
}

TEST(Settings, SetSettingsWritesTextsOneAndZeroForFlagsAndNumbersAsText) {
  auto db = Database::create();
  setSettings(*db, {{"cashier_can_refund", true},
                    {"allow_negative_stock", false},
                    {"invoice_due_days", 30},
                    {"store_name", "متجر النور"},
                    {"sound_enabled", "0"}});
  // Reads the row itself, because getSetting could hide a missing write behind a default.
  const auto stored = [&](const char* key) {
    return db->value("SELECT value FROM settings WHERE key = ?", json::array({key}));
  };
  EXPECT_EQ(stored("cashier_can_refund"), "1");
  EXPECT_EQ(stored("allow_negative_stock"), "0");
  EXPECT_EQ(stored("invoice_due_days"), "30");
  EXPECT_EQ(stored("store_name"), "متجر النور");

  setSettings(*db, {{"invoice_due_days", 45}});
  EXPECT_EQ(stored("invoice_due_days"), "45");

  // Of the five stored keys only sound_enabled lacks a default; the other four replace one, so the
  // result is just one entry larger than the defaults.
  const json all = getAllSettings(*db);
  EXPECT_EQ(all["invoice_due_days"], "45");
  EXPECT_EQ(all["receipt_width"], "58");   // default
  EXPECT_EQ(all["sound_enabled"], "0");    // a key without default
  EXPECT_EQ(all.size(), std::size(DEFAULT_SETTINGS) + 1);
}

TEST(Settings, SetSettingsIsOneTransaction) {
  auto db = Database::create();
  const auto version = db->version();
  setSettings(*db, {{"store_name", "أ"}, {"store_city", "فاس"}, {"store_phone", "0522"}});
  EXPECT_EQ(db->version(), version + 1);
}

TEST(Counters, CountFromOneAndGiveTheNumberBackOnRollback) {
  auto db = Database::create();
  EXPECT_EQ(nextCounter(*db, "sale"), 1);
  EXPECT_EQ(nextCounter(*db, "sale"), 2);
  // Names count separately: two sale numbers leave this one at 1.
  EXPECT_EQ(nextCounter(*db, "doc_invoice_2026"), 1);

  // The callback takes 3, then its exception leaves tx and undoes the increment, so the next call
  // hands out 3 again and a failed sale leaves no gap.
  EXPECT_THROW(db->tx([&] {
    EXPECT_EQ(nextCounter(*db, "sale"), 3);
    throw std::runtime_error("the sale failed");
  }),
               std::runtime_error);
  EXPECT_EQ(nextCounter(*db, "sale"), 3);
}

TEST(Ids, NewIdIsAVersion4UuidInLowerCaseHex) {
  const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = newId();
    ASSERT_TRUE(std::regex_match(id, shape)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 2000u);
}

TEST(Clock, NowIsUtcWithMillisecondsAndReadsBack) {
  const std::regex shape(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  const auto before = std::chrono::system_clock::now();
  const std::string now = nowIso();
  const auto after = std::chrono::system_clock::now();
  ASSERT_TRUE(std::regex_match(now, shape)) << now;
  const auto parsed = parseIso(now);
  ASSERT_TRUE(parsed);
  // The text holds whole milliseconds and may lie just before the finer `before`, so the lower
  // bound is rounded down too.
  EXPECT_GE(*parsed, std::chrono::floor<std::chrono::milliseconds>(before));
  EXPECT_LE(*parsed, after);

  using std::chrono::milliseconds;
  const std::chrono::system_clock::time_point instant(milliseconds(1769850307123));
  EXPECT_EQ(toIso(instant), "2026-01-31T09:05:07.123Z");
  // Times before 1970 must round towards the past: -1 ms is second -1 plus 999 ms.
  EXPECT_EQ(toIso(std::chrono::system_clock::time_point(milliseconds(-1))), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(parseIso("2026-01-31T10:05:07.123+01:00"), instant);
  EXPECT_FALSE(parseIso("31/01/2026"));
  // Without a zone the text names no single instant, so it is refused.
  EXPECT_FALSE(parseIso("2026-01-31T09:05:07"));
  // Beyond what the clock holds, as a peer may send it.
  EXPECT_FALSE(parseIso("9999-12-31T23:59:59.999Z"));
  EXPECT_FALSE(parseIso("-999-01-01T00:00:00Z"));
  EXPECT_TRUE(parseIso("2200-01-01T00:00:00Z"));
}

TEST(Clock, LocalDateIsTheCalendarDayInTheLocalZone) {
  // The tests run in Africa/Casablanca: UTC+1, except UTC+0 during Ramadan.
  EXPECT_EQ(localDate("2026-01-31T22:59:59.999Z"), "2026-01-31");
  // 23:00 UTC is already midnight at UTC+1.
  EXPECT_EQ(localDate("2026-01-31T23:00:00.000Z"), "2026-02-01");
  EXPECT_EQ(localDate("2026-03-05T23:30:00.000Z"), "2026-03-05");  // Ramadan
  // This is 19:00 UTC on 30 June, 20:00 local time.
  EXPECT_EQ(localDate("2026-07-01T00:00:00.000+05:00"), "2026-06-30");
  EXPECT_EQ(localDate(std::string_view(nowIso())), localDate());
}

TEST(Clock, CtxNowPrefersTheContextsClock) {
  auto db = Database::create();
  DomainContext ctx{*db, Actor{"u1", "x", "owner"}, std::nullopt, [] { return std::string("2026-01-31T09:05:07.123Z"); }};
  EXPECT_EQ(ctxNow(ctx), "2026-01-31T09:05:07.123Z");
  ctx.now = nullptr;
  EXPECT_TRUE(parseIso(ctxNow(ctx)));
}

}  // namespace
}  // namespace qasirola::store
