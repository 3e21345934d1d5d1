#include "access/settings_save.h"

#include <cstdint>
#include <string>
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

// Settings read as whole numbers elsewhere, with their range and the refusal of a value outside it.
struct NumberSetting {
  std::string_view key;
  std::int64_t min;
  std::int64_t max;
  std::string_view message;
};
constexpr NumberSetting NUMBER_SETTINGS[] = {
    {"cashier_max_discount_bp", 0, 10'000, "حد خصم الكاشير غير صالح."},
    {"default_tax_rate", 0, 10'000, "نسبة الضريبة غير صالحة."},
    {"sync_interval_sec", 10, 86'400, "مدة المزامنة غير صالحة."},
};

// Empty (the default applies), or a whole number in range, sent as a number or as its digits.
bool isWholeIn(const nlohmann::ordered_json& value, std::int64_t min, std::int64_t max) {
  if (value.is_null()) return true;
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max) && min <= 0;
  if (value.is_number_integer()) return value.get<std::int64_t>() >= min && value.get<std::int64_t>() <= max;
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  if (text.empty()) return true;
  if (text.size() > 18) return false;
  std::int64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return number >= min && number <= max;
}

void requireNumberSetting(std::string_view key, const nlohmann::ordered_json& value) {
  for (const auto& setting : NUMBER_SETTINGS) {
    if (setting.key == key && !isWholeIn(value, setting.min, setting.max)) {
      throw store::PosError(std::string(setting.message));
    }
  }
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
    requireNumberSetting(key, value);
  }

  ctx.db.tx([&] {
    store::setSettings(ctx.db, nlohmann::json(values));
    if (!journalled.empty()) store::appendJournal(ctx, "settings", std::nullopt, {{"keys", journalled}});
  });
}

}  // namespace qasirola::access
