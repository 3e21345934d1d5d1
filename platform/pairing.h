#pragma once

#include <string>
#include <string_view>

#include "platform/shop_access.h"
#include "platform/transport.h"

namespace qasirola::store {
class Database;
}

namespace qasirola::platform {

// The address as the user typed it, trimmed and without trailing "/"; PosError
// "أدخل رابط المنصة كاملاً (https://...)." unless it begins with http:// or https://.
std::string normalisePlatformAddress(std::string_view address);

// Trades a one-time pairing code for a token and stores the link (one transaction). Throws the
// platform's refusal as SyncHttpError; nothing is stored then.
void pair(ShopAccess& shop, PlatformTransport& transport, std::string_view baseUrl, std::string_view code,
          std::string_view deviceName);

// Forgets the token (local only); the address, names and cursors stay.
void unpair(store::Database& db);

}  // namespace qasirola::platform
