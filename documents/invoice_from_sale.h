#pragma once

#include <string>
#include <string_view>

#include "store/context.h"

namespace qasirola::documents {

// Who the invoice of a counter sale is made out to.
struct InvoiceCustomer {
  std::string name;
  std::string phone{};
  std::string address{};
  std::string ice{};
};

// Requires `documents`. The invoice of a counter sale: the one already made (unless cancelled), or
// a new paid invoice dated the sale's UTC day whose lines carry each sale line's net amount (one
// line "{name} × {qty}" at the whole amount when it does not divide by the quantity), so that its
// total is the sale's. Returns the invoice's id.
std::string invoiceFromSale(const store::DomainContext& ctx, std::string_view saleId, const InvoiceCustomer& customer);

}  // namespace qasirola::documents
