#pragma once

#include <string>
#include <string_view>

#include "store/database.h"

namespace qasirola::selling {

// A complete receipt document for the shop's roll (80 mm when `receipt_width` is "80", else 58 mm):
// the shop's header, the body as given, and the footer. The body is HTML already escaped.
std::string receiptFrame(store::Database& db, std::string_view bodyHtml);

// A receipt of a fixed sample sale, framed with the shop's settings where `overrides` (setting key
// to text) gives none: the settings screen shows it while the owner edits the receipt's settings.
std::string sampleReceipt(store::Database& db, const nlohmann::ordered_json& overrides, std::string_view sellerName);

// The receipt of a sale in its frame, or the empty text when the sale does not exist.
std::string saleReceipt(store::Database& db, std::string_view saleId);

}  // namespace qasirola::selling
