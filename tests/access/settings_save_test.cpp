/*
 * Runs a table of settings batches through saveSettings and checks who may save them and what
 * reaches the journal. Where the cashier has no right to a batch, his refusal and the still empty
 * settings table are checked first; the owner then saves the same batch. The journal entry is
 * compared through the digest of its key list, so the order of the keys counts too.
 */
#include <gtest/gtest.h>

#include "access/settings_save.h"
#include "shop_fixture.h"
#include "store/settings.h"

namespace qasirola::access {
namespace {

using testing::refusal;
using testing::ShopTest;

using SaveSettingsTest = ShopTest;

TEST_F(SaveSettingsTest, CounterKeysNeedNoPermissionAndOnlyJournalledKeysAreJournalled) {
  struct Case {
    const char* name;
    // ordered_json keeps the order in which the keys were written. Plain json sorts them, which
    // would put store_name before store_phone and spoil the last case.
    nlohmann::ordered_json values;
    bool cashierMay;
    nlohmann::json journalledKeys;  // null: no entry
  };
  const Case cases[] = {
      {"sound switch", {{"sound_enabled", "0"}}, true, nullptr},
      {"parked carts and sound", {{"held_carts", "[]"}, {"sound_enabled", "1"}}, true, nullptr},
      {"logo alone", {{"store_logo", "data:image/png;base64,AAAA"}}, false, nullptr},
      {"name", {{"store_name", "دكان"}}, false, {"store_name"}},
      {"in the order given",
       {{"store_phone", "0600"}, {"store_logo", ""}, {"sound_enabled", "1"}, {"store_name", "دكان"}},
       false,
       {"store_phone", "store_name"}},
  };
  for (const auto& c : cases) {
    // Replaces db with a new copy of the shop image, so neither settings nor journal rows of the
    // previous case are seen by this one.
    SetUp();
    if (!c.cashierMay) {
      EXPECT_EQ(refusal([&] { saveSettings(ctxFor(cashier()), c.values); }).code(), "forbidden") << c.name;
      EXPECT_TRUE(db->all("SELECT key FROM settings").empty()) << c.name;
    }
    saveSettings(ctxFor(c.cashierMay ? cashier() : owner()), c.values);
    for (const auto& [key, value] : c.values.items()) {
      EXPECT_EQ(store::getSetting(*db, key), value) << c.name;
    }
    const auto rows = journal();
    if (c.journalledKeys.is_null()) {
      EXPECT_TRUE(rows.empty()) << c.name;
    } else {
      ASSERT_EQ(rows.size(), 1u) << c.name;
      EXPECT_EQ(rows[0]["type"], "settings");
      EXPECT_TRUE(rows[0]["ref_id"].is_null());
      EXPECT_EQ(rows[0]["digest"], digestOf({{"keys", c.journalledKeys}})) << c.name;
    }
  }
}

}  // namespace
}  // namespace qasirola::access
