/*
 * Turns the records under "lines" into cart lines in the order sent; an absent list gives an empty
 * cart.
 */
#include "app/cart_args.h"

#include <limits>

#include "app/args.h"

namespace qasirola::app {

std::vector<selling::CartLine> cartLines(const Json& args) {
  std::vector<selling::CartLine> lines;
  for (const auto& line : recordList(args, "lines")) {
    // A line with only a productId gets quantity NaN and discount 0: a forgotten quantity must not
    // pass for a real number.
    lines.push_back({.productId = argText(line, "productId"),
                     .colorId = optionalText(line, "colorId"),
                     .sizeId = optionalText(line, "sizeId"),
                     .qty = numberArg(line, "qty", std::numeric_limits<double>::quiet_NaN()),
                     .lineDiscount = numberArg(line, "lineDiscount", 0)});
  }
  return lines;
}

}  // namespace qasirola::app
