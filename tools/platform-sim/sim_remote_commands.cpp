// The messaging accountant: commands queued by a test wait on GET /commands until the till
// acknowledges them; documents, the catalogue and daily summaries the till posts are kept for
// inspection.
#include <algorithm>
#include <stdexcept>

#include "sim_server.h"

namespace qasirola::sim {

using nlohmann::json;

namespace {

// Exactly 40 lower-case hex digits; upper case is refused. The type check comes first because
// get_ref throws on a value that is not a string.
bool isHash(const json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() == 40 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

// Leaves wa_ alone, and with it the history rows of queued commands; reset() replaces that
// separately.
void SimState::resetRemote() {
  waBot_ = false;
  remoteQueue_.clear();
  remoteResults_.clear();
  waDocuments_.clear();
  waCatalogHash_.reset();
  waCatalogProducts_ = 0;
  waCatalogPosts_ = 0;
  summaries_.clear();
}

// The id must be text because the acknowledgement looks commands up by it, and erasing from the
// queue reads it without a further check.
void SimState::queueRemoteCommand(json command) {
  if (!command.is_object() || !command.value("id", json()).is_string()) {
    throw std::invalid_argument("a command needs a text id");
  }
  // The accountant's history shows it as waiting for the till until the till answers.
  const json payload = command.value("payload", json());
  // A payload that is missing or not an object becomes {} in the history row only; the queued
  // command keeps what it was given.
  addWaRecent({{"id", command["id"]},
               {"kind", command.value("kind", json())},
               {"payload", payload.is_object() ? payload : json::object()},
               {"status", "queued"}});
  // Moved last, as the history row above still reads from it.
  remoteQueue_.push_back(std::move(command));
}

Reply SimState::waStatus() const { return Reply{200, json{{"features", {{"wa_bot", waBot_}}}}}; }

// Polling does not take commands off the queue. The hash is null until a catalogue has been
// accepted, then the one posted last.
Reply SimState::remoteCommands() const {
  json hash = waCatalogHash_ ? json(*waCatalogHash_) : json();
  return Reply{200, json{{"commands", json(remoteQueue_)}, {"catalog_hash", hash}}};
}

// Any text status ends the wait, a failure as much as a success, unlike website orders, which need
// "applied". All results are checked first, so a bad one leaves the queue and the history
// unchanged.
Reply SimState::remoteCommandsAck(const json& body) {
  const auto list = body.is_object() ? body.find("results") : body.end();
  if (list == body.end() || !list->is_array()) return errorReply(422, "قائمة النتائج مفقودة.");
  for (const auto& result : *list) {
    const bool valid = result.is_object() && result.value("id", json()).is_string() &&
                       result.value("status", json()).is_string() &&
                       (!result.contains("message") || result["message"].is_string());
    if (!valid) return errorReply(422, "نتيجة غير صالحة.");
  }
  for (const auto& result : *list) {
    const std::string id = result["id"].get<std::string>();
    // Creates the entry on the first answer, even for an id that was never queued. A second answer
    // for the same id replaces the last one and brings the count to 2.
    auto& recorded = remoteResults_[id];
    recorded.last = result;
    ++recorded.acks;
    // Removes every queued command with this id, so two queued under one id are both settled by a
    // single answer.
    std::erase_if(remoteQueue_, [&](const json& command) { return command["id"] == id; });
    for (auto& row : wa_.recent) {
      if (row.value("id", json()) != id) continue;
      row["status"] = result["status"];
      // An answer without a message leaves the text of an earlier one in place.
      if (result.contains("message")) row["result"] = result["message"];
    }
  }
  return Reply{200, json{{"ok", true}}};
}

Reply SimState::waDocument(const json& body) {
  const bool valid = body.is_object() && body.value("command_id", json()).is_string() &&
                     body.value("ref", json()).is_string() && body.value("type", json()).is_string() &&
                     body.value("html", json()).is_string();
  if (!valid) return errorReply(422, "وثيقة غير صالحة.");
  waDocuments_.push_back(body);
  return Reply{200, json{{"ok", true}}};
}

// Each accepted post replaces the hash and the product count; the products themselves are not
// kept. The post counter rises even if the hash is unchanged, which lets a test see a needless
// repeat.
Reply SimState::waCatalog(const json& body) {
  if (!body.is_object() || !isHash(body.value("hash", json())) || !body.value("products", json()).is_array()) {
    return errorReply(422, "قائمة المنتجات غير صالحة.");
  }
  waCatalogHash_ = body["hash"].get<std::string>();
  waCatalogProducts_ = body["products"].size();
  ++waCatalogPosts_;
  return Reply{200, json{{"ok", true}}};
}

Reply SimState::dailySummary(const json& body) {
  if (!body.is_object() || !body.value("today", json()).is_object()) return errorReply(422, "ملخص غير صالح.");
  summaries_.push_back(body);
  return Reply{200, json{{"ok", true}}};
}

// A status or message absent from the last answer shows as null, while documents and summaries
// appear whole, as posted.
json SimState::remoteSnapshot() const {
  json results = json::object();
  for (const auto& [id, result] : remoteResults_) {
    results[id] = {{"status", result.last.value("status", json())},
                   {"message", result.last.value("message", json())},
                   {"acks", result.acks}};
  }
  json catalog = json::object();
  catalog["hash"] = waCatalogHash_ ? json(*waCatalogHash_) : json();
  catalog["products"] = waCatalogProducts_;
  catalog["posts"] = waCatalogPosts_;
  return json{{"wa_bot", waBot_},     {"queued", remoteQueue_}, {"results", results},
              {"documents", waDocuments_}, {"catalog", catalog},     {"summaries", summaries_}};
}

// This and the next two calls take the mutex around one SimState call. It is not recursive, so
// code already holding it must go to the state directly.
void PlatformSim::setWaBot(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->state.setWaBot(on);
}

void PlatformSim::queueRemoteCommand(json command) {
  std::lock_guard lock(impl_->mutex);
  impl_->state.queueRemoteCommand(std::move(command));
}

json PlatformSim::remoteJson() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.remoteSnapshot();
}

// The handlers keep a reference to sim, so it has to outlive the server's use of them.
void addRemoteAdminRoutes(httplib::Server& server, PlatformSim& sim) {
  adminPost(server, "/wa-bot", [&sim](const json& body) {
    // A body without "on" switches the feature on.
    sim.setWaBot(body.value("on", true));
    return json{{"ok", true}};
  });
  // One command record, a list of them, or {"commands": [...]}.
  adminPost(server, "/commands", [&sim](const json& body) {
    const json list = body.is_array() ? body : body.contains("commands") ? body["commands"] : json::array({body});
    if (!list.is_array()) throw std::invalid_argument("commands must be a list");
    // queueRemoteCommand makes the same check, but relying on it would leave the commands ahead of
    // a bad one queued.
    for (const auto& command : list) {
      if (!command.is_object() || !command.value("id", json()).is_string()) {
        throw std::invalid_argument("a command needs a text id");
      }
    }
    // The lock is taken anew for each command, so a call in between can see part of the list.
    for (const auto& command : list) sim.queueRemoteCommand(command);
    return json{{"queued", list.size()}};
  });
  server.Get("/__sim/remote", [&sim](const httplib::Request&, httplib::Response& res) {
    // remoteJson returns a copy, so turning it into text happens after the lock is released.
    res.set_content(sim.remoteJson().dump(), "application/json");
  });
}

}  // namespace qasirola::sim
