#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::platform {

// What the till did with one command of the messaging accountant. Only id, status and message go
// back to the platform; a created document also names itself for the hand-off of its page.
struct RemoteCommandResult {
  std::string id{};
  std::string status{};   // "applied" or "failed"
  std::string message{};  // may be empty
  std::string docId{};
  std::string docRef{};
  std::string docType{};
};

void to_json(nlohmann::json& out, const RemoteCommandResult& result);

// Carries out one command record of `GET /commands` under the oldest active owner, once: a command
// already in the journal is answered again without being applied again. Never throws; a failed
// command writes nothing.
RemoteCommandResult executeRemoteCommand(const store::DomainContext& ctx, const nlohmann::json& command);

// The figures of the day the platform sends to the owner, computed as the synthetic owner "summary".
nlohmann::json dailySummary(const store::DomainContext& ctx);

// The page of a document created by a command, rendered as the synthetic owner "render" with the
// shop's document settings.
std::string renderRemoteDocument(store::Database& db, std::string_view documentId);

// The messaging catalogue: up to 5000 active, sellable products by name, and the exact JSON text
// whose SHA-1 tells the platform whether its copy is current.
struct RemoteCatalog {
  nlohmann::json products;
  std::string text;
  std::string hash;
};

RemoteCatalog remoteCatalog(store::Database& db);

// SHA-1 of the UTF-8 bytes, as 40 lower-case hex digits.
std::string sha1Hex(std::string_view text);

}  // namespace qasirola::platform
