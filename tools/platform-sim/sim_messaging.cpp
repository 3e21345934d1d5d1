// The messaging accountant as its screen sees it: the connection of the shop's number by QR code,
// the allowed phone numbers and the history of commands received.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "sim_server.h"

namespace qasirola::sim {

using nlohmann::json;

namespace {

// A small QR-like picture: the screen only has to show a PNG.
constexpr const char* kQrPng =
    "iVBORw0KGgoAAAANSUhEUgAAAK4AAACuCAAAAACKZ2kyAAABh0lEQVR42u3aQRKDMAgFUO9/6fYAHfUT2iR2XpYdK88NQ4Dj9ahz4OLi4uLi4m7APeKTPP/5TCcWLi7uWu5NKrnknhHPfslj4eLi7sC9puQBTgMPxcLFxX0Kt1rc4OLi/jc3KVM2SmS4uLhtbvXyk7c8trir4eLiFrnVJuZZmKTEmdrfxcXFHeK2xp8xa4uZMC4ubnGfIUlPSYskRxfarLi4uNO5SaMzb5uOjWNvPgAXF3cRdwxRTUxjRQ8uLu58bp68OksYrYYLLi7uBtx8OJpck5KR7U2bFRcXdzp3rPWZtDySd0bP4+LiLuJeFzSd5JUvZJSHrLi4uD/jVlPSdYB8QJK0YHBxcddyC1eRxiJXnvJwcXHXcqtnbOkqX+MoT35wcXF/wP3WMnf+zuS/uLi4O3DzVyQNjmrKG6zIcHFxp3CrlM4H4OLi/h93rNmRj1VwcXGfy+2PUaMCCBcXdym3upZRXcLIVz1wcXF34FYLkf6oNR/u4uLizufuf3BxcXFxcXEXnTcUxHRytEWGIAAAAABJRU5ErkJggg==";

// The state turns "connected" on this poll after a QR was handed out.
constexpr int kPollsToConnect = 2;
constexpr const char* kConnectedPhone = "212600112233";

// Digits only, 9 to 15 of them; a leading plus has to be removed by the caller.
bool validPhone(const std::string& phone) {
  return phone.size() >= 9 && phone.size() <= 15 &&
         std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string nowUtc() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  // gmtime_r writes into the local struct instead of a shared one, so threads cannot overwrite
  // each other's result. The text is in UTC, as its final Z says.
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

// The phone is null unless the connection is complete, and the usage figures are fixed numbers
// that do not follow the calls made.
Reply SimState::waOverview() const {
  json contacts = json::array();
  for (const auto& contact : wa_.contacts) {
    contacts.push_back({{"id", contact.id}, {"phone", contact.phone}, {"name", contact.name}, {"role", contact.role}});
  }
  const bool connected = wa_.status == "connected";
  return Reply{200, json{{"connection_status", wa_.status},
                         {"connected_phone", connected ? json(wa_.connectedPhone) : json()},
                         {"usage", {{"ai_left", 120}, {"day_messages", 3}, {"msg_cap", 200}}},
                         {"contacts", std::move(contacts)},
                         {"recent", wa_.recent}}};
}

// Starts over from any status, even "connected", and resets the count so that the full number of
// polls is needed again.
Reply SimState::waConnect() {
  wa_.status = "connecting";
  wa_.statePolls = 0;
  return Reply{200, json{{"ok", true}, {"qr", kQrPng}}};
}

Reply SimState::waState() {
  // Polls count only while connecting, as the status is tested first. With kPollsToConnect at 2,
  // the first poll makes 1 and stays "connecting", and the second makes 2 and connects.
  if (wa_.status == "connecting" && ++wa_.statePolls >= kPollsToConnect) {
    wa_.status = "connected";
    wa_.connectedPhone = kConnectedPhone;
  }
  return Reply{200, json{{"status", wa_.status}}};
}

// Clears the connection only; the allowed contacts and the history remain.
Reply SimState::waDisconnect() {
  wa_.status = "disconnected";
  wa_.connectedPhone.clear();
  wa_.statePolls = 0;
  return Reply{200, json{{"ok", true}}};
}

Reply SimState::waAddContact(const json& body) {
  // The fallback stands in for an absent or null value only. Another type reads as empty, so a
  // role of 5 is refused below instead of quietly becoming "manager".
  const auto textOf = [&body](const char* key, const char* fallback) {
    const auto found = body.is_object() ? body.find(key) : body.end();
    if (found == body.end() || found->is_null()) return std::string(fallback);
    return found->is_string() ? found->get<std::string>() : std::string();
  };
  std::string phone = textOf("phone", "");
  // Removed before the check and the comparison, so "+123456789" and "123456789" are the same
  // contact.
  if (!phone.empty() && phone.front() == '+') phone.erase(0, 1);
  if (!validPhone(phone)) return errorReply(422, "رقم غير صالح");
  const std::string role = textOf("role", "manager");
  if (role != "owner" && role != "manager") return errorReply(422, "دور غير معروف");
  for (const auto& contact : wa_.contacts) {
    if (contact.phone == phone) return errorReply(422, "هاد الرقم مزاد من قبل");
  }
  // The number only counts up, so removing a contact does not free its id for the next one.
  SimWaContact contact{"c" + std::to_string(wa_.nextContactId++), phone, textOf("name", ""), role};
  wa_.contacts.push_back(contact);
  return Reply{200, json{{"ok", true}, {"id", contact.id}}};
}

Reply SimState::waRemoveContact(const std::string& id) {
  const auto found =
      std::find_if(wa_.contacts.begin(), wa_.contacts.end(), [&](const SimWaContact& c) { return c.id == id; });
  if (found == wa_.contacts.end()) return errorReply(404, "الرقم غير موجود");
  wa_.contacts.erase(found);
  return Reply{200, json{{"ok", true}}};
}

// Adds defaults for created_at, status and payload where they are missing and keeps the values
// given. Anything but an object throws.
void SimState::addWaRecent(json row) {
  if (!row.is_object()) throw std::invalid_argument("a row must be a record");
  if (!row.contains("created_at")) row["created_at"] = nowUtc();
  if (!row.contains("status")) row["status"] = "applied";
  if (!row.contains("payload")) row["payload"] = json::object();
  // Inserted at the front, so the history reads newest first.
  wa_.recent.insert(wa_.recent.begin(), std::move(row));
}

void PlatformSim::Impl::addMessagingAdminRoutes() {
  // {rows: [{created_at?, kind, payload, status?, result?}]}, oldest first.
  adminPost(server, "/wa/recent", [this](const json& body) {
    std::lock_guard lock(mutex);
    // Each row goes in front of the one before, which is why the rows must come oldest first. A
    // row that throws ends the loop, and those before it stay in the history.
    for (const auto& row : body.value("rows", json::array())) state.addWaRecent(row);
    return json{{"ok", true}};
  });
}

}  // namespace qasirola::sim
