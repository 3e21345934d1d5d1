/*
 * Reads typed values out of a command's JSON arguments. The readers all look a key up through
 * find, which treats an explicit null like a missing key, and then differ in what absence and a
 * wrong type mean. Required ones throw for both; optional ones turn absence into none, an empty
 * list or a default. The readers for amounts never throw for a wrong type: they hand on a marker
 * such as NaN for the operation to refuse. Records and lists come back as pointers or references
 * into the arguments, which must outlive them.
 */
#include "app/args.h"

#include <limits>
#include <stdexcept>

#include "catalog/amounts.h"

namespace qasirola::app {
namespace {

const Json* find(const Json& args, std::string_view key) {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

[[noreturn]] void bad(std::string_view key, std::string_view expected) {
  throw std::invalid_argument("argument " + std::string(key) + " must be " + std::string(expected));
}

}  // namespace

std::string argText(const Json& args, std::string_view key) {
  const auto* value = find(args, key);
  if (!value || !value->is_string()) bad(key, "text");
  return value->get<std::string>();
}

std::optional<std::string> optionalText(const Json& args, std::string_view key) {
  const auto* value = find(args, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) bad(key, "text");
  return value->get<std::string>();
}

bool argBool(const Json& args, std::string_view key) {
  const auto* value = find(args, key);
  if (!value || !value->is_boolean()) bad(key, "a boolean");
  return value->get<bool>();
}

std::optional<bool> optionalFlag(const Json& args, std::string_view key) {
  const auto* value = find(args, key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  // The integer test keeps out 1.0, which the parser stores as a float: 1 gives true, 0 gives
  // false, and 2 or 1.0 is refused.
  if (value->is_number_integer() && (value->get<std::int64_t>() == 0 || value->get<std::int64_t>() == 1)) {
    return value->get<std::int64_t>() == 1;
  }
  bad(key, "a boolean");
}

const Json* optionalRecord(const Json& args, std::string_view key) {
  const auto* value = find(args, key);
  if (value && !value->is_object()) bad(key, "a record");
  return value;
}

const Json& recordList(const Json& args, std::string_view key) {
  // Static, because the reference returned for an absent list must stay valid after the call.
  static const Json empty = Json::array();
  const auto* value = find(args, key);
  if (!value) return empty;
  if (!value->is_array()) bad(key, "a list");
  for (const auto& entry : *value) {
    if (!entry.is_object()) bad(key, "a list of records");
  }
  return *value;
}

const Json& argRecord(const Json& args, std::string_view key) {
  const auto* value = find(args, key);
  if (!value || !value->is_object()) bad(key, "a record");
  return *value;
}

nlohmann::json rawArg(const Json& args, std::string_view key) {
  const auto* value = find(args, key);
  return value ? nlohmann::json(*value) : nlohmann::json();
}

std::optional<std::int64_t> wholeArg(const Json& args, std::string_view key) {
  return catalog::wholeOrUnreadable(rawArg(args, key));
}

double numberArg(const Json& args, std::string_view key, double absent) {
  const auto* value = find(args, key);
  if (!value) return absent;
  // With a default of 0, an absent value gives 0, but the text "3" gives NaN, which fails every
  // ordered comparison and so cannot pass for a real amount.
  if (!value->is_number()) return std::numeric_limits<double>::quiet_NaN();
  return value->get<double>();
}

std::optional<double> optionalNumber(const Json& args, std::string_view key) {
  // Absence is settled first, so the 0 handed on is never the answer.
  if (!find(args, key)) return std::nullopt;
  return numberArg(args, key, 0);
}

std::optional<std::int64_t> optionalWhole(const Json& args, std::string_view key, std::int64_t min, std::int64_t max) {
  const auto value = rawArg(args, key);
  // Must come before wholeIn: after it, an empty result can only mean a refused value, which
  // throws, and not an absent one.
  if (value.is_null()) return std::nullopt;
  const auto number = catalog::wholeIn(value, min, max);
  if (!number) bad(key, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
  return number;
}

std::vector<std::string> textList(const Json& args, std::string_view key, std::size_t maxCount, std::size_t maxChars) {
  const auto* value = find(args, key);
  if (!value) return {};
  if (!value->is_array() || value->size() > maxCount) bad(key, "a list of at most " + std::to_string(maxCount) + " texts");
  std::vector<std::string> texts;
  for (const auto& entry : *value) {
    // The type is tested first because get_ref throws the library's own error on a non-text, which
    // would not name the field. The limit counts UTF-8 bytes, not letters.
    if (!entry.is_string() || entry.get_ref<const std::string&>().size() > maxChars) bad(key, "a list of short texts");
    texts.push_back(entry.get<std::string>());
  }
  return texts;
}

std::optional<std::int64_t> listLimit(const Json& args) {
  // Negative limits pass too: -1 is handed on as it is, while 1,000,001 throws.
  return optionalWhole(args, "limit", -LIST_LIMIT_MAX, LIST_LIMIT_MAX);
}

}  // namespace qasirola::app
