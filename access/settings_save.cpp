#include "access/settings_save.h"

#include <string_view>

#include "access/permissions.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/settings.h"

namespace qasirola::access {

namespace {

bool isCounterKey(std::string_view key) { return key == "held_carts" || key == "sound_enabled"; }

}  // namespace

void saveSettings(const store::DomainContext& ctx, const nlohmann::ordered_json& values) {
  bool onlyCounterKeys = true;
  nlohmann::json journalled = nlohmann::json::array();
  for (const auto& [key, value] : values.items()) {
    if (!isCounterKey(key)) {
      onlyCounterKeys = false;
      if (key != "store_logo") journalled.push_back(key);
    }
  }
  if (!onlyCounterKeys) requirePermission(ctx, "settings");

  ctx.db.tx([&] {
    store::setSettings(ctx.db, nlohmann::json(values));
    if (!journalled.empty()) store::appendJournal(ctx, "settings", std::nullopt, {{"keys", journalled}});
  });
}

}  // namespace qasirola::access
