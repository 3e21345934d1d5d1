#pragma once

#include <string>
#include <string_view>

#include "platform/transport.h"

namespace qasirola::platform {

// The messaging accountant's calls, made for its screen. Each carries the stored token and answers
// what the platform said; a refusal comes as SyncHttpError with the platform's message. Blocking:
// call them off the shop thread.

inline constexpr std::size_t WA_PHONE_MIN_DIGITS = 6;
inline constexpr std::size_t WA_PHONE_MAX_DIGITS = 15;
inline constexpr std::size_t WA_NAME_MAX_CHARS = 60;
inline constexpr std::size_t WA_CONTACT_ID_MAX = 64;

// `phone` without spaces and without one leading "+": digits only, 6 to 15 of them; PosError
// "رقم غير صالح" otherwise.
std::string waPhone(std::string_view phone);
// Trimmed, at most 60 characters; PosError "الاسم طويل جداً." otherwise.
std::string waContactName(std::string_view name);
// "owner" or "manager"; std::invalid_argument otherwise.
std::string waRole(std::string_view role);
// An id that can stand in a path: letters, digits, "-" and "_", 1 to 64 of them;
// std::invalid_argument otherwise.
std::string waContactId(std::string_view id);

Json waOverview(PlatformTransport& transport, std::string_view token);
// {ok, qr?, message?}: `qr` only when the platform sent a base64 image.
Json waConnect(PlatformTransport& transport, std::string_view token);
// {status}: the platform's word, "" when it sent none.
Json waState(PlatformTransport& transport, std::string_view token);
void waDisconnect(PlatformTransport& transport, std::string_view token);
void waAddContact(PlatformTransport& transport, std::string_view token, std::string_view phone, std::string_view name,
                  std::string_view role);
void waRemoveContact(PlatformTransport& transport, std::string_view token, std::string_view contactId);

}  // namespace qasirola::platform
