/*
 * Builds the shop's identity for printed pages from its settings and turns the legal part into one
 * line. storeIdentity reads each setting through one lookup that prefers an override, and tests
 * the format of two of them, the logo and the colour. storeLegalLine works on the finished struct
 * alone, without the database.
 */
#include "accounts/store_identity.h"

#include <regex>
#include <vector>

#include "catalog/formats.h"
#include "store/settings.h"

namespace qasirola::accounts {

namespace {

bool isImageDataUrl(const std::string& text) {
  for (const char* prefix : {"data:image/png;base64,", "data:image/jpeg;base64,", "data:image/webp;base64,"}) {
    // rfind from position 0 can match only at the start, so this is a prefix test; what follows
    // the comma is not examined.
    if (text.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

bool isColour(const std::string& text) {
  static const std::regex COLOUR("#[0-9a-fA-F]{6}");
  // regex_match has to cover the whole text, so "#2563eb" passes while "#fff" and "#2563eb;" do
  // not.
  return std::regex_match(text, COLOUR);
}

}  // namespace

StoreIdentity storeIdentity(store::Database& db, const std::map<std::string, std::string>& overrides) {
  const auto setting = [&](const std::string& key) {
    // An override that is present wins even when it is empty, so a preview can show a field
    // cleared.
    const auto found = overrides.find(key);
    return found != overrides.end() ? found->second : store::getSetting(db, key);
  };
  StoreIdentity id;
  id.name = setting("store_name");
  id.legalName = setting("store_legal_name");
  id.activity = setting("store_activity");
  id.address = setting("store_address");
  id.city = setting("store_city");
  id.phone = setting("store_phone");
  id.email = setting("store_email");
  id.website = setting("store_website");
  id.ice = setting("store_ice");
  id.taxId = setting("store_if");
  id.rc = setting("store_rc");
  id.patente = setting("store_patente");
  id.cnss = setting("store_cnss");
  id.bank = setting("store_bank");
  id.rib = setting("store_rib");
  id.footer = setting("doc_footer");
  if (auto logo = setting("store_logo"); isImageDataUrl(logo)) id.logo = std::move(logo);
  const auto colour = setting("doc_color");
  id.brandColour = isColour(colour) ? colour : "#2563eb";
  return id;
}

std::string storeLegalLine(const StoreIdentity& id) {
  std::vector<std::string> items;
  if (!id.legalName.empty() && id.legalName != id.name) items.push_back(id.legalName);
  const auto labelled = [&](const char* label, const std::string& value) {
    if (!value.empty()) items.push_back(std::string(label) + " : " + value);
  };
  labelled("ICE", id.ice);
  labelled("IF", id.taxId);
  labelled("RC", id.rc);
  labelled("Patente", id.patente);
  labelled("CNSS", id.cnss);
  std::string line;
  for (const auto& item : items) {
    if (!line.empty()) line += " · ";
    line += item;
  }
  // Escaped once, after joining, so that markup characters in a setting print as text.
  return catalog::escapeHtml(line);
}

}  // namespace qasirola::accounts
