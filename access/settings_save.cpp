#include "access/settings_save.h"

#include <string_view>

#include "access/permissions.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/settings.h"

namespace qasirola::access {

namespace {

bool isCounterKey(std::string_view key) { return key == "held_carts" || key == "sound_enabled"; }

// Longest stored text of a setting, in bytes: the logo is a data URL of a picture shrunk to about
// 60 KB (80 KB as base64), the held carts a list of whole carts; every other value is a short text.
constexpr std::size_t KEY_MAX_BYTES = 64;
constexpr std::size_t VALUE_MAX_BYTES = 4 * 1024;
constexpr std::size_t LOGO_MAX_BYTES = 128 * 1024;
constexpr std::size_t HELD_CARTS_MAX_BYTES = 512 * 1024;

std::size_t maxBytesOf(std::string_view key) {
  if (key == "store_logo") return LOGO_MAX_BYTES;
  if (key == "held_carts") return HELD_CARTS_MAX_BYTES;
  return VALUE_MAX_BYTES;
}

// The text the value is stored as (strings as they are, numbers and records as JSON).
std::size_t storedBytes(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().size();
  if (value.is_null() || value.is_boolean()) return 1;
  return value.dump().size();
}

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
  for (const auto& [key, value] : values.items()) {
    if (key.size() > KEY_MAX_BYTES || storedBytes(value) > maxBytesOf(key)) {
      throw store::PosError("قيمة الإعداد طويلة جداً.");
    }
  }

  ctx.db.tx([&] {
    store::setSettings(ctx.db, nlohmann::json(values));
    if (!journalled.empty()) store::appendJournal(ctx, "settings", std::nullopt, {{"keys", journalled}});
  });
}

}  // namespace qasirola::access
