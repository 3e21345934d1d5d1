/*
 * Reads and writes shop settings as text in the settings table and draws numbers from the counters
 * table. Defaults are merged in at read time and none are stored here, so a changed default
 * reaches every shop that has no text stored for that key.
 */
#include "store/settings.h"

#include "store/database.h"

namespace qasirola::store {

namespace {

std::string_view defaultOf(std::string_view key) {
  for (const auto& d : DEFAULT_SETTINGS) {
    if (d.key == key) return d.value;
  }
  return {};
}

// Text passes through as it is because dump() would wrap it in JSON quotes; a number such as 58
// becomes "58".
std::string settingText(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

}  // namespace

std::string getSetting(Database& db, std::string_view key) {
  // A result that is not text, null included, falls through to the default.
  const Value v = db.value("SELECT value FROM settings WHERE key = ?", Value::array({key}));
  if (v.is_string()) return v.get<std::string>();
  return std::string(defaultOf(key));
}

nlohmann::json getAllSettings(Database& db) {
  nlohmann::json all = nlohmann::json::object();
  for (const auto& d : DEFAULT_SETTINGS) {
    all[std::string(d.key)] = std::string(d.value);
  }
  for (const auto& row : db.all("SELECT key, value FROM settings")) {
    const auto& key = row["key"].get_ref<const std::string&>();
    const auto& value = row["value"];
    if (value.is_string()) {
      all[key] = value;
    } else if (!all.contains(key)) {
      // A row without text leaves an existing default in place; a key with no default still shows
      // up, as empty text.
      all[key] = "";
    }
  }
  return all;
}

void setSettings(Database& db, const nlohmann::json& values) {
  db.tx([&] {
    for (const auto& [key, value] : values.items()) {
      db.run(
          "INSERT INTO settings (key, value) VALUES (?, ?) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
          Value::array({key, value.is_null() ? Value(nullptr) : Value(settingText(value))}));
    }
  });
}

std::int64_t nextCounter(Database& db, std::string_view name) {
  // Running the upsert first means the read below finds a row: 1 after the first call, 2 after the
  // second.
  db.run("INSERT INTO counters (name, value) VALUES (?, 1) ON CONFLICT(name) DO UPDATE SET value = value + 1",
         Value::array({name}));
  return db.value("SELECT value FROM counters WHERE name = ?", Value::array({name})).get<std::int64_t>();
}

}  // namespace qasirola::store
