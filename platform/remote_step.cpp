/*
 * Runs commands that the platform queues for the shop, then sends back what the platform needs to
 * answer about it. A pass goes through runRemote: check whether the feature is on, fetch the
 * commands, execute them through onShop, save the vault, upload rendered documents, acknowledge,
 * and finally offer the catalogue and a daily summary. Network calls stay on the caller's thread.
 * The times of the last check, catalogue and summary live in the sync state, so the intervals hold
 * across SyncClient objects.
 */
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/remote_commands.h"
#include "platform/remote_values.h"
#include "platform/sync_client.h"
#include "store/database.h"
#include "store/sync_state.h"

namespace qasirola::platform {
namespace {

constexpr std::int64_t CHECK_EVERY_MS = 60'000;
constexpr std::int64_t SUMMARY_EVERY_MS = 60'000;
constexpr std::int64_t CATALOG_EVERY_MS = 600'000;

// A missing or unreadable time reads as 0, which makes the step due at once.
std::int64_t storedTime(ShopAccess& shop, std::string_view key) {
  return onShop(shop, [&](store::Database& db) { return storedNumber(store::getSyncState(db, key)); });
}

void storeValue(ShopAccess& shop, const std::string& key, std::string value) {
  onShop(shop, [&](store::Database& db) { store::setSyncState(db, {{key, std::move(value)}}); });
}

}  // namespace

void SyncClient::pushCatalog(const std::optional<std::string>& knownHash, std::int64_t nowMs) {
  // Without a known hash the interval is ignored. With one, a catalogue looked at 500000 ms ago is
  // not even rebuilt, since 500000 is below 600000.
  if (knownHash && nowMs - storedTime(shop_, "wa_catalog_at") < CATALOG_EVERY_MS) return;
  const auto catalog = onShop(shop_, [](store::Database& db) { return remoteCatalog(db); });
  // Stored before the hashes are compared, so an unchanged catalogue also waits out the interval.
  storeValue(shop_, "wa_catalog_at", std::to_string(nowMs));
  if (knownHash && *knownHash == catalog.hash) return;
  transport_.request("POST", "/wa/catalog", Json{{"hash", catalog.hash}, {"products", catalog.products}}, token());
}

int SyncClient::runRemote(std::int64_t nowMs) {
  lastRemote_.clear();
  try {
    if (nowMs - storedTime(shop_, "wa_checked_at") > CHECK_EVERY_MS) {
      const Json status = transport_.request("GET", "/status", std::nullopt, token());
      // Only a JSON true switches the feature on; a missing member reads as null and counts as
      // off.
      const bool on = member(member(status, "features"), "wa_bot") == true;
      onShop(shop_, [&](store::Database& db) {
        store::setSyncState(db, {{"wa_bot", on ? "1" : "0"}, {"wa_checked_at", std::to_string(nowMs)}});
      });
    }
    // Read from the stored state because passes within the minute skip the status request.
    const bool on = onShop(shop_, [](store::Database& db) { return store::getSyncState(db, "wa_bot") == "1"; });
    if (!on) return 0;

    const Json answer = transport_.request("GET", "/commands", std::nullopt, token());
    const auto commands = listMember(answer, "commands");
    if (!commands) throw std::runtime_error("جواب المنصة عن أوامر واتساب غير مفهوم.");
    // One command at a time on the shop's thread, each in its own transaction.
    for (const auto& command : *commands) {
      lastRemote_.push_back(onShop(shop_, [&](store::Database& db) {
        const store::DomainContext ctx{db, {}, std::nullopt, {}};
        return executeRemoteCommand(ctx, command);
      }));
    }
    const bool received = !lastRemote_.empty();
    if (received) {
      // The platform forgets a command once it hears back: what it did must be in the vault first.
      shop_.persist();
      for (const auto& result : lastRemote_) {
        if (result.status != "applied" || result.docId.empty() || result.docRef.empty()) continue;
        try {
          const auto html = onShop(shop_, [&](store::Database& db) { return renderRemoteDocument(db, result.docId); });
          transport_.request("POST", "/wa/documents",
                             Json{{"command_id", result.id}, {"ref", result.docRef}, {"type", result.docType},
                                  {"html", html}},
                             token());
        } catch (const std::exception&) {
          // The document stays in the till; the owner can still print it from there.
        }
      }
      // Failed results are acknowledged too, and a document that could not be sent does not hold
      // this back.
      transport_.request("POST", "/commands/ack", Json{{"results", lastRemote_}}, token());
    }

    const auto& hash = member(answer, "catalog_hash");
    pushCatalog(hash.is_string() ? std::optional<std::string>(hash.get<std::string>()) : std::nullopt, nowMs);

    // Received commands may have changed the figures, so they bypass the interval.
    if (received || nowMs - storedTime(shop_, "wa_summary_at") > SUMMARY_EVERY_MS) {
      const auto summary = onShop(shop_, [](store::Database& db) {
        return dailySummary(store::DomainContext{db, {}, std::nullopt, {}});
      });
      transport_.request("POST", "/summary", summary, token());
      // Stored only after the post succeeded, so a failed summary stays due.
      storeValue(shop_, "wa_summary_at", std::to_string(nowMs));
    }
    return static_cast<int>(lastRemote_.size());
  } catch (const SyncHttpError& e) {
    // A 401 must reach syncOnce, which forgets the pairing; other statuses end in the 0 below.
    if (e.status() == 401) throw;
  } catch (const std::exception&) {
    // The commands that were not acknowledged come again; applying them again changes nothing.
  }
  return 0;
}

}  // namespace qasirola::platform
