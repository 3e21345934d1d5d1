/*
 * Builds the catalogue in three matching forms: the JSON text is made first, the hash is taken
 * from that text, and the product list is parsed back from it, so they can't disagree.
 */
#include "platform/remote_commands.h"

namespace qasirola::platform {

namespace {
constexpr int CATALOG_MAX = 5000;
}

RemoteCatalog remoteCatalog(store::Database& db) {
  // Keys in this order and no spaces: the platform hashes the same text to compare.
  nlohmann::ordered_json products = nlohmann::ordered_json::array();
  db.each("SELECT id, name, price, tax_rate, barcode FROM products WHERE active = 1 AND sellable = 1 "
          "ORDER BY name, rowid LIMIT ?",
          store::Params::array({CATALOG_MAX}), [&](const store::Database::Columns& c) {
            nlohmann::ordered_json product;
            product["id"] = c.text(0);
            product["name"] = c.text(1);
            product["price"] = c.integer(2);
            product["tax_rate"] = c.integer(3);
            // The key is left out when there is no barcode; writing null or "" would change the
            // text and so the hash.
            if (!c.isNull(4) && !c.text(4).empty()) product["barcode"] = c.text(4);
            products.push_back(std::move(product));
          });
  RemoteCatalog catalog;
  // Invalid UTF-8 in a name becomes a replacement character; by default dump would throw.
  catalog.text = products.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  catalog.hash = sha1Hex(catalog.text);
  catalog.products = nlohmann::json::parse(catalog.text);
  return catalog;
}

}  // namespace qasirola::platform
