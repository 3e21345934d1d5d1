#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace qasirola::store {

class Database;

struct SettingDefault {
  std::string_view key;
  std::string_view value;
};

// Every shop setting with its default text; booleans are "1" and "0".
inline constexpr SettingDefault DEFAULT_SETTINGS[] = {
    {"store_name", "متجري"},
    {"store_phone", ""},
    {"store_address", ""},
    {"store_ice", ""},
    {"receipt_footer", "شكراً لزيارتكم"},
    {"currency", "DH"},
    {"prices_include_tax", "1"},
    {"default_tax_rate", "0"},
    {"cashier_max_discount_bp", "0"},
    {"cashier_can_refund", "0"},
    {"allow_negative_stock", "1"},
    {"reserved_priority", "shop"},
    {"receipt_width", "58"},
    {"store_legal_name", ""},
    {"store_activity", ""},
    {"store_city", ""},
    {"store_email", ""},
    {"store_website", ""},
    {"store_if", ""},
    {"store_rc", ""},
    {"store_patente", ""},
    {"store_cnss", ""},
    {"store_bank", ""},
    {"store_rib", ""},
    {"store_logo", ""},
    {"doc_template", "modern"},
    {"doc_color", "#2563eb"},
    {"doc_language", "fr"},
    {"doc_footer", ""},
    {"doc_terms", "Paiement à réception de la facture."},
    {"invoice_due_days", "30"},
    {"quote_valid_days", "30"},
    {"sync_share_level", "stock"},
    {"share_customers", "1"},
    {"online_orders", "1"},
    {"sync_interval_sec", "20"},
};

// The stored value, else the default, else the empty text. A stored empty text stays empty.
std::string getSetting(Database& db, std::string_view key);
// The defaults overlaid with every stored row (keys without defaults included).
nlohmann::json getAllSettings(Database& db);
// Writes each key in one transaction; booleans as "1"/"0", numbers as their text, null as NULL.
void setSettings(Database& db, const nlohmann::json& values);

// The next number of a named counter, starting at 1; call it inside the transaction that writes
// the numbered record so a rollback gives the number back.
std::int64_t nextCounter(Database& db, std::string_view name);

}  // namespace qasirola::store
