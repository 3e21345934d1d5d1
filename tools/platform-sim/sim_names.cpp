/*
 * Translates item kinds and fault modes to their text names and back, both directions reading the
 * same table so that they cannot drift apart. A value without an entry comes out as an empty
 * string, and text that does not match an entry exactly, case included, comes back as nullopt.
 */
#include "sim_types.h"

#include <array>
#include <utility>

namespace qasirola::sim {

namespace {

constexpr std::array<std::pair<ItemKind, const char*>, 3> kItemNames{{
    {ItemKind::product, "product"}, {ItemKind::color, "color"}, {ItemKind::size, "size"}}};

// The count in the type has to match the list: a larger one would leave trailing pairs with a null
// name, which neither the comparison in parseIn nor a std::string can take.
constexpr std::array<std::pair<FaultMode, const char*>, 9> kFaultNames{{
    {FaultMode::timeout, "timeout"},
    {FaultMode::server_error, "server_error"},
    {FaultMode::unauthorized, "unauthorized"},
    {FaultMode::unprocessable, "unprocessable"},
    {FaultMode::broken_json, "broken_json"},
    {FaultMode::drop, "drop"},
    {FaultMode::applied_then_dropped, "applied_then_dropped"},
    {FaultMode::duplicate, "duplicate"},
    {FaultMode::slow, "slow"},
}};

template <typename Enum, std::size_t N>
std::string nameIn(const std::array<std::pair<Enum, const char*>, N>& names, Enum value) {
  for (const auto& [candidate, name] : names) {
    if (candidate == value) return name;
  }
  return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> parseIn(const std::array<std::pair<Enum, const char*>, N>& names,
                            const std::string& text) {
  for (const auto& [candidate, name] : names) {
    if (text == name) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::string itemKindName(ItemKind kind) { return nameIn(kItemNames, kind); }
std::optional<ItemKind> parseItemKind(const std::string& text) { return parseIn(kItemNames, text); }
std::string faultModeName(FaultMode mode) { return nameIn(kFaultNames, mode); }
std::optional<FaultMode> parseFaultMode(const std::string& text) { return parseIn(kFaultNames, text); }

}  // namespace qasirola::sim
