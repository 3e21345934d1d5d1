#pragma once

#include <optional>
#include <vector>

#include "app/json.h"
#include "store/database.h"

namespace qasirola::app {

// What a command answers, built from what an operation returned.

// The value, or null when there is none.
template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// The rows as a list of records.
inline Json rowList(const std::vector<store::Row>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) out.push_back(Json(row));
  return out;
}

}  // namespace qasirola::app
