#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "store/database.h"

namespace qasirola::selling {

// The closing report of a cash session (the record stored at closing) as a receipt for the roll,
// with the responsible person's name when given, and at the bottom the anchor of the closing's journal
// entry when the journal holds one. A missing amount prints as 0,00.
std::string zReportHtml(store::Database& db, const nlohmann::json& report,
                        const std::optional<std::string>& responsible = std::nullopt);

}  // namespace qasirola::selling
