/*
 * Links the till to the platform and ends that link. Pairing cleans the address and device name,
 * exchanges the code for a token, and stores the connection state in one call. Nothing is stored
 * until the answer has passed the token check, so a failed attempt leaves the earlier state as it
 * was.
 */
#include "platform/pairing.h"

#include "store/database.h"
#include "store/pos_error.h"
#include "store/sync_state.h"
#include "store/text.h"

namespace qasirola::platform {

namespace {

constexpr std::string_view DEFAULT_DEVICE_NAME = "Caisse";
constexpr std::string_view PLATFORM_NAME = "qasirola-pos";

// Identifiers arrive as numbers or as text; they are kept as text. Absent gives nullopt.
std::optional<std::string> idText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  // dump() writes the number as text, so 42 becomes "42".
  if (value.is_number()) return value.dump();
  return std::nullopt;
}

std::optional<std::string> textOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

bool usableToken(const Json& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty() &&
         headerSafeToken(value.get_ref<const std::string&>());
}

// Returns a reference, so the null for a missing field is static and outlives the call. A found
// field lives only as long as its record.
const Json& field(const Json& record, const char* name) {
  static const Json absent;
  if (!record.is_object()) return absent;
  const auto found = record.find(name);
  return found == record.end() ? absent : *found;
}

}  // namespace

std::string normalisePlatformAddress(std::string_view address) {
  std::string_view trimmed = store::trimText(address);
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  // The prefix test is case-sensitive and runs after trimming spaces and trailing slashes.
  if (!trimmed.starts_with("http://") && !trimmed.starts_with("https://")) {
    throw store::PosError("أدخل رابط المنصة كاملاً (https://...).");
  }
  return std::string(trimmed);
}

void pair(ShopAccess& shop, PlatformTransport& transport, std::string_view baseUrl, std::string_view code,
          std::string_view deviceName) {
  const std::string address = normalisePlatformAddress(baseUrl);
  std::string name(store::trimText(deviceName));
  if (name.empty()) name = DEFAULT_DEVICE_NAME;

  const Json answer = transport.request("POST", "/pair",
                                        Json{{"code", std::string(store::trimText(code))},
                                             {"device_name", name},
                                             {"platform", PLATFORM_NAME},
                                             {"app_version", QASIROLA_VERSION}});
  if (!usableToken(field(answer, "token"))) {
    throw store::PosError("لم تُرسل المنصة رمز ربط صالحاً. أعد المحاولة برمز جديد.", "platform");
  }
  // If the answer has no store record this is null, and the store's id and name are saved as null.
  const Json& storeRecord = field(answer, "store");
  // The feed position restarts at 0 and the catalog cursor is cleared, so neither carries over
  // from an earlier pairing.
  const store::SyncStateWrites writes = {
      {"base_url", address},
      {"token", field(answer, "token").get<std::string>()},
      {"device_id", idText(field(answer, "device_id"))},
      {"device_name", name},
      {"store_id", idText(field(storeRecord, "id"))},
      {"store_name", textOf(field(storeRecord, "name"))},
      {"feed_seq", "0"},
      {"catalog_cursor", std::nullopt},
      {"last_error", std::nullopt},
      {"wa_checked_at", std::nullopt},
      {"wa_bot", std::nullopt},
  };
  onShop(shop, [&](store::Database& db) { store::setSyncState(db, writes); });
}

// Only the token, device id and last error are cleared; the address, names and feed position stay.
void unpair(store::Database& db) {
  store::setSyncState(db, {{"token", std::nullopt}, {"device_id", std::nullopt}, {"last_error", std::nullopt}});
}

}  // namespace qasirola::platform
