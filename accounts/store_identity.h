#pragma once

#include <map>
#include <string>

#include "store/database.h"

namespace qasirola::accounts {

// Who the shop is on printed pages, from its settings; each missing value is empty.
struct StoreIdentity {
  std::string name;
  std::string legalName;
  std::string activity;
  std::string address;
  std::string city;
  std::string phone;
  std::string email;
  std::string website;
  std::string ice;
  std::string taxId;  // IF
  std::string rc;
  std::string patente;
  std::string cnss;
  std::string bank;
  std::string rib;
  std::string footer;      // free text printed at the foot of quotes and invoices
  std::string logo;        // an image data URL, or empty when the setting is not one
  std::string brandColour;  // "#rrggbb"; "#2563eb" when the setting is not one
};

// The identity from the stored settings, each overridden by `overrides` where given (previews of
// unsaved settings).
StoreIdentity storeIdentity(store::Database& db, const std::map<std::string, std::string>& overrides = {});

// Legal name (when it differs from the name), ICE, IF, RC, Patente and CNSS joined with " · ",
// escaped for HTML.
std::string storeLegalLine(const StoreIdentity& identity);

}  // namespace qasirola::accounts
