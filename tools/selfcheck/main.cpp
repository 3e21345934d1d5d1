// Opens a fresh shop database in memory, writes and reads it back through a snapshot, and prints
// what it found: a quick way to see that the store works on this machine.
#include <iostream>

#include "catalog/money.h"
#include "store/database.h"
#include "store/migrations.h"
#include "store/settings.h"

int main() {
  using namespace qasirola;
  try {
    auto db = store::Database::create();
    store::setSettings(*db, {{"store_name", "متجر التجربة"}});
    const auto number = store::nextCounter(*db, "sale");
    const auto snap = db->snapshot();
    auto copy = store::Database::create(snap.image);
    std::cout << "schema version: " << copy->value("SELECT MAX(version) FROM schema_version").dump() << '\n'
              << "tables: " << copy->value("SELECT count(*) FROM sqlite_schema WHERE type = 'table'").dump() << '\n'
              << "store name: " << store::getSetting(*copy, "store_name") << '\n'
              << "first sale number: " << number << '\n'
              << "image size: " << snap.image.size() << " bytes\n"
              << "money: " << catalog::formatMoney(123456789) << '\n'
              << "self-check passed\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "self-check failed: " << e.what() << '\n';
    return 1;
  }
}
