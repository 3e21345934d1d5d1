#pragma once

#include <memory>

#include "store/database.h"

namespace qasirola::store {

// A copy of the database as it stands, refusing writes, for long reads on another thread (the
// journal check) while the shop goes on. Call it where the database is used (the shop thread);
// the copy then belongs to whoever holds it.
std::unique_ptr<Database> readOnlyCopy(Database& db);

}  // namespace qasirola::store
