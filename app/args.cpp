#include "app/args.h"

#include <stdexcept>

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

const Json& argRecord(const Json& args, std::string_view key) {
  const auto* value = find(args, key);
  if (!value || !value->is_object()) bad(key, "a record");
  return *value;
}

}  // namespace qasirola::app
