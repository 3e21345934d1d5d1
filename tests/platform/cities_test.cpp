/*
 * Checks how the platform's city list is fetched, converted and cached, without a network. A
 * canned transport notes the request and returns a fixed reply; fetchCities turns that into a
 * record and stores it, and cachedCities must read the same record back. Each test has its own
 * in-memory database, so none starts with a cache.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/cities.h"
#include "platform/direct_shop.h"
#include "store/clock.h"
#include "store/sync_state.h"

namespace qasirola::platform {
namespace {

using testing::DirectShop;

class CannedTransport : public PlatformTransport {
 public:
  explicit CannedTransport(Json reply) : reply_(std::move(reply)) {}
  Json request(std::string_view method, std::string_view path, const std::optional<Json>&,
               std::string_view token) override {
    // Only the latest request is kept, without its body.
    seen = std::string(method) + " " + std::string(path) + " " + std::string(token);
    return reply_;
  }
  std::string seen;

 private:
  Json reply_;
};

TEST(CitiesTest, FetchConvertsPricesAndCachesTheRecord) {
  DirectShop shop;
  // Prices become whole hundredths from each form: "25,50" gives 2550, 30 gives 3000 and 35.9
  // gives 3590. The text id "2" becomes a number, and the entry without an id and the one that is
  // not an object are dropped.
  CannedTransport transport({{"cities",
                              {{{"id", 1}, {"name", "الدار البيضاء"}, {"price", "25,50"}},
                               {{"id", "2"}, {"name", "فاس"}, {"price", 30}},
                               {{"id", 3}, {"name", "مراكش"}, {"price", 35.9}},
                               {{"name", "بلا رقم"}, {"price", 10}},
                               "not a city"}},
                             {"default_city_id", 2}});

  const Json record = fetchCities(shop, transport, "tok");

  EXPECT_EQ(transport.seen, "GET /cities tok");
  EXPECT_EQ(record["cities"], (Json{{{"id", 1}, {"name", "الدار البيضاء"}, {"price", 2550}},
                                    {{"id", 2}, {"name", "فاس"}, {"price", 3000}},
                                    {{"id", 3}, {"name", "مراكش"}, {"price", 3590}}}));
  EXPECT_EQ(record["defaultCityId"], 2);
  EXPECT_TRUE(store::parseIso(record["fetchedAt"].get<std::string>()).has_value());
  EXPECT_EQ(cachedCities(shop.db()), record);
}

TEST(CitiesTest, AnswerWithoutCitiesGivesAnEmptyList) {
  DirectShop shop;
  CannedTransport transport(Json::object());
  const Json record = fetchCities(shop, transport, "tok");
  // A reply with no list still gives an array, so a reader can loop over it without a null check.
  EXPECT_EQ(record["cities"], Json::array());
  EXPECT_EQ(record["defaultCityId"], nullptr);
}

TEST(CitiesTest, CacheThatIsMissingOrUnreadableIsNone) {
  DirectShop shop;
  EXPECT_EQ(cachedCities(shop.db()), std::nullopt);
  // Broken text under the cache's own key must read as no cache, not throw.
  store::setSyncState(shop.db(), {{"cities", "{broken"}});
  EXPECT_EQ(cachedCities(shop.db()), std::nullopt);
}

}  // namespace
}  // namespace qasirola::platform
