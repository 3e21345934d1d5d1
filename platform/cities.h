#pragma once

#include <optional>
#include <string_view>

#include "platform/shop_access.h"
#include "platform/transport.h"

namespace qasirola::store {
class Database;
}

namespace qasirola::platform {

// Asks the platform for its delivery cities, caches them under `cities` and answers the record
// {cities: [{id, name, price (centimes)}], defaultCityId, fetchedAt}.
nlohmann::json fetchCities(ShopAccess& shop, PlatformTransport& transport, std::string_view token);
// The cached record, or nullopt when there is none or it does not decode.
std::optional<nlohmann::json> cachedCities(store::Database& db);

}  // namespace qasirola::platform
