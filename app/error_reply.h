#pragma once

#include <exception>
#include <string>

#include "app/json.h"
#include "store/pos_error.h"

namespace qasirola::app {

// The bridge's reply records: {ok: true, result} and {ok: false, error: {name, code, message}}.
// Every error answers an Arabic message a screen may show as it is; what the program knows beyond
// it (the field a faulty caller got wrong, the text of an unexpected failure) goes in `detail`,
// for the developer, never for a toast.
Json okReply(Json result);
Json errorReply(std::exception_ptr error);

struct ErrorRecord {
  std::string name;
  std::string code;
  std::string message;
  std::string detail;
};
ErrorRecord describeError(std::exception_ptr error);

// The refusals of the program's own making.
inline constexpr const char* REQUEST_MALFORMED = "طلب غير صالح.";
inline constexpr const char* REQUEST_TOO_LARGE = "الطلب أكبر من الحجم المسموح به.";
inline constexpr const char* UNKNOWN_COMMAND = "هذا الطلب غير معروف في هذه النسخة من البرنامج.";
inline constexpr const char* SHOP_BUSY = "البرنامج منشغل بعملية أخرى. أعد المحاولة بعد لحظة.";
inline constexpr const char* COMMAND_ABANDONED = "توقفت العملية قبل أن تكتمل. أعد المحاولة.";
inline constexpr const char* SHOP_NOT_READY = "المحل لم يُفتح بعد. انتظر لحظة ثم أعد المحاولة.";
inline constexpr const char* SHOP_ALREADY_SET_UP = "المحل مُعدّ من قبل.";
inline constexpr const char* UNEXPECTED_ERROR = "خطأ غير متوقع في البرنامج.";

inline store::PosError malformedRequest() { return store::PosError(REQUEST_MALFORMED, "invalid_args"); }
inline store::PosError requestTooLarge() { return store::PosError(REQUEST_TOO_LARGE, "too_large"); }
inline store::PosError shopNotReady() { return store::PosError(SHOP_NOT_READY, "engine_not_ready"); }
inline store::PosError shopAlreadySetUp() { return store::PosError(SHOP_ALREADY_SET_UP, "already_initialised"); }

}  // namespace qasirola::app
