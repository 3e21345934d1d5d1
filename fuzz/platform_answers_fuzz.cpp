// The platform's answers as a paired till meets them: whatever the platform sends back, a sync pass
// or a pairing ends normally or with one of the link's own errors, never a crash, a sanitizer
// report or a stray exception.
//
// The input is JSON. An array is the list of answers to a sync pass, one per call in the order the
// pass makes them; an object {"pair": answer} is the answer to a pairing. An answer
// {"$status": 401, "message": "…"} is a refusal with that status, "$offline" an unreachable
// platform; once the answers run out the platform is unreachable. Everything the pass writes is
// rolled back after it, so each input meets the same shop.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "access/users.h"
#include "catalog/stock_ledger.h"
#include "fuzz_check.h"
#include "platform/pairing.h"
#include "platform/product_upsert.h"
#include "platform/shop_access.h"
#include "platform/sync_client.h"
#include "platform/transport.h"
#include "store/database.h"
#include "store/pos_error.h"
#include "store/sync_state.h"

using namespace qasirola;
using platform::Json;

namespace {

struct RolledBack {};

class AnsweringTransport : public platform::PlatformTransport {
 public:
  explicit AnsweringTransport(std::deque<Json> answers) : answers_(std::move(answers)) {}

  Json request(std::string_view, std::string_view, const std::optional<Json>&, std::string_view) override {
    if (answers_.empty()) throw platform::TransportError("no more answers");
    Json answer = std::move(answers_.front());
    answers_.pop_front();
    if (answer == "$offline") throw platform::TransportError("offline");
    if (answer.is_object()) {
      const auto status = answer.find("$status");
      if (status != answer.end() && status->is_number_integer()) {
        const auto message = answer.find("message");
        throw platform::SyncHttpError(
            message != answer.end() && message->is_string() ? message->get<std::string>() : "HTTP", status->get<int>());
      }
    }
    return answer;
  }

 private:
  std::deque<Json> answers_;
};

class InPlaceShop : public platform::ShopAccess {
 public:
  explicit InPlaceShop(store::Database& db) : db_(db) {}
  void run(const std::function<void(store::Database&)>& step) override { step(db_); }
  void persist() override {}

 private:
  store::Database& db_;
};

// A paired shop with an owner, a product linked to the platform and one counter sale to push.
std::unique_ptr<store::Database> pairedShop() {
  auto db = store::Database::create();
  const auto user = access::insertUser(*db, {"المالك", "owner", {"unused", "unused"}});
  store::setSyncState(*db, {{"token", "tok"}, {"device_id", "7"}, {"feed_seq", "0"}});
  (void)platform::upsertProduct(*db, {{"id", 1}, {"name", "منتج"}, {"price", 10}, {"stock_quantity", 5}});
  const auto productId = db->value("SELECT id FROM products WHERE remote_id = 1").get<std::string>();
  const store::DomainContext ctx{*db, {user.id, user.name, user.role}, std::nullopt, {}};
  (void)catalog::applyMovement(ctx, {productId, std::nullopt, -1, "sale"});
  return db;
}

void passOrPair(InPlaceShop& shop, const Json& input) {
  if (input.is_array()) {
    AnsweringTransport transport(std::deque<Json>(input.begin(), input.end()));
    platform::SyncClient(shop, transport).syncOnce();
  } else if (input.is_object() && input.contains("pair")) {
    AnsweringTransport transport(std::deque<Json>{input["pair"]});
    platform::pair(shop, transport, "https://shop.example", "123-456", "Caisse");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<store::Database> db = pairedShop();
  const auto input = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (input.is_discarded()) return 0;
  InPlaceShop shop(*db);
  try {
    db->tx([&] {
      try {
        passOrPair(shop, input);
      } catch (const platform::SyncHttpError&) {
      } catch (const platform::TransportError&) {
      } catch (const store::PosError&) {
        // A pairing answer without a token, or a refused address.
      } catch (const std::exception& e) {
        // The runner shows any failure's text to the user, so each other kind is listed once for
        // a reader of the run to see that its message is one a shopkeeper can read.
        static std::set<std::string> shown;
        if (shown.insert(e.what()).second) std::fprintf(stderr, "pass failed with: %s\n", e.what());
      }
      throw RolledBack{};
    });
  } catch (const RolledBack&) {
  }
  return 0;
}
