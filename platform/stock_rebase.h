#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qasirola::store {
class Database;
}

namespace qasirola::platform {

inline constexpr const char* OVERSOLD_BETWEEN_CHANNELS = "بيع زائد بين المحل والموقع";
inline constexpr const char* OVERSOLD_ON_PLATFORM = "بيع زائد: المنصة لم يعد لديها مخزون كافٍ";

// "p:{id}" for item "product", "v:{id}" for a variant of kind `item` ("color", "size"), by platform
// id; nullopt when the till does not know it.
std::optional<std::string> localKey(store::Database& db, std::string_view item, std::int64_t remoteId);

// Takes the platform's quantity as the item's new base: qty = platform quantity + the movements still
// waiting for the platform. A change older than what the item has seen (`seq`) is ignored.
void rebase(store::Database& db, std::string_view itemKey, std::int64_t quantity, std::int64_t reserved,
            std::optional<std::int64_t> seq);

// Opens an overselling alert for the item unless one is already open.
void flagConflict(store::Database& db, std::string_view itemKey, std::string_view note);

}  // namespace qasirola::platform
