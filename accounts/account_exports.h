#pragma once

#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::accounts {

// Every active customer (requires `customers`) or supplier (requires `suppliers`) by name, as the
// lines of a file: texts only, amounts in dirhams with a point ("120.50"), the creation date as stored.
std::vector<store::Row> exportCustomers(const store::DomainContext& ctx);
std::vector<store::Row> exportSuppliers(const store::DomainContext& ctx);

}  // namespace qasirola::accounts
