/*
 * Makes the messaging screen's calls to the platform and shapes the replies so the screen can use
 * them unchecked. Input for a contact is validated before a request is built, so a bad value
 * throws without anything being sent. Replies are treated the other way round: malformed parts are
 * dropped or replaced by empty values instead of raising an error. Nothing is stored here; each
 * call works from the transport and token it is given.
 */
#include "platform/messaging.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "catalog/text_limits.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::platform {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Contact ids go into a URL path, so "/", "." and "%" are kept out.
bool isIdChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}
// Covers both the standard base64 alphabet and the URL-safe one, which uses "-" and "_". It checks
// characters, not length or padding.
bool isBase64Char(char c) { return isIdChar(c) || c == '+' || c == '/' || c == '='; }

const Json EMPTY_BODY = Json::object();

}  // namespace

std::string waPhone(std::string_view phone) {
  std::string kept;
  for (std::size_t pos = 0; pos < phone.size();) {
    // Whitespace is skipped by its byte length, since some Unicode spaces take several bytes.
    if (const auto space = store::whitespaceLengthAt(phone, pos); space > 0) {
      pos += space;
      continue;
    }
    kept.push_back(phone[pos++]);
  }
  // One plus goes: "+12 34 56" becomes "123456", which just reaches the minimum of 6. "++123456"
  // still holds a plus and is refused.
  if (!kept.empty() && kept.front() == '+') kept.erase(0, 1);
  // An empty text passes this test and is stopped by the minimum length below. Only ASCII digits
  // count, so Arabic-Indic digits are refused.
  const bool digits = std::all_of(kept.begin(), kept.end(), isDigit);
  if (!digits || kept.size() < WA_PHONE_MIN_DIGITS || kept.size() > WA_PHONE_MAX_DIGITS) {
    throw store::PosError("رقم غير صالح");
  }
  return kept;
}

std::string waContactName(std::string_view name) {
  const auto trimmed = store::trimText(name);
  if (catalog::characterCount(trimmed) > WA_NAME_MAX_CHARS) throw store::PosError("الاسم طويل جداً.");
  return std::string(trimmed);
}

std::string waRole(std::string_view role) {
  if (role != "owner" && role != "manager") throw std::invalid_argument("role");
  return std::string(role);
}

std::string waContactId(std::string_view id) {
  if (id.empty() || id.size() > WA_CONTACT_ID_MAX || !std::all_of(id.begin(), id.end(), isIdChar)) {
    throw std::invalid_argument("id");
  }
  return std::string(id);
}

namespace {

// The records of a list, the rest dropped: the screen walks them without checking.
Json recordsOf(const Json& answer, const char* key) {
  // A missing key or a value that is not a list gives an empty array, so callers can loop without
  // checking.
  Json records = Json::array();
  const auto list = answer.find(key);
  if (list == answer.end() || !list->is_array()) return records;
  for (const auto& entry : *list) {
    if (entry.is_object()) records.push_back(entry);
  }
  return records;
}

}  // namespace

Json waOverview(PlatformTransport& transport, std::string_view token) {
  Json answer = transport.request("GET", "/wa/overview", std::nullopt, token);
  if (!answer.is_object()) answer = Json::object();
  Json contacts = Json::array();
  for (auto& contact : recordsOf(answer, "contacts")) {
    // A numeric id comes back as text, the form the removal takes.
    const Json id = contact.value("id", Json());
    if (id.is_number_integer()) contact["id"] = std::to_string(id.get<std::int64_t>());
    // Indexing adds a null id where none was sent, so a contact without a usable id fails this
    // test and is dropped: it could not be removed later.
    if (contact["id"].is_string()) contacts.push_back(std::move(contact));
  }
  Json recent = recordsOf(answer, "recent");
  for (auto& row : recent) {
    // A missing payload is created as null by the lookup, then replaced by an empty object like
    // any other non-object.
    if (!row["payload"].is_object()) row["payload"] = Json::object();
  }
  answer["contacts"] = std::move(contacts);
  answer["recent"] = std::move(recent);
  // These two sections are optional: either absent or an object, never another type.
  if (answer.contains("usage") && !answer["usage"].is_object()) answer.erase("usage");
  if (answer.contains("marketing") && !answer["marketing"].is_object()) answer.erase("marketing");
  return answer;
}

Json waConnect(PlatformTransport& transport, std::string_view token) {
  Json answer = transport.request("POST", "/wa/connect", EMPTY_BODY, token);
  if (!answer.is_object()) answer = Json::object();
  // Only the JSON boolean true counts; 1 or "true" gives false.
  Json out{{"ok", answer.value("ok", Json(false)) == Json(true)}};
  const auto qr = answer.find("qr");
  if (qr != answer.end() && qr->is_string()) {
    const auto& text = qr->get_ref<const std::string&>();
    // One character outside the alphabet drops the whole image, and the reply goes on without
    // `qr`.
    if (!text.empty() && std::all_of(text.begin(), text.end(), isBase64Char)) out["qr"] = text;
  }
  const auto message = answer.find("message");
  if (message != answer.end() && message->is_string()) out["message"] = *message;
  return out;
}

Json waState(PlatformTransport& transport, std::string_view token) {
  const Json answer = transport.request("GET", "/wa/state", std::nullopt, token);
  const auto status = answer.find("status");
  return Json{{"status", status != answer.end() && status->is_string() ? *status : Json("")}};
}

void waDisconnect(PlatformTransport& transport, std::string_view token) {
  transport.request("POST", "/wa/disconnect", EMPTY_BODY, token);
}

void waAddContact(PlatformTransport& transport, std::string_view token, std::string_view phone, std::string_view name,
                  std::string_view role) {
  // The three checks run while the body is built, so the first bad field throws before the
  // request.
  const Json body{{"phone", waPhone(phone)}, {"name", waContactName(name)}, {"role", waRole(role)}};
  transport.request("POST", "/wa/contacts", body, token);
}

void waRemoveContact(PlatformTransport& transport, std::string_view token, std::string_view contactId) {
  transport.request("POST", "/wa/contacts/" + waContactId(contactId) + "/delete", EMPTY_BODY, token);
}

}  // namespace qasirola::platform
