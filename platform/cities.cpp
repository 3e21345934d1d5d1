/*
 * Fetches the delivery cities, reduces the reply to a fixed record and keeps that record as JSON
 * text in the sync state. The cached copy can then be read without a request. Malformed cities are
 * dropped while the record is built, so the caller and the cache get the same cleaned list.
 */
#include "platform/cities.h"

#include <charconv>
#include <cstdint>

#include "catalog/money.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/sync_state.h"

namespace qasirola::platform {

namespace {

// The platform's identifier of a city, as a number or as the text of one; nullopt otherwise.
std::optional<std::int64_t> cityId(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    std::int64_t id = 0;
    // The number must fill the whole text: "12" gives 12, while "12a", " 12" and an empty text
    // give nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return id;
  }
  return std::nullopt;
}

// A reply that is not an object gives a record with no cities and a null default.
Json citiesRecord(const Json& reply) {
  const Json answer = reply.is_object() ? reply : Json::object();
  Json cities = Json::array();
  const auto list = answer.find("cities");
  if (list != answer.end() && list->is_array()) {
    for (const auto& city : *list) {
      if (!city.is_object()) continue;
      const auto id = cityId(city.value("id", Json()));
      // A city without a usable id is left out; one with an unreadable name stays, with an empty
      // name.
      if (!id) continue;
      const Json name = city.value("name", Json());
      cities.push_back({{"id", *id},
                        {"name", name.is_string() ? name : Json("")},
                        {"price", catalog::toCentimes(city.value("price", Json()))}});
    }
  }
  const auto defaultId = cityId(answer.value("default_city_id", Json()));
  return Json{{"cities", std::move(cities)},
              {"defaultCityId", defaultId ? Json(*defaultId) : Json()},
              {"fetchedAt", store::nowIso()}};
}

}  // namespace

nlohmann::json fetchCities(ShopAccess& shop, PlatformTransport& transport, std::string_view token) {
  Json record = citiesRecord(transport.request("GET", "/cities", std::nullopt, token));
  const std::string text = record.dump();
  onShop(shop, [&](store::Database& db) { store::setSyncState(db, {{"cities", text}}); });
  return record;
}

std::optional<nlohmann::json> cachedCities(store::Database& db) {
  const auto text = store::getSyncState(db, "cities");
  if (!text) return std::nullopt;
  // Parsing runs with exceptions off, so damaged text comes back as a discarded value and is
  // answered as no cache.
  Json record = Json::parse(*text, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return std::nullopt;
  return record;
}

}  // namespace qasirola::platform
