#pragma once

#include <nlohmann/json.hpp>

#include "store/context.h"

namespace qasirola::access {

// The settings save of the screens. Requires `settings` unless every key is `held_carts` or
// `sound_enabled` (the counter screen's parked carts and sound switch), and journals the saved
// keys, in the order given, other than those two and `store_logo`. Ordered JSON keeps that order;
// a plain nlohmann::json converts implicitly, with its keys sorted.
void saveSettings(const store::DomainContext& ctx, const nlohmann::ordered_json& values);

}  // namespace qasirola::access
