#pragma once

#include <vector>

#include "app/json.h"
#include "selling/cart.h"

namespace qasirola::app {

// The cart lines of `lines`, their quantities and discounts as sent (the pricing judges them).
std::vector<selling::CartLine> cartLines(const Json& args);

}  // namespace qasirola::app
