#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qasirola::catalog {

struct CodeLabel {
  std::string_view code;
  std::string_view label;
};

// `cod` (collected by the delivery company) only occurs on imported website orders.
inline constexpr std::array<CodeLabel, 5> PAYMENT_METHOD_LABELS{{
    {"cash", "نقداً"},
    {"card", "بطاقة"},
    {"transfer", "تحويل"},
    {"credit", "كريدي"},
    {"cod", "عند شركة التوصيل"},
}};

// The methods a cashier can choose at the counter, in the order they are offered.
inline constexpr std::array<std::string_view, 4> COUNTER_PAYMENT_METHODS{"cash", "card", "transfer", "credit"};

// The label of a code; an unknown code (only possible with foreign data) is shown as it is.
std::string paymentMethodLabel(std::string_view code);
// Role labels belong to the roles themselves: access::roleLabel.

}  // namespace qasirola::catalog
